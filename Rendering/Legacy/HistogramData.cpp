#include "HistogramData.h"

#include <algorithm>

namespace
{
// Counts are never negative; an empty channel has peak 0.
qint64 largestCount(QVector<qint64> const& bins)
{
    quint64 peak = 0;
    for (qint64 count : bins)
        peak = std::max(peak, quint64(count));
    return qint64(peak);
}
}  // namespace

void HistogramData::setChannelHistogram(int key, QVector<qint64> const& bins)
{
    histograms.insert(key, bins);
    peaks.insert(key, largestCount(bins));
    hasData = true;
}

void HistogramData::merge(HistogramData const& other)
{
    for (auto it = other.histograms.constBegin(); it != other.histograms.constEnd(); ++it)
    {
        auto mine = histograms.find(it.key());
        if (mine == histograms.end())
        {
            mine = histograms.insert(it.key(), it.value());
        }
        else
        {
            QVector<qint64>& bins = mine.value();
            QVector<qint64> const& added = it.value();
            // Channels of different lengths keep every bin of both.
            if (bins.size() < added.size())
                bins.resize(added.size());
            for (int i = 0; i < added.size(); ++i)
                bins[i] += added[i];
        }
        peaks.insert(it.key(), largestCount(mine.value()));
        hasData = true;
    }
}

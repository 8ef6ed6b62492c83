/*
 * Keeps the bin counts of each channel and, beside them, its largest count. Storing and merging
 * both work out the peak from the finished bins, so the two tables gain the same keys together.
 * The bin count and the statistics are derived from the bins on each call and are not stored.
 */
#include "HistogramData.h"

#include <algorithm>
#include <cmath>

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
            // The iterator from insert replaces the end iterator, because the peak below is read
            // through it.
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
        // Peaks can't simply be added, as they may lie in different bins: {5, 1} merged with {1,
        // 5} gives {6, 6}, whose peak is 6 and not 10.
        peaks.insert(it.key(), largestCount(mine.value()));
        hasData = true;
    }
}

int HistogramData::binCount() const
{
    auto const red = histograms.constFind(1);
    auto const green = histograms.constFind(2);
    auto const blue = histograms.constFind(3);
    if (red == histograms.constEnd() || green == histograms.constEnd() || blue == histograms.constEnd())
        return 0;
    int const n = red.value().size();
    return green.value().size() == n && blue.value().size() == n ? n : 0;
}

// The statistics describe the heights of the bins, not the levels they stand for: {0, 2, 4} has
// two non-zero bins, so the mean is 3 and the deviation sqrt((1 + 1) / 2) = 1.
void HistogramData::meanAndDeviation(int key, double& mean, double& deviation) const
{
    mean = 0.0;
    deviation = 0.0;
    QVector<qint64> const bins = histograms.value(key);
    double sum = 0.0;
    int count = 0;
    for (qint64 bin : bins)
    {
        if (bin != 0)
        {
            sum += double(bin);
            ++count;
        }
    }
    if (count == 0)
        return;
    mean = sum / count;
    double squares = 0.0;
    for (qint64 bin : bins)
        if (bin != 0)
            squares += (double(bin) - mean) * (double(bin) - mean);
    deviation = std::sqrt(squares / count);
}

void HistogramData::clear()
{
    histograms.clear();
    peaks.clear();
    fromThumbnail = false;
    hasData = false;
}

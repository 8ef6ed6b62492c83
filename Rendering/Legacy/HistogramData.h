#pragma once

#include <QHash>
#include <QMetaType>
#include <QVector>
#include <QtGlobal>

// A computed image histogram: bin counts per colour channel (keys 1, 2 and 3
// for the first, second and third channel) with the largest count of each.
class HistogramData
{
public:
    // Stores the bins under key with their largest count as its peak.
    void setChannelHistogram(int key, QVector<qint64> const& bins);
    // Adds the other's channels into this one, bin by bin; a channel this one
    // lacks is copied in. Nothing changes when the other has no channels.
    void merge(HistogramData const& other);

    // The bins per channel when channels 1, 2 and 3 are all there with one
    // length; 0 otherwise, which every reader takes for "no histogram".
    int binCount() const;
    // The channel's bins; empty when it is absent.
    QVector<qint64> histogram(int key) const { return histograms.value(key); }
    // The channel's largest count; 0 when it is absent.
    qint64 maximum(int key) const { return peaks.value(key, 0); }
    // Mean and population deviation of the channel's non-zero bins; both 0
    // when the channel is absent or empty.
    void meanAndDeviation(int key, double& mean, double& deviation) const;
    bool isFromThumbnail() const { return fromThumbnail; }
    void setFromThumbnail(bool thumbnail) { fromThumbnail = thumbnail; }
    // Back to the empty value a failed render delivers.
    void clear();

    QHash<int, QVector<qint64>> histograms;
    QHash<int, qint64> peaks;
    // Set when the histogram was computed from a thumbnail.
    bool fromThumbnail = false;
    bool hasData = false;
};

Q_DECLARE_METATYPE(HistogramData)

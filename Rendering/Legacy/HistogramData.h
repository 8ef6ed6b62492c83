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

    QHash<int, QVector<qint64>> histograms;
    QHash<int, qint64> peaks;
    // Set when the histogram was computed from a thumbnail.
    bool fromThumbnail = false;
    bool hasData = false;
};

Q_DECLARE_METATYPE(HistogramData)

#pragma once

#include <QMetaType>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <vector>

// Statistics of a whole image that some full-edit stages need before they
// render: one record per task strip of a statistics run, merged into the
// first (mergeGlobalStatistics). The meaning of each entry of values is set
// by computeGlobalStatistics.
struct GlobalStatistics
{
    static constexpr int kValueCapacity = 62;
    static constexpr int kHistogramBins = 65536;
    // Red, green, blue and luminance, kHistogramBins each.
    static constexpr int kHistogramSize = 4 * kHistogramBins;
    static constexpr int kLuminanceHistogram = 3 * kHistogramBins;
    static constexpr int kGradientBins = 1000;
    // Luminance gradient, colour gradient, luminance noise, colour noise:
    // bins 0..998 count values, bin 999 holds how many were counted.
    static constexpr int kTableSize = 4 * kGradientBins;

    GlobalStatistics();

    int valueCount = 61;  // used entries of values
    int groupCount = 2;   // wavelet levels of the values from entry 30 on; 0: none
    float values[kValueCapacity] = {};
    std::vector<int> histogram;
    std::vector<float> table;
    int64_t pixelCount = 0;  // the sampled pixels (entry 17)
    // The largest smallest channel of a sampled pixel, over the full scale.
    float maxOfMinChannel = 0.0f;
};

Q_DECLARE_METATYPE(GlobalStatistics)
Q_DECLARE_METATYPE(QVector<GlobalStatistics>)

// Folds the records into the first: sums become means, spreads and weighted
// means; without pixels the first record gets neutral defaults. Nothing
// happens to an empty vector or to the other records.
void mergeGlobalStatistics(QVector<GlobalStatistics>& statistics);

// The vector in a QVariant of the meta type "QVector<GlobalStatistics>", and
// back: empty when the variant neither holds nor converts to that type.
QVariant statisticsToVariant(const QVector<GlobalStatistics>& statistics);
QVector<GlobalStatistics> statisticsFromVariant(const QVariant& value);

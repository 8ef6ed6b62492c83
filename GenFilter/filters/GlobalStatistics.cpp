/*
 * Reduces the records of a statistics run to one and carries the vector through a QVariant. The
 * merge totals all records in local storage, divides the totals by pixels, by records or by
 * another entry, and overwrites the first record last. The other records stay as they were, so
 * merging the same vector twice would count them again. Both conversions use the same registered
 * type id.
 */
#include "GlobalStatistics.h"

#include <algorithm>
#include <cmath>

namespace {
int statisticsVectorType()
{
    static int const type = qRegisterMetaType<QVector<GlobalStatistics>>("QVector<GlobalStatistics>");
    return type;
}

float clamp01(double v)
{
    // The argument order turns a NaN into 0.
    return static_cast<float>(std::min(1.0, std::max(0.0, v)));
}
}  // namespace

GlobalStatistics::GlobalStatistics() : histogram(kHistogramSize, 0), table(kTableSize, 0.0f) {}

void mergeGlobalStatistics(QVector<GlobalStatistics>& statistics)
{
    int const n = statistics.size();
    if (n == 0)
        return;
    GlobalStatistics& first = statistics[0];
    // The first record's count holds for all records, limited to the size of the arrays below.
    int const count = std::min(std::max(first.valueCount, 0), int(GlobalStatistics::kValueCapacity));
    int const groups = first.groupCount;

    double sums[GlobalStatistics::kValueCapacity] = {};
    double maxima[GlobalStatistics::kValueCapacity] = {};
    int64_t pixels = 0;
    float maxOfMin = 0.0f;
    // Totals go into fresh full-size vectors because the first record is itself read in the loop.
    std::vector<int> histogram(GlobalStatistics::kHistogramSize, 0);
    std::vector<float> table(GlobalStatistics::kTableSize, 0.0f);
    for (GlobalStatistics const& record : statistics)
    {
        for (int k = 0; k < count; ++k)
        {
            sums[k] += record.values[k];
            if (k >= 30)
                maxima[k] = std::max(maxima[k], double(record.values[k]));
        }
        pixels += record.pixelCount;
        maxOfMin = std::max(maxOfMin, record.maxOfMinChannel);
        size_t const bins = std::min(histogram.size(), record.histogram.size());
        for (size_t i = 0; i < bins; ++i)
            histogram[i] += record.histogram[i];
        size_t const entries = std::min(table.size(), record.table.size());
        for (size_t i = 0; i < entries; ++i)
            table[i] += record.table[i];
    }
    first.histogram.swap(histogram);
    first.table.swap(table);

    auto at = [&](int k) -> double& { return sums[k]; };
    if (pixels > 0)
    {
        double const p = double(pixels);
        for (int c = 0; c < 3; ++c)
            at(c) /= p;
        // Spread from the mean of squares, so the means must be ready: 0.2 and 0.6 give 0.2 - 0.16
        // = 0.04, root 0.2. The clamp keeps rounding from producing the root of a negative.
        for (int c = 0; c < 3; ++c)
            at(3 + c) = std::sqrt(clamp01(at(3 + c) / p - at(c) * at(c)));
        // Averaged over records, not pixels: each strip weighs the same whatever its size.
        for (int k = 14; k <= 16; ++k)
            at(k) /= n;
        // Three sums as shares of their total, or the fallback without one.
        auto shares = [&](int from, int total, double fallback) {
            for (int k = from; k < from + 3; ++k)
                at(k) = at(total) > 0.0 ? at(k) / at(total) : fallback;
        };
        shares(6, 9, 0.75);
        shares(10, 13, 0.25);
        if (at(21) > 0.0)
        {
            // Entry 21 is the total weight here, so it may become a per-pixel mean only after
            // these divisions.
            for (int k = 18; k <= 20; ++k)
                at(k) /= at(21);
            at(21) /= p;
        }
        if (groups > 0)
        {
            for (int k = 30; k < count; ++k)
                at(k) /= n;
            // The second run of per-level entries takes the largest record value instead of the
            // mean; with 2 groups these are entries 33 and 34.
            for (int k = 31 + groups; k <= 30 + 2 * groups && k < count; ++k)
                at(k) = maxima[k];
        }
    }
    else
    {
        // No pixel: neutral statistics, so that the edit still renders.
        double const defaults[] = {0.5, 0.5, 0.5, 1.0 / 6, 1.0 / 6, 1.0 / 6, 0.75, 0.75, 0.75};
        for (int k = 0; k < 9; ++k)
            at(k) = defaults[k];
        for (int k = 10; k <= 12; ++k)
            at(k) = 0.25;
        for (int k = 14; k <= 16; ++k)
            at(k) = 0.01;
        at(18) = 0.87;
        at(19) = 0.65;
        at(20) = 0.55;
        at(21) = 0.0;
    }
    // Entries from count on keep the first record's own values.
    for (int k = 0; k < count; ++k)
        first.values[k] = static_cast<float>(sums[k]);
    first.pixelCount = pixels;
    first.maxOfMinChannel = maxOfMin;
}

QVariant statisticsToVariant(const QVector<GlobalStatistics>& statistics)
{
    return QVariant(statisticsVectorType(), &statistics);
}

QVector<GlobalStatistics> statisticsFromVariant(const QVariant& value)
{
    int const type = statisticsVectorType();
    if (value.userType() == type)
        return *static_cast<const QVector<GlobalStatistics>*>(value.constData());
    // convert changes the variant in place, hence the copy.
    QVariant copy(value);
    if (copy.canConvert(type) && copy.convert(type))
        return *static_cast<const QVector<GlobalStatistics>*>(copy.constData());
    return {};
}

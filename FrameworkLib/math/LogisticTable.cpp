/*
 * Tabulates a logistic curve shifted and scaled to run from 0 to 1. The owner sets the bounds and
 * factors, then Init fixes centre, offset and range, fill derives slope, low and norm, and valueAt
 * uses those without reading the table.
 */
#include "LogisticTable.h"

#include <algorithm>
#include <cmath>

bool LogisticTable::Init(int newSize, float newOffset, float newCentre)
{
    offset = std::max(newOffset, 0.0f);
    centre = std::min(std::max(newCentre, minimumCentre), maximumCentre);
    return FloatTable::Init(newSize, spanFactor * 0.5f * centre + offset);
}

float LogisticTable::raw(float x) const
{
    double const s = std::exp(-(double(x) - double(offset)) * double(slope));
    return float(1.0 - s / (s + 1.0));
}

void LogisticTable::fill()
{
    // A centre of 0 has no slope to speak of; the curve becomes a ramp.
    slope = centre > 0.0f ? slopeFactor / centre : 0.0f;
    low = raw(0.0f);
    norm = raw(range) - low;
    if (!data)
        return;
    for (int i = 0; i < size; ++i)
        data[i] = norm != 0.0f ? (raw(float(i) * range / float(size - 1)) - low) / norm : float(i) / float(size - 1);
}

float LogisticTable::valueAt(float x) const
{
    // With a slope of 0 raw is 0.5 everywhere, so norm is 0 and x / range stands in.
    if (norm == 0.0f)
        return range > 0.0f ? std::min(std::max(x / range, 0.0f), 1.0f) : 0.0f;
    float const v = (raw(x) - low) / norm;
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

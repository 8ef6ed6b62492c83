/*
 * Keeps three lookup tables with the settings they were made for and rebuilds them only when a
 * setting changes.
 */
#include "RawColorTables.h"

#include <cstring>

#include "RawColorRender.h"

namespace {

// Bitwise comparison, so that a NaN exposure still matches itself.
bool SameFloat(float a, float b)
{
    // It also tells 0.0 from -0.0, which merely costs a rebuild.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

bool RawColorTables::isPreparedFor(float exposureValue, int32_t outputColorSpace) const
{
    return prepared && SameFloat(preparedExposure, exposureValue) && preparedColorSpace == outputColorSpace;
}

void RawColorTables::prepare(float exposureValue, int32_t outputColorSpace)
{
    if (isPreparedFor(exposureValue, outputColorSpace))
        return;
    // The mark stays off until the end, so an exception midway leaves the tables unprepared.
    // Clearing is needed because FillRawColorTables skips full tables.
    prepared = false;
    gamma.clear();
    tone.clear();
    exposure.clear();
    FillRawColorTables(gamma, tone, exposure, exposureValue, outputColorSpace);
    preparedExposure = exposureValue;
    preparedColorSpace = outputColorSpace;
    prepared = true;
}

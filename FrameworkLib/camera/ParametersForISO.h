#pragma once

// One row of a camera profile's ISO table: the baseline exposure (stops) and
// shadow scale that a shot at this ISO is rendered with.
struct ParametersForISO
{
    double iso = 0.0;
    double baselineExposure = 0.0;
    double shadowScale = 1.0;
};

#pragma once

#include <cstdint>
#include <vector>

// Caller-built options handed to the demosaic dispatchers and to the raw colour
// functions; only read.
struct DemosaicOptions
{
    // 65536 entries: the CIE L*a*b* companding function of i / 65535.
    std::vector<float> labCurve;
    int32_t gradientFloor = 0;
    bool skipArtifactPass = true;
};

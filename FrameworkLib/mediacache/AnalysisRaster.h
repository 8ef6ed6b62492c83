#pragma once

#include <memory>

class AbortTester;
class BFImageBuffer;

// A rendered raster in the automatic analysis' working space (float
// samples) and the factors that relate it to the camera's white balance.
// A camera raster goes through its colour specification's camera-to-working
// matrix into linear ProPhoto (1103); any other raster through its own
// profile into ProPhoto (1003), its factors 1.
struct AnalysisRaster
{
    // Empty when the raster has neither camera colour data nor a profile
    // that converts, or the conversion failed.
    std::shared_ptr<BFImageBuffer> image;
    // Red and blue white-balance gains against green, and the working-space
    // luminance of the camera's white.
    float channelFactors[2] = {1.0f, 1.0f};
    float overallFactor = 1.0f;

    static AnalysisRaster fromRendered(const std::shared_ptr<BFImageBuffer>& raster, AbortTester& abort);
};

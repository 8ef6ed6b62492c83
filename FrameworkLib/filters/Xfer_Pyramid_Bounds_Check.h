/*
 * Binds the Pyramid_Bounds_Check kernel to the common transfer launch.
 */
#pragma once

#include "EasyTransfer.h"
#include "LaplacianPyramid.cl"
#include "PyramidTransferCheck.h"

// Float samples clamped to the record's [minValue, maxValue]; may run in
// place.
class Xfer_Pyramid_Bounds_Check : public EasyTransfer<Pyramid_Utility_struct>
{
public:
    Xfer_Pyramid_Bounds_Check()
        : EasyTransfer<Pyramid_Utility_struct>(QStringLiteral(":kernels/LaplacianPyramid.cl"),
                                               QStringLiteral("Pyramid_Bounds_Check"), 9, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        // Both sides must hold 4-byte samples; the last argument is true here and in the copies,
        // false in the passes between levels.
        return pyramidBuffersFit(input, output, 4, 4, true);
    }
};

/*
 * Binds the Pyramid_Copy kernel to the common transfer launch.
 */
#pragma once

#include "EasyTransfer.h"
#include "LaplacianPyramid.cl"
#include "PyramidTransferCheck.h"

// A float device image copied into another over the output's rectangle.
class Xfer_Pyramid_Copy : public EasyTransfer<Pyramid_Utility_struct>
{
public:
    Xfer_Pyramid_Copy()
        : EasyTransfer<Pyramid_Utility_struct>(QStringLiteral(":kernels/LaplacianPyramid.cl"),
                                               QStringLiteral("Pyramid_Copy"), 9, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        // The sample sizes are 4 and 4, since the copy keeps floats; the 16-bit variant passes 4
        // and 2 to the same check.
        return pyramidBuffersFit(input, output, 4, 4, true);
    }
};

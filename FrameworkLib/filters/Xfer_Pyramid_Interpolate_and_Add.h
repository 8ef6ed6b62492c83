#pragma once

#include "EasyTransfer.h"
#include "LaplacianPyramid.cl"
#include "PyramidTransferCheck.h"

// The finer level (output) plus the bicubic expansion of the coarser one
// (input), in place.
class Xfer_Pyramid_Interpolate_and_Add : public EasyTransfer<Pyramid_Interpolator_struct>
{
public:
    Xfer_Pyramid_Interpolate_and_Add()
        : EasyTransfer<Pyramid_Interpolator_struct>(QStringLiteral(":kernels/LaplacianPyramid.cl"),
                                                    QStringLiteral("Pyramid_Interpolate_and_Add"), 9, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return pyramidBuffersFit(input, output, 4, 4, false);
    }
};

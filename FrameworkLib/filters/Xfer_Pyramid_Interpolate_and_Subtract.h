#pragma once

#include "EasyTransfer.h"
#include "LaplacianPyramid.cl"
#include "PyramidTransferCheck.h"

// The finer level (output) minus the bicubic expansion of the coarser one
// (input), in place.
class Xfer_Pyramid_Interpolate_and_Subtract : public EasyTransfer<Pyramid_Interpolator_struct>
{
public:
    Xfer_Pyramid_Interpolate_and_Subtract()
        : EasyTransfer<Pyramid_Interpolator_struct>(QStringLiteral(":kernels/LaplacianPyramid.cl"),
                                                    QStringLiteral("Pyramid_Interpolate_and_Subtract"), 9, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return pyramidBuffersFit(input, output, 4, 4, false);
    }
};

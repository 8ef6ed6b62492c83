#pragma once

#include "EasyTransfer.h"
#include "LaplacianPyramid.cl"
#include "PyramidTransferCheck.h"

// The vertical pass of the Gaussian decimation: every second row of the input,
// filtered along its column by the record's psf.
class Xfer_Pyramid_Decimate_Vertical : public EasyTransfer<Pyramid_Decimator_struct>
{
public:
    Xfer_Pyramid_Decimate_Vertical()
        : EasyTransfer<Pyramid_Decimator_struct>(QStringLiteral(":kernels/LaplacianPyramid.cl"),
                                                 QStringLiteral("Pyramid_Decimate_Vertical"), 9, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return pyramidBuffersFit(input, output, 4, 4, false);
    }
};

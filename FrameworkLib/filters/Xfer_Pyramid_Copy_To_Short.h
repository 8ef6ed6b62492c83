#pragma once

#include "EasyTransfer.h"
#include "LaplacianPyramid.cl"
#include "PyramidTransferCheck.h"

// A float device image converted into a 16-bit one without scaling: negative
// values and NaN give 0, values above 65535 give 65535, the rest are truncated.
class Xfer_Pyramid_Copy_To_Short : public EasyTransfer<Pyramid_Utility_struct>
{
public:
    Xfer_Pyramid_Copy_To_Short()
        : EasyTransfer<Pyramid_Utility_struct>(QStringLiteral(":kernels/LaplacianPyramid.cl"),
                                               QStringLiteral("Pyramid_Copy_To_Short"), 9, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return pyramidBuffersFit(input, output, 4, 2, true);
    }
};

#pragma once

#include "Xfer_CNV_GaussianPass.h"

// The vertical Gaussian pass weighted tap by tap by a mask.
class Xfer_CNV_Gaussian_Vertical_masking : public Xfer_CNV_GaussianPass
{
public:
    Xfer_CNV_Gaussian_Vertical_masking() : Xfer_CNV_GaussianPass(QStringLiteral("CNV_Gaussian_Vertical_masking")) {}
};

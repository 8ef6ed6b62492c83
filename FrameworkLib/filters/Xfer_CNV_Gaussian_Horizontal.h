#pragma once

#include "Xfer_CNV_GaussianPass.h"

// The horizontal Gaussian pass: taps along each row.
class Xfer_CNV_Gaussian_Horizontal : public Xfer_CNV_GaussianPass
{
public:
    Xfer_CNV_Gaussian_Horizontal() : Xfer_CNV_GaussianPass(QStringLiteral("CNV_Gaussian_Horizontal")) {}
};

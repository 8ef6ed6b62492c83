#pragma once

#include "Xfer_CNV_GaussianPass.h"

// The vertical Gaussian pass: taps along each column.
class Xfer_CNV_Gaussian_Vertical : public Xfer_CNV_GaussianPass
{
public:
    Xfer_CNV_Gaussian_Vertical() : Xfer_CNV_GaussianPass(QStringLiteral("CNV_Gaussian_Vertical")) {}
};

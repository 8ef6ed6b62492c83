#pragma once

#include "Xfer_CNV_Pass.h"

// A Gaussian pass: the weights are computed on the device from the sigma.
class Xfer_CNV_GaussianPass : public Xfer_CNV_Pass<CNV_GaussianPSF_struct>
{
public:
    using Xfer_CNV_Pass<CNV_GaussianPSF_struct>::Xfer_CNV_Pass;
};

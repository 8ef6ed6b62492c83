#pragma once

#include "HalideRenderOp.h"

// Registered and creatable; its computation changes nothing.
class HalideColorCorrectionOp : public HalideRenderOp
{
public:
    HalideColorCorrectionOp();

    std::shared_ptr<IRenderOp> createInstance() const override;
    void compute() override;
};

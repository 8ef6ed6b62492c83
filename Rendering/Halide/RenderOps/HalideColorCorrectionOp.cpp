/*
 * Gives the type id ColorCorrection an operation whose compute() is empty, so evaluate() merely
 * marks it as evaluated.
 */
#include "HalideColorCorrectionOp.h"

#include "RenderOpType.h"

HalideColorCorrectionOp::HalideColorCorrectionOp() : HalideRenderOp(RenderOpType::ColorCorrection) {}

std::shared_ptr<IRenderOp> HalideColorCorrectionOp::createInstance() const
{
    return std::make_shared<HalideColorCorrectionOp>();
}

void HalideColorCorrectionOp::compute() {}

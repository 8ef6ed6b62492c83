#pragma once

#include "BaseBasicPanelOp.h"

// Clarity's luminance into luma and sharp, the gradients cleared: work, luma, xgrad, ygrad, sharp.
class BasicPanelColor_Clarity_LumaLoadOp : public BaseBasicPanelOp<BasicPanel_ClarityStruct>
{
public:
    BasicPanelColor_Clarity_LumaLoadOp() : BaseBasicPanelOp<BasicPanel_ClarityStruct>(QStringLiteral("BasicPanelColor_Clarity_LumaLoad")) {}
};

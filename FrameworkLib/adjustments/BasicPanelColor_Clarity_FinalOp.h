#pragma once

#include "BaseBasicPanelOp.h"

// Clarity's detail (luma minus its smoothed version) added to R, G and B: luma, xgrad, ygrad, sharp, work.
class BasicPanelColor_Clarity_FinalOp : public BaseBasicPanelOp<BasicPanel_ClarityStruct>
{
public:
    BasicPanelColor_Clarity_FinalOp() : BaseBasicPanelOp<BasicPanel_ClarityStruct>(QStringLiteral("BasicPanelColor_Clarity_Final")) {}
};

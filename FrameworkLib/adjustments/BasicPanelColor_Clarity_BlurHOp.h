#pragma once

#include "BasicPanelClarityLinePass.h"

// Clarity's row pass, one work item per row: luma, xgrad, ygrad, sharp.
class BasicPanelColor_Clarity_BlurHOp : public BasicPanelClarityLinePass
{
public:
    BasicPanelColor_Clarity_BlurHOp() : BasicPanelClarityLinePass(QStringLiteral("BasicPanelColor_Clarity_BlurH"), true) {}
};

#pragma once

#include "BasicPanelClarityLinePass.h"

// Clarity's column pass, one work item per column: luma, xgrad, ygrad, sharp.
class BasicPanelColor_Clarity_BlurVOp : public BasicPanelClarityLinePass
{
public:
    BasicPanelColor_Clarity_BlurVOp() : BasicPanelClarityLinePass(QStringLiteral("BasicPanelColor_Clarity_BlurV"), false)
    {
    }
};

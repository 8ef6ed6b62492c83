#pragma once

#include "BaseBasicPanelOp.h"

// Vibrancy with the skin-tone guard and the output matrix: image.
class BasicPanelColor_VibrancyOp : public BaseBasicPanelOp<BasicPanel_VibrancyStruct>
{
public:
    BasicPanelColor_VibrancyOp() : BaseBasicPanelOp<BasicPanel_VibrancyStruct>(QStringLiteral("BasicPanelColor_Vibrancy")) {}
};

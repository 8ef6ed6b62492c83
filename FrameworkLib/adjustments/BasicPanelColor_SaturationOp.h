#pragma once

#include "BaseBasicPanelOp.h"

// Saturation, limited so that no channel leaves [0, 1]: image.
class BasicPanelColor_SaturationOp : public BaseBasicPanelOp<BasicPanel_SaturationStruct>
{
public:
    BasicPanelColor_SaturationOp() : BaseBasicPanelOp<BasicPanel_SaturationStruct>(QStringLiteral("BasicPanelColor_Saturation")) {}
};

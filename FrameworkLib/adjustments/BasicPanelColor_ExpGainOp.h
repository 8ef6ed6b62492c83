#pragma once

#include "BaseBasicPanelOp.h"

// The exposure curve on every channel, in place: image.
class BasicPanelColor_ExpGainOp : public BaseBasicPanelOp<BasicPanel_ExposureGainStruct>
{
public:
    BasicPanelColor_ExpGainOp() : BaseBasicPanelOp<BasicPanel_ExposureGainStruct>(QStringLiteral("BasicPanelColor_ExpGain")) {}
};

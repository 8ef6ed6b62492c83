#pragma once

#include "BaseBasicPanelOp.h"

// The exposure ramp on every channel, in place: image.
class BasicPanelColor_ExpRampOp : public BaseBasicPanelOp<BasicPanel_ExposureRampStruct>
{
public:
    BasicPanelColor_ExpRampOp() : BaseBasicPanelOp<BasicPanel_ExposureRampStruct>(QStringLiteral("BasicPanelColor_ExpRamp")) {}
};

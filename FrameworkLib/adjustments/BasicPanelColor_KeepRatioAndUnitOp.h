#pragma once

#include "BaseBasicPanelOp.h"

// The input's channel ratios restored in the image, then values above 1 pulled back: input, image.
class BasicPanelColor_KeepRatioAndUnitOp : public BaseBasicPanelOp<BasicPanel_KeepRatioAndUnitStruct>
{
public:
    BasicPanelColor_KeepRatioAndUnitOp() : BaseBasicPanelOp<BasicPanel_KeepRatioAndUnitStruct>(QStringLiteral("BasicPanelColor_KeepRatioAndUnit")) {}
};

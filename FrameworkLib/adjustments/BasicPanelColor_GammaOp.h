#pragma once

#include "BaseBasicPanelOp.h"

// The 1.8 gamma encoding with its linear toe, every channel: image.
class BasicPanelColor_GammaOp : public BaseBasicPanelOp<BasicPanel_GammaStruct>
{
public:
    BasicPanelColor_GammaOp() : BaseBasicPanelOp<BasicPanel_GammaStruct>(QStringLiteral("BasicPanelColor_Gamma")) {}
};

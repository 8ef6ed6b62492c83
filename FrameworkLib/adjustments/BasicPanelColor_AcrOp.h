#pragma once

#include "BaseBasicPanelOp.h"

// The cubic tone curve of images that are not raw, every channel: image.
class BasicPanelColor_AcrOp : public BaseBasicPanelOp<BasicPanel_AcrStruct>
{
public:
    BasicPanelColor_AcrOp() : BaseBasicPanelOp<BasicPanel_AcrStruct>(QStringLiteral("BasicPanelColor_Acr")) {}
};

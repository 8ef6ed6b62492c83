#pragma once

#include "BaseBasicPanelOp.h"

// Contrast, in the legacy mode as a ratio taken on the soft-clipped input: input, image.
class BasicPanelColor_ContrastOp : public BaseBasicPanelOp<BasicPanel_ContrastStruct>
{
public:
    BasicPanelColor_ContrastOp() : BaseBasicPanelOp<BasicPanel_ContrastStruct>(QStringLiteral("BasicPanelColor_Contrast")) {}
};

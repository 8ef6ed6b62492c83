#pragma once

#include "BaseBasicPanelOp.h"

// Channel 3 of the output from the one-channel transparency image: transparency, output.
class BasicPanelColor_AddTransparencyBackOp : public BaseBasicPanelOp<BasicPanel_SoftClipStruct>
{
public:
    BasicPanelColor_AddTransparencyBackOp() : BaseBasicPanelOp<BasicPanel_SoftClipStruct>(QStringLiteral("BasicPanelColor_addTransparencyBack")) {}
};

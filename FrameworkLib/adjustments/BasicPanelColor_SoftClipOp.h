#pragma once

#include "BaseBasicPanelOp.h"

// Soft clip of every channel: input, output.
class BasicPanelColor_SoftClipOp : public BaseBasicPanelOp<BasicPanel_SoftClipStruct>
{
public:
    BasicPanelColor_SoftClipOp() : BaseBasicPanelOp<BasicPanel_SoftClipStruct>(QStringLiteral("BasicPanelColor_SoftClip")) {}
};

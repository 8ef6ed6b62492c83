#pragma once

#include "BaseBasicPanelOp.h"

// Soft clip of channels 0..2, with channel 3 moved into a one-channel image: input, transparency, output.
class BasicPanelColor_SoftClipTransparencyOp : public BaseBasicPanelOp<BasicPanel_SoftClipStruct>
{
public:
    BasicPanelColor_SoftClipTransparencyOp() : BaseBasicPanelOp<BasicPanel_SoftClipStruct>(QStringLiteral("BasicPanelColor_SoftClip_withTransparency")) {}
};

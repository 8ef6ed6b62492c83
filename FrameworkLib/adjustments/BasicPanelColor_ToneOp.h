#pragma once

#include "BaseBasicPanelOp.h"

// The hue-keeping tone table (4097 entries) on channels 0..2: tone table, image.
class BasicPanelColor_ToneOp : public BaseBasicPanelOp<BasicPanel_ToneStruct>
{
public:
    BasicPanelColor_ToneOp() : BaseBasicPanelOp<BasicPanel_ToneStruct>(QStringLiteral("BasicPanelColor_Tone")) {}
};

#pragma once

#include "BaseBasicPanelOp.h"

// Dehaze: the hazed colour's lightness and (limited) chroma with the pixel's hue: image.
class BasicPanelColor_deHazeOp : public BaseBasicPanelOp<BasicPanel_deHazeStruct>
{
public:
    BasicPanelColor_deHazeOp() : BaseBasicPanelOp<BasicPanel_deHazeStruct>(QStringLiteral("BasicPanelColor_deHaze")) {}
};

#pragma once

#include "BasicPanelHSVMapOp.h"

// The 2.5-D hue/saturation map (one value division), bilinear in hue and saturation.
class BasicPanel_HSVMap25TableOp : public BasicPanelHSVMapOp
{
public:
    BasicPanel_HSVMap25TableOp() : BasicPanelHSVMapOp(QStringLiteral("BasicPanel_HSVMap25D")) {}
};

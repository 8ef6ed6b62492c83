#pragma once

#include "BasicPanelHSVMapOp.h"

// The full hue/saturation/value map, trilinear.
class BasicPanel_HSVMapFullTableOp : public BasicPanelHSVMapOp
{
public:
    BasicPanel_HSVMapFullTableOp() : BasicPanelHSVMapOp(QStringLiteral("BasicPanel_HSVMapFull")) {}
};

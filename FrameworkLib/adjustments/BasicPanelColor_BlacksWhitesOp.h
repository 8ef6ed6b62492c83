#pragma once

#include "BaseBasicPanelOp.h"

// The blacks and whites curve on every channel, in place: image.
class BasicPanelColor_BlacksWhitesOp : public BaseBasicPanelOp<BasicPanel_BlacksAndWhitesStruct>
{
public:
    BasicPanelColor_BlacksWhitesOp() : BaseBasicPanelOp<BasicPanel_BlacksAndWhitesStruct>(QStringLiteral("BasicPanelColor_BlacksAndWhites")) {}
};

#pragma once

#include "BaseBasicPanelOp.h"

// The 2018 gain tables with kept ratios, in place on the work image: input, tone gains, highlight gains, work.
class BasicPanelColor_ApplyLUTKeepRatio_2018Op : public BaseBasicPanelOp<BasicPanel_ApplyLUTKeepRatio_2018>
{
public:
    BasicPanelColor_ApplyLUTKeepRatio_2018Op() : BaseBasicPanelOp<BasicPanel_ApplyLUTKeepRatio_2018>(QStringLiteral("ApplyLUTKeepRatio_2018")) {}
};

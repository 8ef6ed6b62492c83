#pragma once

#include "BaseBasicPanelOp.h"

// Clarity's edge strengths towards the next pixel in the row and in the
// column, in groups of 16 x 16: luma, xgrad, ygrad, sharp.
class BasicPanelColor_Clarity_CalcGradientsOp : public BaseBasicPanelOp<BasicPanel_ClarityStruct>
{
public:
    BasicPanelColor_Clarity_CalcGradientsOp()
        : BaseBasicPanelOp<BasicPanel_ClarityStruct>(QStringLiteral("BasicPanelColor_Clarity_CalcGradients"))
    {
    }

    bool getLocalWorkDimensionsAndNumberOfGroups(GPDevice*, QList<QVariant> const& arguments, int& dimensions,
                                                 std::vector<unsigned long>& localSize,
                                                 std::vector<unsigned long>& numberOfGroups) override
    {
        return fixedLocalWorkSizes(16, 16, arguments, dimensions, localSize, numberOfGroups);
    }
};

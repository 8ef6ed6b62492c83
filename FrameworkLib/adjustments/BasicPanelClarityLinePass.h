#pragma once

#include "BaseBasicPanelOp.h"

// A recursive clarity pass: one work item per row (or column) of the last
// argument's image, in one dimension with groups as large as the kernel allows.
class BasicPanelClarityLinePass : public BaseBasicPanelOp<BasicPanel_ClarityStruct>
{
public:
    BasicPanelClarityLinePass(QString kernelName, bool rows);

    bool getLocalWorkDimensionsAndNumberOfGroups(GPDevice* device, QList<QVariant> const& arguments, int& dimensions,
                                                 std::vector<unsigned long>& localSize,
                                                 std::vector<unsigned long>& numberOfGroups) override;

private:
    bool rows_;
};

#include "BasicPanelClarityLinePass.h"

#include "GPImage.h"
#include "GPVariant.h"

BasicPanelClarityLinePass::BasicPanelClarityLinePass(QString kernelName, bool rows)
    : BaseBasicPanelOp<BasicPanel_ClarityStruct>(std::move(kernelName)), rows_(rows)
{
}

bool BasicPanelClarityLinePass::getLocalWorkDimensionsAndNumberOfGroups(GPDevice* device,
                                                                        QList<QVariant> const& arguments,
                                                                        int& dimensions,
                                                                        std::vector<unsigned long>& localSize,
                                                                        std::vector<unsigned long>& numberOfGroups)
{
    if (arguments.isEmpty() || !holdsPointer<GPImagePtr>(arguments.last()))
        return false;
    GPImagePtr const image = variantPointer<GPImagePtr>(arguments.last());
    std::shared_ptr<GPUtil> const kernel = kernelForDevice(device);
    if (!image || !kernel || kernel->threadLimit == 0)
        return false;
    IntRect const area = image->area();
    long const lines = rows_ ? long(area.bottom - area.top) : long(area.right - area.left);
    if (lines <= 0)
        return false;
    unsigned long const c = (unsigned long)kernel->threadLimit;
    dimensions = 1;
    localSize = {c, 1, 1};
    numberOfGroups = {(static_cast<unsigned long>(lines) + c - 1) / c, 1, 1};
    return true;
}

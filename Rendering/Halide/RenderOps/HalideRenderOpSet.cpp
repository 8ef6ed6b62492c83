/*
 * Keeps one prototype per type id in a shared map. operations() hands out the prototypes
 * themselves, while createOperation() asks the matching one for a fresh operation, so callers do
 * not share inputs and outputs.
 */
#include "HalideRenderOpSet.h"

#include "HalideColorCorrectionOp.h"
#include "HalideLUTWithIntensityOp.h"
#include "RenderOpType.h"

namespace
{
QMap<int, std::shared_ptr<HalideRenderOp>> buildPrototypes()
{
    QMap<int, std::shared_ptr<HalideRenderOp>> prototypes;
    prototypes.insert(RenderOpType::ColorCorrection, std::make_shared<HalideColorCorrectionOp>());
    prototypes.insert(RenderOpType::LUTWithIntensity, std::make_shared<HalideLUTWithIntensityOp>());
    return prototypes;
}
}  // namespace

// The prototype constructors use nothing but their type ids, so this map does not depend on
// renderOpDescriptions being initialised first.
QMap<int, std::shared_ptr<HalideRenderOp>> const halideRenderOpPrototypes = buildPrototypes();

QList<std::shared_ptr<IRenderOp>> HalideRenderOpSet::operations() const
{
    QList<std::shared_ptr<IRenderOp>> list;
    // QMap iterates by ascending key, which gives the order operations() promises: 3, then 4.
    for (auto const& prototype : halideRenderOpPrototypes)
        list.append(prototype);
    return list;
}

std::shared_ptr<IRenderOp> HalideRenderOpSet::createOperation(int typeId) const
{
    auto const found = halideRenderOpPrototypes.constFind(typeId);
    if (found == halideRenderOpPrototypes.constEnd())
        return nullptr;
    return found.value()->createInstance();
}

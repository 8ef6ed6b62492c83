#pragma once

#include "HalideRenderOp.h"
#include "IRenderOpSet.h"

#include <QMap>

// The prototypes by type id, built at static initialisation; they only create
// new operations of their kind.
extern QMap<int, std::shared_ptr<HalideRenderOp>> const halideRenderOpPrototypes;

// The operation set of "ColorCorrection" (3) and "LUTWithIntensity" (4).
class HalideRenderOpSet : public IRenderOpSet
{
public:
    QList<std::shared_ptr<IRenderOp>> operations() const override;
    std::shared_ptr<IRenderOp> createOperation(int typeId) const override;
};

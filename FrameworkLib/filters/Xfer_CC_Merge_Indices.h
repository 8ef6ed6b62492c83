#pragma once

#include "Xfer_CC.h"

// One merge pass over the index image; sets entry 0 of the flag row when it
// lowered an index.
class Xfer_CC_Merge_Indices : public Xfer_CC
{
public:
    Xfer_CC_Merge_Indices() : Xfer_CC(QStringLiteral("CC_Merge_Indices")) {}

    bool run(GPImagePtr vars, GPImagePtr index, std::shared_ptr<GPDevice>& device)
    {
        if (!isPlane(vars, 4) || !isPlane(index, 4))
            return false;
        return launch({QVariant::fromValue(vars), QVariant::fromValue(index)}, index->descriptor().width,
                      index->descriptor().height, device);
    }
};

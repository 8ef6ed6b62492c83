#pragma once

#include "Xfer_CC.h"

// Writes the record's background value into every pixel of the label image
// whose index is not the record's largest region.
class Xfer_CC_Save_Largest : public Xfer_CC
{
public:
    Xfer_CC_Save_Largest() : Xfer_CC(QStringLiteral("CC_Save_Largest")) {}

    bool run(GPImagePtr index, GPImagePtr labels, std::shared_ptr<GPDevice>& device)
    {
        if (!isPlane(index, 4) || !isPlane(labels, 2) || !sameSize(labels, index))
            return false;
        return launch({QVariant::fromValue(index), QVariant::fromValue(labels)}, index->descriptor().width,
                      index->descriptor().height, device);
    }
};

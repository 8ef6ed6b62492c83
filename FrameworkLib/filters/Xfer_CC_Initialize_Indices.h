#pragma once

#include "Xfer_CC.h"

// Starts the index image from a 16-bit label image: a pixel above the
// record's threshold gets its own index in reading order, any other -1.
class Xfer_CC_Initialize_Indices : public Xfer_CC
{
public:
    Xfer_CC_Initialize_Indices() : Xfer_CC(QStringLiteral("CC_Initialize_Indices")) {}

    bool run(GPImagePtr labels, GPImagePtr index, std::shared_ptr<GPDevice>& device)
    {
        if (!isPlane(labels, 2) || !isPlane(index, 4) || !sameSize(labels, index))
            return false;
        return launch({QVariant::fromValue(labels), QVariant::fromValue(index)}, index->descriptor().width,
                      index->descriptor().height, device);
    }
};

#pragma once

#include "Xfer_CC.h"

// Clears the labelling's change flag (entry 0 of the flag row).
class Xfer_CC_initialize_vars : public Xfer_CC
{
public:
    Xfer_CC_initialize_vars() : Xfer_CC(QStringLiteral("CC_Initialize_Vars")) {}

    bool run(GPImagePtr vars, std::shared_ptr<GPDevice>& device)
    {
        if (!isPlane(vars, 4))
            return false;
        return launch({QVariant::fromValue(vars)}, 1, 1, device);
    }
};

#pragma once

#include "GPEngine.h"

// The engine of the one CPU device. The process-wide engine keeps it in its
// CPU slot but never lists its device.
class CPUEngine : public GPEngine
{
public:
    // The same one-device list on every call.
    QList<std::shared_ptr<GPDevice>> devices() override;
};

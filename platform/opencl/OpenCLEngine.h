#pragma once

#include "GPEngine.h"

#include <QList>
#include <QString>

#include <memory>

// Finds the OpenCL devices of every platform and keeps those the engine's
// acceptance test passes, numbered in acceptance order over the process.
class OpenCLEngine : public GPEngine
{
public:
    OpenCLEngine();

    QList<std::shared_ptr<GPDevice>> devices() override { return devices_; }
    QList<std::shared_ptr<GPDevice>> allDevices() override { return devices(); }

    // A loaded library whose LLVM would clash with the OpenCL compiler's (the
    // Halide compiler, LLVM 14); empty when there is none.
    static QString conflictingLibrary();

private:
    QList<std::shared_ptr<GPDevice>> devices_;
};

#pragma once

#include "FORemoveSidecar.h"

#include <QString>
#include <QThread>

#include <atomic>

// A file operation that runs until told to end: the kind of a sidecar
// removal, so the window counts it among the user's file operations.
class HeldFileOperation : public FORemoveSidecar
{
public:
    HeldFileOperation() : FORemoveSidecar({}, QString(), nullptr) {}
    std::atomic<bool> go { false };

protected:
    void execute() override
    {
        while (!go)
            QThread::msleep(5);
    }
};

/*
 * Passes hold and release requests for a media path to the one registered holder, and drops them
 * while none is registered. One non-recursive mutex covers registration and the calls, so
 * uninstalling waits for a running call to end, and a holder must not call back into these
 * functions.
 */
#include "SidecarHold.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct Installed
{
    // Held during each call, so a holder never goes while it is called.
    QMutex mutex;
    SidecarHold::Holder* holder = nullptr;
};

Installed& installed()
{
    static Installed* value = new Installed; // outlives every writer
    return *value;
}

} // namespace

void SidecarHold::install(Holder* holder)
{
    QMutexLocker lock(&installed().mutex);
    installed().holder = holder;
}

void SidecarHold::uninstall(Holder* holder)
{
    QMutexLocker lock(&installed().mutex);
    // A holder that has been replaced leaves its successor registered.
    if (installed().holder == holder)
        installed().holder = nullptr;
}

void SidecarHold::hold(const FilePathString& mediaPath)
{
    QMutexLocker lock(&installed().mutex);
    if (installed().holder)
        installed().holder->holdPath(mediaPath);
}

void SidecarHold::release(const FilePathString& mediaPath)
{
    QMutexLocker lock(&installed().mutex);
    if (installed().holder)
        installed().holder->releasePath(mediaPath);
}

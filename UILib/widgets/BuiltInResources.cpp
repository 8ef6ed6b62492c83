/*
 * Counts the users of the compiled-in resources under one lock, registering them when the count
 * leaves 0 and unregistering them when it returns there.
 */
#include "BuiltInResources.h"

#include <QtGlobal>

#include <mutex>

// Outside any namespace: the resource initialisers are global symbols.
static void registerAll()
{
    Q_INIT_RESOURCE(res);
    Q_INIT_RESOURCE(editcontrols);
}

static void unregisterAll()
{
    Q_CLEANUP_RESOURCE(editcontrols);
    Q_CLEANUP_RESOURCE(res);
}

namespace {

std::mutex& usesLock()
{
    static std::mutex lock;
    return lock;
}

int& useCount()
{
    static int count = 0;
    return count;
}

} // namespace

void BuiltInResources::acquire()
{
    // Held during the registration too, so a second caller cannot return before the resources are
    // there.
    const std::lock_guard<std::mutex> hold(usesLock());
    if (useCount()++ == 0)
        registerAll();
}

void BuiltInResources::release()
{
    const std::lock_guard<std::mutex> hold(usesLock());
    if (useCount() == 0) {
        qWarning("BuiltInResources::release: no use is held");
        return;
    }
    if (--useCount() == 0)
        unregisterAll();
}

void BuiltInResources::keepForLife()
{
    static std::once_flag once;
    // However often this is called, it adds a single use.
    std::call_once(once, &BuiltInResources::acquire);
}

int BuiltInResources::uses()
{
    const std::lock_guard<std::mutex> hold(usesLock());
    return useCount();
}

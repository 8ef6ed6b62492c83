/*
 * Keeps one process-wide pointer to the application's host and answers questions through it, with
 * fixed answers while none is installed.
 */
#include "FilterHost.h"

#include <QtGlobal>

#include <atomic>

namespace {
std::atomic<FilterHost *> g_host{nullptr};
} // namespace

FilterHost *FilterHost::current()
{
    return g_host.load();
}

void FilterHost::install(FilterHost *host)
{
    g_host.store(host);
}

int FilterHost::currentLaunchMode()
{
    // Read once, so the null test and the call use the same pointer even if install runs in
    // between.
    FilterHost *host = current();
    return host ? host->launchMode() : Standalone;
}

std::shared_ptr<const MediaParams> FilterHost::currentMainWindowParameters()
{
    FilterHost *host = current();
    return host ? host->mainWindowParameters() : nullptr;
}

bool FilterHost::setMainWindowModified(bool modified)
{
    Q_UNUSED(modified)
    return false;
}

bool FilterHost::setCurrentMainWindowModified(bool modified)
{
    FilterHost *host = current();
    return host && host->setMainWindowModified(modified);
}

#pragma once

#include "HostABI.h"
#include "PluginVariant.h"

#include <cstdint>

namespace hostplugin {

// Turns the host's selector calls of one filter call into one session with
// the application: prepare, start (mask, stored parameters, launch or
// re-attach, announcements, the dialog), continue (the render) and finish
// (parameters stored back, quit or detach). Nothing escapes to the host: every
// failure becomes a result code.
class SelectorHandler
{
public:
    // Detached applications are waited for this long by the application.
    static constexpr int DetachSeconds = 600;
    // The most a plug-in asks of the host at once.
    static constexpr int64_t MaxSpace = 52428800;

    static void handle(const PluginVariant& variant, int16_t selector, LvFilterRecord* record, int16_t* result);

    // Reaps the applications detached by this process that have ended (at
    // every call and when the plug-in is unloaded).
    static void reapDetached();
};

} // namespace hostplugin

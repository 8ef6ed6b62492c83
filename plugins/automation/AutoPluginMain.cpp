/*
 * Receives the host's messages, keeps one plug-in object in the slot the host provides through
 * globals, and turns the object's answer into a host result. The object is made on the first
 * message and deleted after an unload; exceptions end here as 'PARM'.
 */
#include "ActionCodes.h"
#include "AmplonAutomationPlugin.h"

#include <new>

namespace {

// Set while the host holds an object of ours.
bool objectLive = false;

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t AutoPluginMain(const char* caller, const char* selector,
                                                                       void* message)
{
    using namespace automation;
    auto* m = static_cast<LvAutomationMessage*>(message);
    if (!m || m->abiVersion != LV_HOST_ABI_VERSION || !m->globals)
        return int32_t(code("PARM"));
    const bool unloading = AutomationPlugin::IsUnloadMsg(caller, selector);
    const bool reloading = AutomationPlugin::IsReloadMsg(caller, selector);
    auto drop = [&] {
        delete static_cast<AutomationPlugin*>(*m->globals);
        *m->globals = nullptr;
        objectLive = false;
    };
    try
    {
        // A filled slot while objectLive is false was not filled by this code, so it is refused
        // rather than cast.
        if (!*m->globals)
        {
            *m->globals = new (std::nothrow) AmplonAutomationPlugin();
            if (!*m->globals)
                return int32_t(code("!MEM"));
            objectLive = true;
        }
        else if (!objectLive)
            return int32_t(code("PARM"));
        const int32_t answer = static_cast<AutomationPlugin*>(*m->globals)->Message(caller, selector, m);
        if (unloading)
            drop();
        return ActionCodes::resultOf(answer);
    }
    catch (...)
    {
        // A reload that threw drops the object too, though one that returns normally keeps it.
        if ((unloading || reloading) && objectLive)
            drop();
        return int32_t(code("PARM"));
    }
}

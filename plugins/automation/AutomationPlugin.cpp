/*
 * Routes a message, named by its caller and selector strings, to the virtual handler for it and
 * returns that handler's answer unchanged. The two static tests need no object, so they can be
 * asked before one exists.
 */
#include "AutomationPlugin.h"

#include "ActionCodes.h"

#include <cstring>

namespace automation {

namespace {

bool is(const char* a, const char* b)
{
    // A null caller or selector matches nothing and so ends at '!MSG'.
    return a && std::strcmp(a, b) == 0;
}

} // namespace

int32_t AutomationPlugin::DoIt(LvActionsMessage*)
{
    return 0;
}

bool AutomationPlugin::IsUnloadMsg(const char* caller, const char* selector)
{
    return is(caller, "SP Access") && is(selector, "Unload");
}

bool AutomationPlugin::IsReloadMsg(const char* caller, const char* selector)
{
    return is(caller, "SP Access") && is(selector, "Reload");
}

int32_t AutomationPlugin::Message(const char* caller, const char* selector, LvAutomationMessage* message)
{
    if (IsUnloadMsg(caller, selector))
        return UnloadPlugin();
    if (IsReloadMsg(caller, selector))
        return ReloadPlugin();
    if (is(caller, "SP Interface"))
    {
        if (is(selector, "About"))
            return About();
        if (is(selector, "Startup"))
            return StartupPlugin();
        if (is(selector, "Shutdown"))
            return ShutdownPlugin();
    }
    if (is(caller, "PS Vudivoder") && is(selector, "Do It"))
    {
        // Checked here because only this message uses the actions; DoIt may then rely on procs
        // being set and the version matching.
        if (!message->actions || !message->actions->procs || message->actions->abiVersion != LV_HOST_ABI_VERSION)
            return int32_t(code("PARM"));
        return DoIt(message->actions);
    }
    return int32_t(code("!MSG"));
}

} // namespace automation

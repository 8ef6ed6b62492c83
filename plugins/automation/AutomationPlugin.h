#pragma once

#include "HostABI.h"

#include <cstdint>

namespace automation {

// One automation plug-in object per load: the host's messages by caller and
// selector go to its handlers; a pair it does not handle answers '!MSG'.
class AutomationPlugin
{
public:
    virtual ~AutomationPlugin() = default;

    virtual int32_t DoIt(LvActionsMessage* message);
    virtual int32_t StartupPlugin() { return 0; }
    virtual int32_t ShutdownPlugin() { return 0; }
    virtual int32_t UnloadPlugin() { return 0; }
    virtual int32_t ReloadPlugin() { return 0; }
    virtual int32_t About() { return 0; }

    int32_t Message(const char* caller, const char* selector, LvAutomationMessage* message);

    static bool IsUnloadMsg(const char* caller, const char* selector);
    static bool IsReloadMsg(const char* caller, const char* selector);
};

} // namespace automation

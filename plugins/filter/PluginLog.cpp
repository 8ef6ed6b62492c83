/*
 * Log lines go to standard error unconditionally, while an alert falls back to it only if the
 * record is null or carries no alert procedure.
 */
#include "PluginLog.h"

#include "HostABI.h"

#include <cstdio>

namespace hostplugin {

void PluginLog::line(const char* plugin, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", plugin, text.c_str());
}

void PluginLog::alert(const LvFilterRecord* record, const char* plugin, const std::string& title,
                      const std::string& message)
{
    if (record && record->alertProc)
        record->alertProc(record->host, title.c_str(), message.c_str());
    else
        std::fprintf(stderr, "%s: %s: %s\n", plugin, title.c_str(), message.c_str());
}

} // namespace hostplugin

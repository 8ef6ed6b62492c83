#pragma once

#include <string>

struct LvFilterRecord;

namespace hostplugin {

// Diagnostics and the plug-in's own messages. The host's alert procedure
// shows a message when it offers one; otherwise it goes to standard error.
class PluginLog
{
public:
    static void line(const char* plugin, const std::string& text);
    static void alert(const LvFilterRecord* record, const char* plugin, const std::string& title,
                      const std::string& message);
};

} // namespace hostplugin

#pragma once

#include "PluginVariant.h"

#include <string>

namespace hostplugin {

// Finds the installed application a plug-in starts: the path named by the
// variant's environment variable, else the first line of the file the
// installer put beside the plug-in. The path must be absolute and lead to a
// regular executable file owned by this user or by root that nobody else may
// change; it is answered with links resolved.
class ApplicationLocator
{
public:
    // Empty when no acceptable application is found, with the reason (and
    // where the path came from) in why, which is also logged.
    static std::string find(const PluginVariant& variant, std::string& why);

    // The checks alone; an empty answer when path is not acceptable, with the
    // reason in why.
    static std::string checked(const std::string& path, std::string& why);

    // The folder of the loaded plug-in (of this code), empty when unknown.
    static std::string pluginFolder();
};

} // namespace hostplugin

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
    // Throws std::runtime_error "Unable to launch server." (the reason is
    // logged) when no acceptable application is found.
    static std::string find(const PluginVariant& variant);

    // The checks alone; an empty answer when path is not acceptable, with the
    // reason in why.
    static std::string checked(const std::string& path, std::string& why);

    // The folder of the loaded plug-in (of this code), empty when unknown.
    static std::string pluginFolder();
};

} // namespace hostplugin

/*
 * Turns a configured path into an application path that may be started, or into a reason for
 * refusing it. find() picks one source, either the environment variable or the file beside the
 * plug-in, and passes its text through checked(). An environment path that is refused does not
 * fall back to the file. Nothing is cached, so each call reads and checks again.
 */
#include "ApplicationLocator.h"

#include "PluginLog.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace hostplugin {

std::string ApplicationLocator::checked(const std::string& path, std::string& why)
{
    if (path.empty() || path[0] != '/')
    {
        why = "the application path is not absolute: \"" + path + "\"";
        return {};
    }
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
    {
        why = "the application does not exist: " + path;
        return {};
    }
    // The tests from here on use the resolved path, so they judge the link's target and not the
    // link.
    struct stat st;
    if (::stat(resolved, &st) != 0 || !S_ISREG(st.st_mode))
    {
        why = "the application is not a file: " + std::string(resolved);
        return {};
    }
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
    {
        why = "the application belongs to another user: " + std::string(resolved);
        return {};
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    {
        why = "others may change the application: " + std::string(resolved);
        return {};
    }
    if (::access(resolved, X_OK) != 0)
    {
        why = "the application cannot be run: " + std::string(resolved);
        return {};
    }
    return resolved;
}

std::string ApplicationLocator::pluginFolder()
{
    // The address of a function in this code makes dladdr name the plug-in's own module, not the
    // host's executable.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ApplicationLocator::pluginFolder), &info) == 0 || !info.dli_fname)
        return {};
    const std::string file = info.dli_fname;
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

std::string ApplicationLocator::find(const PluginVariant& variant, std::string& why)
{
    std::string path;
    std::string source;
    if (const char* given = std::getenv(variant.applicationOverride); given && *given)
    {
        path = given;
        source = variant.applicationOverride;
    }
    else
    {
        source = pluginFolder() + "/" + variant.applicationFile;
        // A missing or empty file leaves path empty, which checked() then refuses as not absolute.
        std::ifstream in(source);
        std::getline(in, path);
    }
    const std::string application = checked(path, why);
    if (application.empty())
    {
        why += " (from " + source + ")";
        PluginLog::line(variant.name, why);
        return {};
    }
    PluginLog::line(variant.name, "using the application " + application);
    return application;
}

} // namespace hostplugin

#include "DisplayServer.h"

#include <cstdlib>
#include <cstring>

namespace {

bool IsSet(char const* name)
{
    char const* value = std::getenv(name);
    return value && *value;
}

} // namespace

bool DisplayServer::isAvailable(int argc, char const* const* argv)
{
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

void DisplayServer::useOffscreenWhenNone(int argc, char const* const* argv)
{
    if (!isAvailable(argc, argv))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

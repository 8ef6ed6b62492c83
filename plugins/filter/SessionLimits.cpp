/*
 * Reads the optional override of the waiting limits, which can shorten them but not lengthen them.
 */
#include "SessionLimits.h"

#include <cstdio>
#include <cstdlib>

namespace hostplugin {

SessionLimits SessionLimits::fromEnvironment()
{
    SessionLimits limits;
    const char* text = std::getenv("LV_PLUGIN_LIMITS_MS");
    int ping = 0;
    int block = 0;
    if (text && std::sscanf(text, "%d,%d", &ping, &block) == 2)
    {
        // Each number is judged alone: "50,5000" keeps the default ping and sets block to 5000.
        if (ping >= 100 && ping <= limits.pingMs)
            limits.pingMs = ping;
        if (block >= 100 && block <= limits.blockMs)
            limits.blockMs = block;
    }
    return limits;
}

} // namespace hostplugin

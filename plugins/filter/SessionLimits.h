#pragma once

namespace hostplugin {

// How long the plug-in waits for its application before it gives the host an
// error: the first answer after a launch or attach, and the next request
// while a render runs. Liveness is checked after livenessMs without a request.
struct SessionLimits
{
    int pingMs = 120000;
    int blockMs = 600000;
    int livenessMs = 2000;
    int receiveMs = 250;

    // The defaults, or "PING,BLOCK" milliseconds from LV_PLUGIN_LIMITS_MS
    // (tests of a hung application), each within 100 ms .. the default.
    static SessionLimits fromEnvironment();
};

} // namespace hostplugin

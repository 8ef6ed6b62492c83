/*
 * Takes four bytes from the system's random source, or the steady clock's low 32 bits if that
 * fails.
 */
#include "ChannelName.h"

#include <chrono>
#include <cstdint>
#include <sys/random.h>

namespace hostplugin {

std::string ChannelName::make()
{
    uint32_t value = 0;
    if (::getrandom(&value, sizeof value, 0) != ssize_t(sizeof value))
        value = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
    return std::to_string(value);
}

} // namespace hostplugin

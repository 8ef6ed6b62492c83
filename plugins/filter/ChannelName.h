#pragma once

#include <string>

namespace hostplugin {

// A fresh channel name: the decimal text of 32 random bits from the system.
// The host's own random sequence (rand) is left alone.
class ChannelName
{
public:
    static std::string make();
};

} // namespace hostplugin

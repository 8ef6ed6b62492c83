#pragma once

#include <vector>

// The ICC profile an X11 colour manager publishes for a screen: the root
// window property _ICC_PROFILE for screen 0, _ICC_PROFILE_<n> for screen n
// (the ICC Profiles in X convention). Empty when there is no X display, no
// such property or no data.
namespace DisplayIccProfile {

std::vector<unsigned char> read(int screenIndex);

// Sets the property on the default screen's root window (tools and tests);
// false without a display.
bool publish(int screenIndex, const std::vector<unsigned char>& bytes);

} // namespace DisplayIccProfile

#pragma once

#include <cstdint>

// Brings a top-level window of this program to the front with the keyboard
// focus, as a request of the user's own (a second start of the program, say,
// which a window manager's focus-stealing rules would otherwise refuse):
// through the window manager's _NET_ACTIVE_WINDOW where it has one,
// otherwise by raising and focusing the window itself. False when there is
// no X display.
namespace X11WindowActivation {

bool activate(uint32_t window);

} // namespace X11WindowActivation

#pragma once

// Whether a window's opacity shows on screen. Under X11 it takes a
// compositing manager; without one a notice disappears at the end of its time
// instead of fading. Other platforms (Wayland, offscreen) always compose.
class WindowFading
{
public:
    static bool isAvailable();
};

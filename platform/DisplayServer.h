#pragma once

// Whether a program may open windows: a display server named in the
// environment (DISPLAY, WAYLAND_DISPLAY), or a Qt platform chosen by the
// user (QT_QPA_PLATFORM, or "-platform" on the command line). Without one,
// Qt's own platform plug-in aborts the process as a QGuiApplication starts.
class DisplayServer
{
public:
    static bool isAvailable(int argc, char const* const* argv);
    // Lets a program path that needs no window start its application object
    // without a display: the "offscreen" platform, unless one was chosen.
    static void useOffscreenWhenNone(int argc, char const* const* argv);
};

#pragma once

// Starts the media framework (GStreamer) on a thread of its own as early as
// a run with a window begins. On a first start, or after its plug-ins
// changed, the framework examines every plug-in installed in helper
// processes before it can play anything, which takes a second or two; the
// window's video player asks for it while the window is built, and waited
// all that time on the main thread, before the folders were scanned.
// Started ahead, that work runs beside the program's own start-up instead.
// Nothing happens where the framework's library is not installed.
class MediaFrameworkWarmUp
{
public:
    // Once per process; later calls do nothing.
    static void start();
    // Waits until the start has run (tests); true when the framework was
    // started, false when its library is missing or start() was not called.
    static bool wait();
};

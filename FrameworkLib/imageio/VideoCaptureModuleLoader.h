#pragma once

class VideoCaptureModule;

// Finds and loads the video capture module once, on the first call: beside
// the running program's installed tree (<prefix>/lib/lumivane/modules), or, for a
// program of the build tree, in the build tree's lib/lumivane/modules. Null, with one
// log line that says why, when it is missing or does not load. Any thread.
class VideoCaptureModuleLoader
{
public:
    static const VideoCaptureModule* module();
};

#pragma once

#include <QString>

// Whether the OpenCL runtime can start its devices in this process as it is
// now. The CPU runtime starts a set of worker threads for each device, and
// when they cannot be made (an address-space limit, no threads left) it ends
// the process on the spot: so the start is first tried in a child that is a
// copy of this process, under the same limits, and only a child that came
// through lets the devices be made here.
class OpenCLStartTrial
{
public:
    // True when the trial came through; otherwise false with the cause, in
    // words for the log, in `why`.
    static bool run(QString* why);

private:
    // The trial itself, in the child: 0 when every device of every platform
    // got a context and a queue.
    static int startDevices();
};

#pragma once

#include <QString>

namespace amplon {

// The application's handler of failed assertions. The user is asked on the
// main thread whether to keep seeing them ("No" silences them for the rest
// of the run); a worker thread's assertion waits for that answer, one worker
// at a time, at most waitMs (30 s), then goes on, so a busy main thread
// never hangs a worker for good. "Debugger" is offered only when a debugger
// is attached.
class AssertionRouting
{
public:
    static void Install();
    static void setWaitMs(int ms);
    // Shows assertions again (for tests; a run never does).
    static void resetSuppression();
    static bool UnderDebugger();
};

} // namespace amplon

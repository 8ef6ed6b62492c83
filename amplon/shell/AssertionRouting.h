#pragma once

#include <QString>

namespace amplon {

// The application's handler of failed assertions: every one is logged; the
// user is asked on the main thread. A worker thread's assertion waits for
// that answer (one at a time), at most waitMs (30 s), then goes on, so a
// busy or blocked main thread never hangs the worker for good. "Stop in the
// debugger" is offered only when a debugger is attached.
class AssertionRouting
{
public:
    static void Install();
    static void setWaitMs(int ms);
    static bool UnderDebugger();
    // The question on the main thread: its text and the user's answer.
    static void AskOnMainThread(QString const& text);
};

} // namespace amplon

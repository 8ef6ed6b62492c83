#pragma once

#include <string>

// Leaves a report behind when the process dies of a fatal signal (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGABRT). Everything the handler needs is made at
// install time, so that inside the handler only async-signal-safe calls run:
// it creates "<folder>/<name>.crash" (never over an existing file) with the
// signal, the fault address, the time, the stack and the annotations, then
// "<folder>/<name>.json", the report's record:
//   {"uuid":"<name>","created":<seconds since 1970>,"uploaded":false,
//    "lastAttempt":0,"response":""}
// and then lets the signal end the process as it would have without us.
//
// One report per run: a second fault (another thread, or the handler's own)
// finds the files present and only ends the process.
class CrashReportWriter
{
public:
    // Installs the handlers on an alternate stack for the calling thread.
    // Installing again only changes where the next report goes. False when
    // the folder or name is unusable (empty, or a name with a '/').
    static bool install(const std::string& folder, const std::string& name, const std::string& annotations);

    // Whether the handlers are in place.
    static bool installed();

    // The report and record paths a crash would write now (empty when not
    // installed).
    static std::string reportPath();
    static std::string recordPath();
};

#pragma once

#include <cstdint>

// The application's handler for failed assertions of the imaging library,
// installed by main with DebugUtil::setAssertHandler. It formats the report
// and hands it by a queued call, never waiting, to the application object's
// slot AssertFailed(QString message, bool needsWriteToConsole) on the
// application's thread; without an application object the library's own
// handler takes it. Any thread. Null texts read as empty.
void ApplicationAssertHandler(const char* file, uint32_t line, const char* function, const char* message,
                              int32_t* result);

// Switched off (for the rest of the process) in the non-interactive launch
// modes: the handler then does nothing at all.
void SetAssertionReportingEnabled(bool enabled);

// Debug switches kept in the native preferences, group "GenFilterDebugUtil";
// read from the store on every call. Any thread.
bool ShowDebugConsoleOnAssert();
void SetShowDebugConsoleOnAssert(bool value);
bool BreakOnAssert();
void SetBreakOnAssert(bool value);
bool DisableOnAssert();
void SetDisableOnAssert(bool value);

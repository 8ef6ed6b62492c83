#pragma once

#include <QString>
#include <QtGlobal>

class QMessageLogContext;

// Writes one console log line: the calling thread's name and ":" (when the
// thread is named), then the message, handed as UTF-8 to the imaging
// library's console writer, which adds the process id and time stamp. Any
// thread.
void LogToConsole(const QString& message);

// LogToConsole only when the library's debug level is 1 or more.
void LogToConsoleIfDebug(const QString& message);
// Whether LogToConsoleIfDebug writes: callers on a hot path ask first and
// spare the message's formatting.
bool LogsDebugMessages();

// "SpeedTiming [label] [ms ms]" when the shared setting
// "SpeedTiming/SpeedTimingEnabled" is positive; the setting is read on the
// first call only. Main thread.
void LogSpeedTiming(const QString& label, int milliseconds);

// Qt message handler that drops Qt's own diagnostics.
void DiscardQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);

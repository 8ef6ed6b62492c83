/*
 * Sends each mark to the one writer kept in a function-local static, created at first use, or to
 * the debug log while that writer is empty.
 */
#include "StartupTiming.h"

#include "LogToConsole.h"

#include <QString>

namespace {
StartupTiming::Writer &installedWriter()
{
    static StartupTiming::Writer writer;
    return writer;
}
} // namespace

void StartupTiming::setWriter(Writer writer)
{
    installedWriter() = std::move(writer);
}

void StartupTiming::mark(const char *mark)
{
    if (installedWriter()) {
        installedWriter()(mark);
        return;
    }
    LogToConsoleIfDebug(QStringLiteral("Startup Timing: %1").arg(QString::fromUtf8(mark)));
}

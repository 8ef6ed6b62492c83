/*
 * Runs a callback inside a catch-all, so that whatever it throws becomes a log line naming the
 * file and value, and a false result.
 */
#include "RawColourQuery.h"

#include "LogToConsole.h"

const char* const RawColourQuery::kCameraNeutral = "camNeutral";
const char* const RawColourQuery::kWhitePoint = "WhiteXY";

bool RawColourQuery::run(const QString& readPath, const char* value, const std::function<void()>& ask)
{
    try {
        ask();
        return true;
    } catch (...) {
        LogToConsole(QStringLiteral("Image %1 threw exception while reading %2").arg(readPath, QLatin1String(value)));
        return false;
    }
}

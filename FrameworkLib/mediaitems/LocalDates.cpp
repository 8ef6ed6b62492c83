#include "LocalDates.h"

#include <QDateTime>

#include <ctime>

namespace {

// QDateTime hands local times from 1970 up to the end of 2037 to the C
// library and works out those outside that range itself.
constexpr qint64 kLastLibrarySecond = 2145916799;

} // namespace

LocalDates::LocalDates()
{
    tzset();
}

QDate LocalDates::dateOf(const QDateTime& time) const
{
    if (!time.isValid())
        return QDate();
    if (time.timeSpec() == Qt::LocalTime)
        return time.date();
    const qint64 msecs = time.toMSecsSinceEpoch();
    if (msecs < 0 || msecs > kLastLibrarySecond * 1000)
        return time.toLocalTime().date();
    // localtime_r, unlike localtime and mktime, does not read the zone again.
    const time_t seconds = time_t(msecs / 1000);
    tm local {};
    if (!localtime_r(&seconds, &local))
        return time.toLocalTime().date();
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

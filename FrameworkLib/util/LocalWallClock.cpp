#include "LocalCaptureTime.h"

#include <QHash>

#include <chrono>

namespace {

const int kKeptHours = 256;
constexpr auto kKeptFor = std::chrono::seconds(1);

struct Offsets
{
    std::chrono::steady_clock::time_point since;
    // Seconds east of UTC by hour: days since the epoch * 24 + hour.
    QHash<qint64, int> byHour;
};

QDateTime throughQt(const QDate& date, const QTime& time)
{
    const QDateTime local(date, time, Qt::LocalTime);
    return local.isValid() ? local.toUTC() : QDateTime();
}

// The hour's one offset, or false when its two ends differ (a transition
// within it) or either is not a valid local time.
bool hourOffset(const QDate& date, int hour, int& offset)
{
    const QDateTime start(date, QTime(hour, 0), Qt::LocalTime);
    const QDateTime end(date, QTime(hour, 59, 59, 999), Qt::LocalTime);
    if (!start.isValid() || !end.isValid() || start.offsetFromUtc() != end.offsetFromUtc())
        return false;
    offset = start.offsetFromUtc();
    return true;
}

} // namespace

QDateTime LocalCaptureTime::toUtc(const QDate& date, const QTime& time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    thread_local Offsets offsets;
    const auto now = std::chrono::steady_clock::now();
    if (now - offsets.since > kKeptFor || offsets.byHour.size() >= kKeptHours) {
        offsets.byHour.clear();
        offsets.since = now;
    }
    const qint64 key = date.toJulianDay() * 24 + time.hour();
    auto found = offsets.byHour.constFind(key);
    if (found == offsets.byHour.constEnd()) {
        int offset = 0;
        if (!hourOffset(date, time.hour(), offset))
            return throughQt(date, time);
        found = offsets.byHour.insert(key, offset);
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-found.value());
}

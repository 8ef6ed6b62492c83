#include "LocalWallClock.h"

#include <QHash>

#include <chrono>

namespace {

const int kKeptHours = 256;
constexpr auto kKeptFor = std::chrono::seconds(1);
constexpr qint64 kHourMs = 3600 * 1000;

// Seconds east of UTC by hour, one table per direction: wall hours (days
// since the epoch * 24 + hour) and UTC hours since the epoch.
struct Offsets
{
    std::chrono::steady_clock::time_point since;
    QHash<qint64, int> byWallHour;
    QHash<qint64, int> byUtcHour;

    void expire()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - since > kKeptFor || byWallHour.size() + byUtcHour.size() >= kKeptHours) {
            byWallHour.clear();
            byUtcHour.clear();
            since = now;
        }
    }
};

Offsets& offsets()
{
    thread_local Offsets kept;
    kept.expire();
    return kept;
}

int offsetAt(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime().offsetFromUtc();
}

// The hour's one offset, or false near a transition: within a day and a
// bit of one, a wall time may fall in its gap or come twice, and the C
// library's answer for those depends on its earlier calls, so only Qt
// itself gives the same one.
bool wallHourOffset(const QDate& date, int hour, int& offset)
{
    const qint64 margin = 26 * kHourMs;
    const QDateTime start(date, QTime(hour, 0), Qt::LocalTime);
    const QDateTime end(date, QTime(hour, 59, 59, 999), Qt::LocalTime);
    if (!start.isValid() || !end.isValid())
        return false;
    offset = start.offsetFromUtc();
    return end.offsetFromUtc() == offset && offsetAt(start.toMSecsSinceEpoch() - margin) == offset &&
           offsetAt(end.toMSecsSinceEpoch() + margin) == offset;
}

// An instant has one wall time: the hour's two ends tell.
bool utcHourOffset(qint64 hour, int& offset)
{
    offset = offsetAt(hour * kHourMs);
    return offsetAt(hour * kHourMs + kHourMs - 1) == offset;
}

// A wall time near a transition, by the offsets in force a day before and
// a day after it: the first that gives back this wall time, so that an hour
// that comes twice is its first pass. A wall time in a gap is a clock that
// was not put forward: it is read at the offset before the gap. Only
// instants go through the C library here; its answer for a wall time in a
// gap or a repeated hour depends on its earlier calls.
QDateTime nearTransitionToUtc(const QDate& date, const QTime& time)
{
    const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const int before = offsetAt(wall - 24 * kHourMs);
    const int after = offsetAt(wall + 24 * kHourMs);
    for (const int offset : {before, after}) {
        if (offsetAt(wall - offset * qint64(1000)) == offset)
            return QDateTime::fromMSecsSinceEpoch(wall - offset * qint64(1000), Qt::UTC);
    }
    return QDateTime::fromMSecsSinceEpoch(wall - before * qint64(1000), Qt::UTC);
}

} // namespace

QDateTime LocalWallClock::toUtc(const QDate& date, const QTime& time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    Offsets& kept = offsets();
    const qint64 key = date.toJulianDay() * 24 + time.hour();
    const auto found = kept.byWallHour.constFind(key);
    if (found != kept.byWallHour.constEnd())
        return QDateTime(date, time, Qt::UTC).addSecs(-found.value());
    int offset = 0;
    if (!wallHourOffset(date, time.hour(), offset))
        return nearTransitionToUtc(date, time);
    kept.byWallHour.insert(key, offset);
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}

void LocalWallClock::fromUtc(const QDateTime& instant, QDate& date, QTime& time)
{
    // Only a UTC instant is taken apart here: any other would need a local
    // conversion to find its instant first.
    if (!instant.isValid() || instant.timeSpec() != Qt::UTC) {
        const QDateTime local = instant.toLocalTime();
        date = local.date();
        time = local.time();
        return;
    }
    Offsets& kept = offsets();
    const qint64 ms = instant.toMSecsSinceEpoch();
    const qint64 key = ms >= 0 ? ms / kHourMs : (ms - kHourMs + 1) / kHourMs;
    const auto found = kept.byUtcHour.constFind(key);
    if (found != kept.byUtcHour.constEnd()) {
        const QDateTime wall = instant.addSecs(found.value());
        date = wall.date();
        time = wall.time();
        return;
    }
    const QDateTime local = instant.toLocalTime();
    date = local.date();
    time = local.time();
    int offset = 0;
    if (utcHourOffset(key, offset))
        kept.byUtcHour.insert(key, offset);
}

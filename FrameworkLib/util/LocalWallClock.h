#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// This computer's wall clock to UTC and back, the same instants and wall
// times Qt's own local-time conversions give, but for wall times a
// transition makes ambiguous: one in its gap is read at the offset before
// it, and an hour that comes twice is its first pass, whatever was
// converted before. Each conversion through Qt takes a process-wide lock
// and reads the zone file again, and the scan's threads convert in
// parallel: the zone's offset is kept per thread for each hour more than a
// day from a transition, for a second at most, so a change of the
// computer's zone is seen within one. Any other hour is converted afresh.
class LocalWallClock
{
public:
    // Invalid only for an invalid date or time.
    static QDateTime toUtc(const QDate& date, const QTime& time);
    // The wall date and time at an instant; both invalid for an invalid one.
    static void fromUtc(const QDateTime& instant, QDate& date, QTime& time);
};

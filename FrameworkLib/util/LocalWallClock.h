#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// A wall-clock time of this computer's zone as UTC, the same instant Qt's
// own local-time conversion gives. Each conversion through Qt takes a
// process-wide lock and reads the zone file again, and metadata readers
// convert in parallel: the zone's offset is kept per thread for each hour
// that has no transition in it, for a second at most, so a change of the
// computer's zone is seen within one.
class LocalCaptureTime
{
public:
    // Invalid when Qt gives an invalid local time (in a transition's gap).
    static QDateTime toUtc(const QDate& date, const QTime& time);
};

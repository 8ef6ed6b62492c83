#pragma once

#include <QDate>

class QDateTime;

// The local dates of many times in a row, the same as
// QDateTime::toLocalTime().date(), with the time zone read once, when made:
// otherwise the C library reads it again for every local time (a look at
// the zone file each time while TZ is not set). Make one for each batch of
// times, so that a batch sees one zone throughout.
class LocalDates
{
public:
    LocalDates();

    // The local date of the time; a null date for an invalid time.
    QDate dateOf(const QDateTime& time) const;
};

#pragma once

#include <QString>

// A clock's distance from UTC as Exif 2.31 and ISO 8601 write it ("+02:00",
// "-03:30"), in seconds east of UTC. Cameras record the offset of their
// clock beside each date; "Z" is no offset they write.
class UtcOffsetText
{
public:
    // The largest distance any zone has from UTC.
    static constexpr int kMaximumSeconds = 14 * 3600;

    // True for "±hh:mm" within the largest distance, seconds set; false for
    // anything else, seconds untouched.
    static bool parse(const QString& text, int& seconds);
    // "±hh:mm" of seconds east of UTC ("+00:00" for 0).
    static QString of(int seconds);
};

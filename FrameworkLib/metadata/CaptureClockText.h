#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// A capture time as the program writes it into metadata, on the camera's
// clock: at the offset the camera recorded beside it, with that offset
// ("2024-06-13T10:02:00+02:00", "+00:00" for 0), or, where it recorded none,
// as the wall time it was read in, with no zone at all ("2024-06-13T10:02:00"),
// so that a reader in any zone reads the clock the camera showed. Never "Z":
// that names a clock no camera keeps.
class CaptureClockText
{
public:
    // ISO 8601; empty for an invalid time. offset: seconds east of UTC, or
    // invalid for a clock without one. Milliseconds are written when there
    // are any.
    static QString of(const QDateTime& time, const QVariant& offset);
    // Exif's form of the same wall time ("2024:06:13 10:02:00"); Exif keeps
    // the offset in a tag of its own. Empty for an invalid time.
    static QString exifForm(const QDateTime& time, const QVariant& offset);
};

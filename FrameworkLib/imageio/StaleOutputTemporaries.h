#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The temporaries that writers killed mid-write (SIGKILL, a power cut)
// leave beside their outputs, ".NAME.XXXXXX" (OutputFileClaim). One is
// removed when it is ours and not in use: a regular file of this user, named
// after a JPEG, TIFF or PSD file or one of the program's own sidecars with
// six letters or digits after it, empty or starting with the signature of
// that format (an XMP packet for a sidecar), last changed more than a day
// ago, and not locked by a writer (every writer holds a lock on its
// temporary while it lives; the system drops it however the writer ends).
// Anything else in the folder is never touched.
class StaleOutputTemporaries
{
public:
    static constexpr qint64 kMinimumAgeSeconds = 24 * 60 * 60;

    // Removes the stale temporaries of the folder; returns the names removed.
    // now is the clock the age is measured against.
    static QStringList removeIn(const QString& folder, const QDateTime& now = QDateTime::currentDateTimeUtc());

    // removeIn for a folder not cleaned in the last hour by this process, so
    // that a batch writing thousands of files into one folder lists it once.
    static void removeOnce(const QString& folder);

    // The temporaries of one destination that no writer holds, whatever
    // their age, for destinations whose every writer holds its temporary
    // locked (the program's own sidecars): what is left is a killed write's.
    // Returns the names removed.
    static QStringList removeUnheldOf(const QString& destination);

    // Whether a file name has the form of a writer's temporary.
    static bool hasTemporaryName(const QString& fileName);
};

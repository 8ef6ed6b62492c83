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

    // For folders whose every writer holds its temporaries locked (the
    // program's own sidecar folders): the temporaries of the folder no writer
    // holds that are more than a minute old, whatever else their age, once
    // a run; what is left is a killed write's. Returns the names removed.
    static constexpr qint64 kUnheldAgeSeconds = 60;
    static QStringList removeUnheldOnce(const QString& folder);

    // Whether a file name has the form of a writer's temporary.
    static bool hasTemporaryName(const QString& fileName);
};

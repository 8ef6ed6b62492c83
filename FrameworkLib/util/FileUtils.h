#pragma once

#include <QDateTime>
#include <QString>

// True when the path lies on a network or user-space (FUSE) file system, or
// when its file system cannot be asked.
bool isNonLocalVolume(const QString& path);

// Whether the path lies on a removable or USB volume (isRemovableVolumePath).
bool isOnRemovableVolume(const QString& path);

// Gives the target the source's access and modification times (nanosecond
// precision). Nothing happens when the source cannot be read. Creation
// times cannot be set on this system and are left as they are.
void copyFileDates(const QString& source, const QString& target);

// Creation times cannot be set on this system: the file is left untouched.
void setCreationDate(const QString& path, const QDateTime& dateTime);

// The number of non-folder entries at or below the path, hidden entries
// included: 1 for a file, 0 for an empty folder. Links to folders are
// followed, but never into a folder that is already being counted, so link
// cycles end.
qint64 countFiles(const QString& path);

#pragma once

#include "FilePathString.h"

#include <QDateTime>
#include <QString>

namespace Util {

// One entry of a folder listing: a regular file with its times and size, or a
// folder (invalid times, size -1).
class FileEntry
{
public:
    FileEntry() = default;
    FileEntry(const QString& folder, const QString& name, const QDateTime& modified,
              const QDateTime& accessed, qint64 size, bool isFile);
    // A folder entry.
    FileEntry(const QString& folder, const QString& name);

    // Set by every listing; read by the scanner and reconciler.
    bool flag0 = false;
    bool flag1 = false;
    FilePathString path;
    QDateTime modified;
    QDateTime accessed;
    qint64 size = -1;
    bool isFile = false;
};

} // namespace Util

#pragma once

#include "FileNameString.h"
#include "VirtualFileId.h"

#include <QMetaType>
#include <QString>

// An item's place among the copies of the files of one folder: the file's
// name and the item's virtual file id. Ordered by name (path-aware and
// natural, ignoring case, the exact text deciding between names that differ
// by case alone), then by virtual file id, so a folder's items sort file by
// file with each master before its copies.
class VirtualFileName
{
public:
    VirtualFileName() = default;
    VirtualFileName(const VirtualFileId& id, const FileNameString& fileName);

    const VirtualFileId& id() const { return m_id; }
    const QString& fileName() const { return m_fileName.toString(); }
    const FileNameString& fileNameString() const { return m_fileName; }

    // Negative when a sorts first, 0 for the same place.
    static qint64 compare(const VirtualFileName& a, const VirtualFileName& b);
    // Names compared as above: path-aware and natural, then by exact text.
    static int compareNames(const QString& a, const QString& b);

    bool operator<(const VirtualFileName& other) const { return compare(*this, other) < 0; }
    bool operator==(const VirtualFileName& other) const { return compare(*this, other) == 0; }
    bool operator!=(const VirtualFileName& other) const { return !(*this == other); }

private:
    VirtualFileId m_id;
    FileNameString m_fileName;
};

Q_DECLARE_METATYPE(VirtualFileName)

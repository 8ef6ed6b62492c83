#pragma once

#include "FilePathString.h"
#include "VirtualFileName.h"

#include <QMetaType>

// An item's place among the copies of all files: its VirtualFileName and
// the file's whole path. Ordered by folder (as FolderString orders), then
// as VirtualFileName orders (file name, then virtual file id).
class VirtualFilePath
{
public:
    VirtualFilePath() = default;
    VirtualFilePath(const VirtualFileId& id, const FilePathString& filePath);

    const VirtualFileId& id() const { return m_name.id(); }
    const FilePathString& filePath() const { return m_filePath; }
    const VirtualFileName& virtualFileName() const { return m_name; }

    // Negative when a sorts first, 0 for the same place.
    static qint64 compare(const VirtualFilePath& a, const VirtualFilePath& b);

    bool operator<(const VirtualFilePath& other) const { return compare(*this, other) < 0; }
    bool operator==(const VirtualFilePath& other) const { return compare(*this, other) == 0; }
    bool operator!=(const VirtualFilePath& other) const { return !(*this == other); }

private:
    VirtualFileName m_name;
    FilePathString m_filePath;
};

Q_DECLARE_METATYPE(VirtualFilePath)

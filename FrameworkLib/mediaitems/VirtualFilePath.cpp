#include "VirtualFilePath.h"

VirtualFilePath::VirtualFilePath(const VirtualFileId& id, const FilePathString& filePath)
    : m_name(id, filePath.fileName())
    , m_filePath(filePath)
{
}

qint64 VirtualFilePath::compare(const VirtualFilePath& a, const VirtualFilePath& b)
{
    // Folders are in folder form already: they compare as names do, which is
    // how FolderString orders them.
    const int byFolder = VirtualFileName::compareNames(a.m_filePath.folder(), b.m_filePath.folder());
    if (byFolder != 0)
        return byFolder;
    return VirtualFileName::compare(a.m_name, b.m_name);
}

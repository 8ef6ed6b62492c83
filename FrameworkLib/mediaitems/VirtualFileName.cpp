#include "VirtualFileName.h"

#include "StringUtils.h"

VirtualFileName::VirtualFileName(const VirtualFileId& id, const FileNameString& fileName)
    : m_id(id)
    , m_fileName(fileName)
{
}

int VirtualFileName::compareNames(const QString& a, const QString& b)
{
    const int natural = bf_pathicmp(a, b);
    if (natural != 0)
        return natural;
    // File names are case-sensitive on Linux: names that differ by case
    // alone are two files.
    return a.compare(b, Qt::CaseSensitive);
}

qint64 VirtualFileName::compare(const VirtualFileName& a, const VirtualFileName& b)
{
    const int byName = compareNames(a.m_fileName, b.m_fileName);
    if (byName != 0)
        return byName;
    return VirtualFileId::compare(a.m_id, b.m_id);
}

/*
 * Both constructors raise the two flags that a default-built entry leaves false; the shorter one
 * relies on the member initialisers for times, size and isFile.
 */
#include "FileEntry.h"

namespace Util {

FileEntry::FileEntry(const QString& folder, const QString& name, const QDateTime& modified,
                     const QDateTime& accessed, qint64 size, bool isFile)
    : flag0(true)
    , flag1(true)
    , path(folder, name)
    , modified(modified)
    , accessed(accessed)
    , size(size)
    , isFile(isFile)
{
}

FileEntry::FileEntry(const QString& folder, const QString& name)
    : flag0(true)
    , flag1(true)
    , path(folder, name)
{
}

} // namespace Util

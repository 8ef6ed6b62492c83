#include "FileEntryListing.h"

#include "PlatformHelpers.h"
#include "StringUtils.h"

#include <map>

namespace Util {

namespace {

struct EntryKeyLess
{
    bool operator()(const FilePathString& a, const FilePathString& b) const
    {
        int c = bf_pathicmp(a.folder(), b.folder());
        if (c == 0)
            c = bf_pathicmp(a.fileName(), b.fileName());
        // Case only breaks ties, so "A.jpg" and "a.jpg" stay two entries.
        if (c == 0)
            c = bf_pathicmp(a.folder(), b.folder(), Qt::CaseSensitive);
        if (c == 0)
            c = bf_pathicmp(a.fileName(), b.fileName(), Qt::CaseSensitive);
        if (c == 0)
            c = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
        return c < 0;
    }
};

} // namespace

QList<FileEntry> getFileEntryListUnsorted(const QString& folder, bool sorted, const FileExtensionFilter& filter)
{
    if (sorted)
        return getFileEntryListSorted(folder, sorted, filter);
    QList<FileEntry> result;
    listFolderEntriesNative(
        folder, filter, [&result](const FileEntry& entry) { result.append(entry); }, FileEntryCallback());
    return result;
}

QList<FileEntry> getFileEntryListSorted(const QString& folder, bool, const FileExtensionFilter& filter)
{
    std::map<FilePathString, FileEntry, EntryKeyLess> ordered;
    listFolderEntriesNative(
        folder, filter, [&ordered](const FileEntry& entry) { ordered.emplace(entry.path, entry); },
        FileEntryCallback());
    QList<FileEntry> result;
    result.reserve(int(ordered.size()));
    for (const auto& item : ordered)
        result.append(item.second);
    return result;
}

} // namespace Util

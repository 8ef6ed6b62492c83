/*
 * Collects one folder's entries through callbacks given to listFolderEntriesNative, either
 * appended as they arrive or put into a std::map whose comparator supplies the order. listOf then
 * flattens the map into the returned list. Each map lives for one call, so listings share no state
 * here.
 */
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
        // The map takes two keys for the same when neither is less, so the exact text decides
        // last; without it, paths that bf_pathicmp calls equal would collapse into one entry.
        if (c == 0)
            c = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
        return c < 0;
    }
};

using OrderedEntries = std::map<FilePathString, FileEntry, EntryKeyLess>;

QList<FileEntry> listOf(const OrderedEntries& ordered)
{
    QList<FileEntry> result;
    result.reserve(int(ordered.size()));
    // A std::map is walked in ascending key order, so no separate sort is needed.
    for (const auto& item : ordered)
        result.append(item.second);
    return result;
}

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
    OrderedEntries ordered;
    // Should one path be reported twice, emplace keeps the first entry and ignores the second.
    listFolderEntriesNative(
        folder, filter, [&ordered](const FileEntry& entry) { ordered.emplace(entry.path, entry); },
        FileEntryCallback());
    return listOf(ordered);
}

QPair<QList<FileEntry>, QList<FileEntry>> getAllEntryListSorted(const QString& folder, bool, bool& listed,
                                                                const FileExtensionFilter& filter)
{
    OrderedEntries files;
    OrderedEntries folders;
    listed = listFolderEntriesNative(
        folder, filter, [&files](const FileEntry& entry) { files.emplace(entry.path, entry); },
        [&folders](const FileEntry& entry) { folders.emplace(entry.path, entry); });
    return qMakePair(listOf(files), listOf(folders));
}

} // namespace Util

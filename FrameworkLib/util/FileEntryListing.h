#pragma once

#include "FileEntry.h"
#include "FileExtensionFilter.h"

#include <QList>
#include <QPair>
#include <QString>

// Listings of the regular files of one folder (not its subfolders), hidden
// entries skipped, filtered by extension. An empty or missing folder gives an
// empty list.
namespace Util {

// In the order the system lists them; with `sorted` set, the sorted listing.
QList<FileEntry> getFileEntryListUnsorted(const QString& folder, bool sorted, const FileExtensionFilter& filter);

// Ordered by folder, then file name, both by the natural path comparison
// ignoring case; names that differ only in case are both kept, ordered
// case-sensitively (they are different files here). `flag` does not change
// the result.
QList<FileEntry> getFileEntryListSorted(const QString& folder, bool flag, const FileExtensionFilter& filter);

// The folder's files (those the filter accepts) and its sub-folders, each
// list in the order of getFileEntryListSorted. `listed` tells whether the
// folder could be listed; `flag` does not change the result.
QPair<QList<FileEntry>, QList<FileEntry>> getAllEntryListSorted(const QString& folder, bool flag, bool& listed,
                                                                const FileExtensionFilter& filter);

} // namespace Util

/*
 * Keeps only the second list of getAllEntryListSorted's result, the sub-folders; `listed` passes
 * through.
 */
#include "FolderEntryListSorted.h"

#include "FileEntryListing.h"

namespace Util {

QList<FileEntry> getFolderEntryListSorted(const QString& folder, bool flag, bool& listed)
{
    return getAllEntryListSorted(folder, flag, listed, FileExtensionFilter(false, {})).second;
}

} // namespace Util

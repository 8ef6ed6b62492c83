#pragma once

#include "FileEntry.h"

#include <QList>
#include <QString>

namespace Util {

// The direct, visible sub-folders of a folder (no files, no symbolic links),
// in the order of getFileEntryListSorted. `listed` is false when the folder
// cannot be read. `flag` does not change the result.
QList<FileEntry> getFolderEntryListSorted(const QString& folder, bool flag, bool& listed);

} // namespace Util

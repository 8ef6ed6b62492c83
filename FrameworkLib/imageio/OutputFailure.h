#pragma once

#include <QString>

// Why an output file could not be written, in words: a full disk is named as
// such (the user can act on it), whatever else the writer met.
namespace OutputFailure {

// "the disk is full" for ENOSPC and EDQUOT, or when the destination's disk
// has no room left; for EACCES met at another user's link on the way to the
// destination's folder, that link named (SharedFolderLinks); the file-size
// limits for EFBIG; the system's words for another errno; empty otherwise.
QString text(int error, const QString& destination);
// Whether the disk holding the folder has less room than a small file needs.
bool diskIsFull(const QString& folder);

} // namespace OutputFailure

#pragma once

#include <QString>

// Why a file could not be written when the writer lost the cause (QSettings
// tells only of an "access error"): a new file of the same size is written
// beside it, synced and removed, and what the system refused is named.
namespace WriteProbe {

// The errno that writing `bytes` bytes to a new file beside `path` met; 0
// when the probe was written. A path that exists and may not be written
// gives that errno without a probe.
int errorBeside(const QString& path, qint64 bytes);
// "the disk is full" for ENOSPC and EDQUOT, the system's words otherwise;
// empty for 0.
QString text(int error);

} // namespace WriteProbe

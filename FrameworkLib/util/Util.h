#pragma once

#include <QString>

class QDir;
class QFileInfo;

namespace Util {

// The text of a four-character code, most significant byte first, read as
// Latin-1 up to the first zero byte ("EXva" for 0x45587661).
QString alphaKey32ToString(quint32 key);

} // namespace Util

// Whether new files can be made in the folder: the permission flags first,
// then a real attempt with a temporary file (flags can be wrong on network
// and FUSE volumes). False for a missing folder.
bool isDirectoryWritable(const QDir& dir);

// False when the entry is not a folder; otherwise the test above.
bool isDirectoryWritable(const QFileInfo& info);

#pragma once

#include <QString>

class QDir;
class QFileInfo;

namespace Util {

// 1 for anything that is not a folder; for a folder the sum over its
// entries, hidden ones included. Links to folders count as one entry and
// are not followed.
qint64 countFilesRecursively(const QString& path);

// Whether both paths lie on one mounted volume (a rename between them can
// work). Paths that do not exist yet are judged by their nearest existing
// parent folder.
bool sameVolume(const QString& first, const QString& second);

// Whether both files can be read and hold the same bytes (sizes first,
// then a content hash). A source may be removed only after its copy
// passed this.
bool sameFileContent(const QString& first, const QString& second);

// Whether something stands at the path: a file, a folder, or a link even
// when what it points to is gone.
bool pathExists(const QString& path);

// Whether both paths name one file (the same device and inode): the same
// path, or one in another letter case on a volume that ignores case.
bool isSameFile(const QString& first, const QString& second);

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

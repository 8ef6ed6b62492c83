#include "PathEvidence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>

namespace {

// Tried for real: permission bits alone do not say what this process may
// read.
bool parentCanBeListed(const QString& path)
{
    const QString parent = QFileInfo(QDir::cleanPath(path)).path();
    DIR* dir = ::opendir(QFile::encodeName(parent).constData());
    if (!dir)
        return false;
    ::closedir(dir);
    return true;
}

} // namespace

bool PathEvidence::fileIsGone(const QString& path)
{
    if (path.isEmpty())
        return false;
    // A dangling link is still an entry of its folder.
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return false;
    return parentCanBeListed(path);
}

bool PathEvidence::folderIsGone(const QString& folder)
{
    return fileIsGone(QDir::cleanPath(folder));
}

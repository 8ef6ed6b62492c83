/*
 * Builds, compares and hashes a source that is empty, a folder or a virtual path. The kind decides
 * which field of the shared data counts, so comparison and hash read the folder or the path, not
 * both.
 */
#include "UniPath.h"

#include "FilePathString.h"

UniPath::UniPath()
    : d(new Data)
{
}

UniPath::UniPath(const VirtualPath& path, int flag)
    : d(new Data)
{
    d->flag = flag;
    if (path.schemeType() == VirtualPath::FolderScheme) {
        d->kind = FolderPath;
        d->folder = path.toFolder();
    } else {
        d->kind = VirtualPathKind;
        d->path = path;
    }
}

UniPath UniPath::fromFolder(const QString& folder, int flag)
{
    UniPath path;
    path.d->kind = FolderPath;
    path.d->folder = toFolderPath(folder);
    path.d->flag = flag;
    return path;
}

bool UniPath::operator==(const UniPath& other) const
{
    // Copies share their data, so this settles them without comparing contents.
    if (d == other.d)
        return true;
    if (d->kind != other.d->kind || d->flag != other.d->flag)
        return false;
    switch (d->kind) {
    case FolderPath:
        return d->folder == other.d->folder;
    case VirtualPathKind:
        return d->path == other.d->path;
    default:
        return true;
    }
}

// The flag is left out of the hash: equal paths still hash alike, and paths that differ in the
// flag alone collide and are told apart by operator==.
uint qHash(const UniPath& path, uint seed)
{
    switch (path.kind()) {
    case UniPath::FolderPath:
        return qHash(path.folder(), seed);
    case UniPath::VirtualPathKind:
        return qHash(path.virtualPath(), seed);
    default:
        return seed;
    }
}

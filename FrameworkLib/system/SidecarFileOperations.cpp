#include "SidecarFileOperations.h"

#include "BFXmpPathInfo.h"
#include "OwnFolders.h"
#include "OwnWriteRegistry.h"
#include "PathLock.h"
#include "SharedFolderLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kPathLockWaitMs = 5000;

// The watcher skips the events of paths in the own-writes registry, which
// any thread may add to; the watcher's own ignore list belongs to its
// thread, so it is only the registry that is told here.
void ignore(const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher, const QString& path)
{
    Q_UNUSED(watcher)
    OwnWriteRegistry::instance().add(path);
}

// Never through another user's link in a folder others may write in: the
// sidecar it leads to is that user's, or the photographer's own elsewhere.
bool reachable(const QString& path)
{
    return SharedFolderLinks::refusedLinkOn(QFileInfo(path).absolutePath()).isEmpty();
}

// rename(2) replaces the target in one step.
bool renameOver(const QString& from, const QString& to)
{
    if (!reachable(from) || !reachable(to))
        return false;
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

FilePathString mediaPath(const QFileInfo& media)
{
    return FilePathString(toFolderPath(media.absolutePath()), media.fileName());
}

} // namespace

bool deleteSidecarFile(const QFileInfo& media, const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher)
{
    const BFXmpPathInfo info(mediaPath(media));
    if (!info.IsFromAnyXmp())
        return true;
    const QString sidecar = info.metadataReadPath();
    PathLock lock(sidecar);
    if (!lock.tryLock(kPathLockWaitMs))
        return false;
    if (!reachable(sidecar))
        return false;
    ignore(watcher, sidecar);
    return QFile::remove(sidecar);
}

bool setSidecarAside(const QString& sidecar, const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher)
{
    const QString aside = sidecar + QStringLiteral(".displaced");
    ignore(watcher, sidecar);
    ignore(watcher, aside);
    return renameOver(sidecar, aside);
}

bool moveSidecarFile(const QFileInfo& source, const QFileInfo& destination,
                     const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher)
{
    const BFXmpPathInfo info(mediaPath(source));
    if (!info.IsFromAnyXmp())
        return true;
    const QString from = info.metadataReadPath();
    const QString to =
        BFXmpPathInfo::xmpPathForVersion(mediaPath(destination), BFXmpPathInfo::XmpCurrentVersion).toString();
    if (from == to)
        return true;
    // The program's own folders in the photo folder, never taken through a link.
    const QString toFolder = QFileInfo(to).absolutePath();
    const int folder = OwnFolders::open(BFXmpPathInfo::userFolderOf(toFolder), toFolder, true);
    if (folder < 0)
        return false;
    ::close(folder);
    PathLock fromLock(from);
    PathLock toLock(to);
    if (!fromLock.tryLock(kPathLockWaitMs) || !toLock.tryLock(kPathLockWaitMs))
        return false;
    ignore(watcher, from);
    ignore(watcher, to);
    if (QFileInfo(to).isFile() && !setSidecarAside(to, watcher))
        return false;
    return renameOver(from, to);
}

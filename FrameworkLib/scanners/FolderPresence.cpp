#include "FolderPresence.h"

#include "PathEvidence.h"

#include <QFile>

#include <ctime>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// What is kept of the listings; more is dropped at the next decision.
constexpr int kFoldersKept = 64;
constexpr int kNamesKept = 200000;
// How long before its listing a folder must have been left alone for the
// listing to outlive its decision: longer than the coarsest time stamps of
// local file systems.
constexpr qint64 kQuietNanoseconds = 2000000000;

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Local disk file systems, whose folders' times change with every entry.
// Network and user-space mounts may cache or not keep them, and card file
// systems keep coarse ones: their listings never outlive one decision.
bool keepsFolderTimes(const QByteArray& folder)
{
    struct statfs info;
    if (::statfs(folder.constData(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53UL:     // ext2/3/4
    case 0x58465342UL: // xfs
    case 0x9123683EUL: // btrfs
    case 0x01021994UL: // tmpfs
    case 0xF2F52010UL: // f2fs
        return true;
    default:
        return false;
    }
}

} // namespace

void FolderPresence::beginDecision()
{
    ++decision_;
    if (folders_.size() > kFoldersKept || namesKept_ > kNamesKept) {
        folders_.clear();
        namesKept_ = 0;
    }
}

FolderPresence::Folder& FolderPresence::current(const QString& name)
{
    Folder& folder = folders_[name];
    if (folder.decision != decision_) {
        folder.decision = decision_;
        folder.asks = 0;
        Stamp now;
        if (folder.listed && !(folder.lasts && stampOf(QFile::encodeName(name), &now) && now == folder.stamp)) {
            folder.listed = false;
            namesKept_ -= folder.names.size();
            folder.names.clear();
        }
    }
    return folder;
}

bool FolderPresence::fileIsGone(const FilePathString& path)
{
    Folder& folder = current(path.folder());
    if (!folder.listed && ++folder.asks == kAsksBeforeListing) {
        list(path.folder(), &folder);
        if (folder.listed)
            folder.listing = ++listings_;
        namesKept_ += folder.names.size();
    }
    if (folder.listed && folder.names.contains(path.fileName()))
        return false;
    return PathEvidence::fileIsGone(path.toString());
}

quint64 FolderPresence::lastingListing(const QString& name)
{
    const Folder& folder = current(name);
    return folder.listed && folder.lasts ? folder.listing : 0;
}

bool FolderPresence::stampOf(const QByteArray& folder, Stamp* stamp)
{
    struct stat info;
    if (::stat(folder.constData(), &info) != 0)
        return false;
    stamp->device = quint64(info.st_dev);
    stamp->inode = quint64(info.st_ino);
    stamp->modified = nanoseconds(info.st_mtim);
    stamp->changed = nanoseconds(info.st_ctim);
    return true;
}

void FolderPresence::list(const QString& folder, Folder* into)
{
    const QByteArray name = QFile::encodeName(folder);
    // A folder that can be listed but not entered shows names whose files
    // cannot be looked at, which the file-by-file answer takes as gone.
    if (name.isEmpty() || ::access(name.constData(), X_OK) != 0)
        return;
    timespec started;
    ::clock_gettime(CLOCK_REALTIME, &started);
    // Taken before the listing: a change during it shows at the next check.
    if (!stampOf(name, &into->stamp))
        return;
    DIR* dir = ::opendir(name.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        // Only a name that reads back as its bytes answers for the file
        // those bytes name.
        const QByteArray raw(entry->d_name);
        const QString decoded = QFile::decodeName(raw);
        if (QFile::encodeName(decoded) == raw)
            into->names.insert(decoded);
    }
    ::closedir(dir);
    into->listed = true;
    const qint64 quietSince = nanoseconds(started) - kQuietNanoseconds;
    into->lasts = into->stamp.modified < quietSince && into->stamp.changed < quietSince && keepsFolderTimes(name);
}

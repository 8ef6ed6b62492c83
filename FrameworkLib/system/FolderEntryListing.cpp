#include "FolderEntryListing.h"

#include <QFile>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr long kExtMagic = 0xEF53;
constexpr long kTmpfsMagic = 0x01021994;
constexpr long kBtrfsMagic = 0x9123683E;
#ifndef FS_CASEFOLD_FL
#define FS_CASEFOLD_FL 0x40000000
#endif

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the folder changed so shortly before now that a change in the
// same clock tick as a listing could leave its times as they were: a tenth
// of a second for times kept in nanoseconds, a second and more where both
// times fall on whole seconds (file systems that keep seconds only).
bool changedJustNow(const struct stat& status)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec& latest = status.st_mtim.tv_sec > status.st_ctim.tv_sec
            || (status.st_mtim.tv_sec == status.st_ctim.tv_sec && status.st_mtim.tv_nsec > status.st_ctim.tv_nsec)
        ? status.st_mtim
        : status.st_ctim;
    const bool wholeSeconds = status.st_mtim.tv_nsec == 0 && status.st_ctim.tv_nsec == 0;
    const qint64 margin = wholeSeconds ? 2000000000LL : 100000000LL;
    const qint64 since = (qint64(now.tv_sec) - qint64(latest.tv_sec)) * 1000000000LL + (now.tv_nsec - latest.tv_nsec);
    return since < margin;
}

// Whether names in the open folder match byte for byte.
bool matchesExactly(int fd)
{
    struct statfs system {};
    if (::fstatfs(fd, &system) != 0)
        return false;
    const long type = long(system.f_type);
    if (type == kBtrfsMagic)
        return true;
    if (type != kExtMagic && type != kTmpfsMagic)
        return false;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
        return !(flags & FS_CASEFOLD_FL);
    // A tmpfs too old for the flags has no case folding either.
    return type == kTmpfsMagic && (errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL);
}

} // namespace

const FolderEntryListing* FolderEntryListing::forFolder(const QString& folderText)
{
    if (!folderText.startsWith(QLatin1Char('/')))
        return nullptr;
    // One listing per thread, kept while the thread lives.
    static thread_local FolderEntryListing listing;
    // The files of one folder come one after another: its name is encoded once.
    const QByteArray folder = folderText == listing.folderText_ ? listing.folder_ : QFile::encodeName(folderText);
    struct stat status {};
    if (::stat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return nullptr;
    if (listing.sameFolder(folder, status))
        return listing.answers_ ? &listing : nullptr;
    if (changedJustNow(status))
        return nullptr;
    listing.folderText_ = folderText;
    listing.list(folder, status);
    return listing.answers_ ? &listing : nullptr;
}

bool FolderEntryListing::sameFolder(const QByteArray& folder, const struct stat& status) const
{
    return folder_ == folder && device_ == status.st_dev && inode_ == status.st_ino
        && sameTime(modified_, status.st_mtim) && sameTime(changed_, status.st_ctim);
}

void FolderEntryListing::list(const QByteArray& folder, const struct stat& status)
{
    folder_ = folder;
    device_ = status.st_dev;
    inode_ = status.st_ino;
    modified_ = status.st_mtim;
    changed_ = status.st_ctim;
    answers_ = false;
    entries_.clear();

    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened {};
    // The folder opened must be the one whose times were taken, and a stat
    // of its names must be allowed to succeed.
    const bool usable = ::fstat(fd, &opened) == 0 && opened.st_dev == device_ && opened.st_ino == inode_
        && sameTime(opened.st_mtim, modified_) && sameTime(opened.st_ctim, changed_) && matchesExactly(fd)
        && ::faccessat(fd, ".", X_OK, 0) == 0;
    if (!usable) {
        ::close(fd);
        return;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    errno = 0;
    bool complete = true;
    while (const dirent* entry = ::readdir(dir))
        entries_.insert(QByteArray(entry->d_name), entry->d_type);
    if (errno != 0)
        complete = false;
    struct stat after {};
    // A change while the listing was read shows in the times.
    complete = complete && ::fstat(::dirfd(dir), &after) == 0 && sameTime(after.st_mtim, modified_)
        && sameTime(after.st_ctim, changed_);
    ::closedir(dir);
    answers_ = complete;
    if (!complete)
        entries_.clear();
}

FolderEntryListing::Answer FolderEntryListing::hasType(const QByteArray& name, mode_t type) const
{
    const auto it = entries_.constFind(name);
    if (it == entries_.constEnd())
        return No;
    const unsigned char entryType = it.value();
    if (entryType == DT_UNKNOWN || entryType == DT_LNK)
        return AskTheFileSystem;
    const unsigned char wanted = type == S_IFDIR ? DT_DIR : type == S_IFREG ? DT_REG : DT_UNKNOWN;
    if (wanted == DT_UNKNOWN)
        return AskTheFileSystem;
    return entryType == wanted ? Yes : No;
}

/*
 * Judges by path, file system and owner whether files may be deleted, and words the objection for
 * the user. The folders passed to refusal() are judged first, then each file's own folder and
 * owner, and the first objection ends the search. An empty string means no objection throughout,
 * so the helpers can simply pass reasons upwards. Nothing is deleted or locked here: an answer
 * holds for the moment of the call.
 */
#include "SourceDeletionCheck.h"

#include "VolumePaths.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// The folders of the system itself. Removable volumes the desktop mounts
// below /run ("/run/media/alice/CARD") are the user's.
const char* const kSystemFolders[] = {"/proc", "/sys",  "/dev",   "/run",   "/etc",  "/boot",   "/efi",
                                      "/usr",  "/bin",  "/sbin",  "/lib",   "/lib32", "/lib64", "/libx32",
                                      "/var",  "/srv",  "/opt",   "/snap",  "/lost+found"};

// File systems that only the kernel fills: whatever a photo-like name on
// them stands for, it is no photograph.
bool onKernelFileSystem(const QString& path)
{
    struct statfs info;
    // A path that cannot be queried counts as ordinary, which leaves the decision to the path and
    // owner checks.
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // The cast matters where f_type is a signed 32-bit field: 0xcafe4a11 and 0xde5e81e4 have the
    // top bit set and would otherwise compare as negative numbers.
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x9fa0UL:     // proc
    case 0x62656572UL: // sysfs
    case 0x1cd1UL:     // devpts
    case 0x27e0ebUL:   // cgroup
    case 0x63677270UL: // cgroup2
    case 0x64626720UL: // debugfs
    case 0x74726163UL: // tracefs
    case 0x73636673UL: // securityfs
    case 0xcafe4a11UL: // bpf
    case 0x6165676cUL: // pstore
    case 0xde5e81e4UL: // efivarfs
    case 0x62656570UL: // configfs
    case 0x42494e4dUL: // binfmt_misc
        return true;
    default:
        return false;
    }
}

bool isAtOrBelow(const QString& path, const QString& folder)
{
    // The added slash keeps "/usrdata" from counting as part of "/usr".
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

QString canonical(const QString& path)
{
    // Qt returns an empty canonical path when nothing exists there; the cleaned absolute path then
    // stands in, with its links unresolved.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : resolved;
}

QString userName(uid_t uid)
{
    // getpwuid() hands out storage that later calls may overwrite, so the name is copied at once.
    // A user id without an entry is shown as its number.
    if (const passwd* entry = ::getpwuid(uid))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(uid);
}

} // namespace

QString SourceDeletionCheck::systemFolderReason(const QString& path)
{
    const QString p = canonical(path);
    if (p == QLatin1String("/"))
        return tr("%1 holds the system's own folders: no files are deleted from it.").arg(p);
    // This must precede the folder list: "/run/media/alice/CARD" lies below "/run" and would be
    // refused there.
    if (VolumePaths::isVolumePath(p + QLatin1Char('/')))
        return QString();
    for (const char* folder : kSystemFolders) {
        const QString system = QString::fromLatin1(folder);
        if (isAtOrBelow(p, system))
            return tr("%1 is the system folder %2: no files are deleted from it.")
                .arg(QDir::toNativeSeparators(p), system);
    }
    // Catches kernel file systems mounted outside the listed folders, such as a second proc inside
    // a chroot.
    if (onKernelFileSystem(p))
        return tr("%1 belongs to the system: no files are deleted from it.").arg(QDir::toNativeSeparators(p));
    return QString();
}

bool SourceDeletionCheck::isSystemFolder(const QString& path)
{
    return !systemFolderReason(path).isEmpty();
}

QString SourceDeletionCheck::refusalForFile(const QFileInfo& file)
{
    return refusal(QStringList(), {file});
}

QString SourceDeletionCheck::refusal(const QStringList& folders, const QList<QFileInfo>& files)
{
    for (const QString& folder : folders) {
        const QString reason = systemFolderReason(folder);
        if (!reason.isEmpty())
            return reason;
    }
    // Folders are judged once, however many files they hold.
    QHash<QString, QString> folderReasons;
    const uid_t self = ::geteuid();
    for (const QFileInfo& file : files) {
        const QString path = file.absoluteFilePath();
        struct stat info;
        // lstat() does not follow links, so for a symbolic link the owner of the link itself
        // counts, not that of its target.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        const QString folder = file.absolutePath();
        auto known = folderReasons.constFind(folder);
        if (known == folderReasons.constEnd())
            known = folderReasons.insert(folder, systemFolderReason(folder));
        if (!known->isEmpty())
            return *known;
        if (info.st_uid != self)
            return tr("%1 belongs to another user (%2): only your own files are deleted.")
                .arg(QDir::toNativeSeparators(path), userName(info.st_uid));
    }
    return QString();
}

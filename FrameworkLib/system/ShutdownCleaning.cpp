/*
 * Deletes database and disk cache files, turns sidecar folders into backups and drops two groups
 * of native settings, each step behind its own option. forThisProduct() fills in the folders and
 * the sidecar names by version but switches nothing on; the caller adds the choices and hands the
 * result to runShutdownCleaning(), which takes the steps one after the other and does not stop
 * when a file cannot be removed.
 */
#include "ShutdownCleaning.h"

#include "OwnFolders.h"
#include "ProductFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The versions that get a sidecar folder name; one outside this range yields an empty name later
// and is skipped.
constexpr int kOldestVersion = 1;
constexpr int kNewestVersion = 7;

// A database goes with its journal companions: a log left behind would be
// played into the next database of that name.
const char* const kDatabaseCompanions[] = {"", "-wal", "-shm", "-journal"};

void removeMatching(const QString& folder, const QString& pattern, bool withCompanions)
{
    QDir dir(folder);
    // Looks at the folder itself, not below it. System adds dangling links to the list, and Hidden
    // adds dot files.
    const QStringList names = dir.entryList({pattern}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        if (!withCompanions) {
            dir.remove(name);
            continue;
        }
        // For "a.db" this removes "a.db", "a.db-wal", "a.db-shm" and "a.db-journal"; a companion
        // that does not exist merely makes remove() return false.
        for (const char* suffix : kDatabaseCompanions)
            dir.remove(name + QLatin1String(suffix));
    }
}

// Removes what the path names, without following it when it is a link.
bool removeEntry(const QString& path)
{
    const QFileInfo info(path);
    // isDir() follows links, so the link test has to come first: a linked folder would otherwise
    // have its target emptied.
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(path);
    return QDir(path).removeRecursively();
}

} // namespace

ShutdownCleaningOptions ShutdownCleaningOptions::forThisProduct()
{
    ShutdownCleaningOptions options;
    options.databaseFolder = defaultProductDataFolder() + QStringLiteral("db");
    // Where the disk cache is, whatever the User Folder.
    options.diskCacheFolder = applicationDataProductFolder() + QStringLiteral("cache");
    for (int version = kOldestVersion; version <= kNewestVersion; ++version)
        options.sidecarFolderNames.insert(version, companyFolderName(version) + QLatin1Char('/') +
                                                       productNameForVersion(version) + QLatin1Char('/'));
    return options;
}

void renameSidecarFolders(const QString& folder, const QString& sidecarFolderName)
{
    const QDir dir(folder);
    // Links to folders are left out: following one could leave the root or
    // run in a cycle.
    const QStringList children = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& child : children)
        renameSidecarFolders(dir.filePath(child), sidecarFolderName);

    // With "Co/App/" the closing slash would leave fileName() empty. Cut to "Co/App" below
    // "/photos", the parent is "/photos/Co" and the entry to rename is "App".
    QString relative = sidecarFolderName;
    while (relative.endsWith(QLatin1Char('/')))
        relative.chop(1);
    const QFileInfo targetInfo(dir.filePath(relative));
    // The folders on the way below `folder` are the program's own: a link
    // under one of their names is not entered.
    const int parent = OwnFolders::open(folder, targetInfo.absolutePath(), false);
    if (parent < 0)
        return;
    const auto closeParent = qScopeGuard([parent] { ::close(parent); });
    const QByteArray name = QFile::encodeName(targetInfo.fileName());
    struct stat status;
    // Not following links makes a link report itself as one, so only a real folder gets past this
    // line.
    if (::fstatat(parent, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode))
        return;
    // The old backup is touched only now that a folder to replace it is known to exist. If it
    // cannot be removed, the sidecar folder keeps its name, as a rename does not replace a filled
    // folder.
    const QString backup = targetInfo.absoluteFilePath() + QStringLiteral("_bak");
    const QFileInfo backupInfo(backup);
    if ((backupInfo.exists() || backupInfo.isSymLink()) && !removeEntry(backup))
        return;
    const QByteArray backupName = name + "_bak";
    ::renameat(parent, name.constData(), parent, backupName.constData());
}

QStringList runShutdownCleaning(const ShutdownCleaningOptions& options)
{
    QStringList cleaned;
    // QDir takes an empty path as the current directory, so without the second test the files
    // there would be deleted.
    if (options.deleteDatabase && !options.databaseFolder.isEmpty()) {
        removeMatching(options.databaseFolder, QStringLiteral("*.db"), true);
        cleaned << QStringLiteral("database");
    }
    if (options.deleteDiskCache && !options.diskCacheFolder.isEmpty()) {
        removeMatching(options.diskCacheFolder, QStringLiteral("*.dng"), false);
        cleaned << QStringLiteral("disk cache");
    }
    if (!options.sidecarRootFolders.isEmpty() && !options.sidecarVersions.isEmpty()) {
        for (const QString& root : options.sidecarRootFolders) {
            if (root.isEmpty())
                continue;
            // Each version walks the whole tree below the root again, since its folder name
            // differs.
            for (int version : options.sidecarVersions) {
                const QString name = options.sidecarFolderNames.value(version);
                if (!name.isEmpty())
                    renameSidecarFolders(root, name);
            }
        }
        cleaned << QStringLiteral("sidecars");
    }
    if (options.deleteBookmarks) {
        // Removing a group name takes the keys below it along; the temporary object writes the
        // change as it is destroyed.
        QSettings().remove(QStringLiteral("VolumeManager"));
        cleaned << QStringLiteral("bookmarks");
    }
    if (options.clearDebugSettings) {
        QSettings().remove(QStringLiteral("Debug"));
        cleaned << QStringLiteral("debug settings");
    }
    return cleaned;
}

/*
 * Checks for, removes and renames a catalog file together with the companions SQLite keeps beside
 * it. The helpers use lstat, unlink and rename directly because these act on a link itself. The
 * companions' names are the file's own path plus a suffix, and a backup keeps that pattern.
 */
#include "CatalogFileSet.h"

#include "BackupName.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace CatalogFileSet {

namespace {

const char* const kCompanions[] = { "-wal", "-shm", "-journal" };

// Entries as they are: a link is a link here, dangling or not, and is moved
// or removed itself, never what it names.
bool isThere(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

bool removeEntry(const QString& path)
{
    // An entry that was not there counts as removed.
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

bool renameEntry(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

bool exists(const QString& path)
{
    return isThere(path);
}

QStringList companions(const QString& path)
{
    QStringList paths;
    for (const char* companion : kCompanions)
        paths << path + QLatin1String(companion);
    return paths;
}

bool remove(const QString& path)
{
    bool ok = true;
    // The companions go first, so an interruption cannot leave a log behind without its file. A
    // failure does not stop the rest from being tried.
    for (const QString& other : companions(path)) {
        if (!removeEntry(other))
            ok = false;
    }
    if (!removeEntry(path))
        ok = false;
    return ok;
}

QString moveToBackup(const QString& path)
{
    const QString target = BackupName::beside(path);
    // The main file moves first: if that fails, the companions have not been touched and the set
    // stays whole.
    if (!renameEntry(path, target))
        return QString();
    // SQLite looks for a log under the database's name plus the suffix, so each companion takes
    // the backup's new name.
    for (const char* companion : kCompanions) {
        const QString other = path + QLatin1String(companion);
        if (isThere(other))
            renameEntry(other, target + QLatin1String(companion));
    }
    return target;
}

} // namespace CatalogFileSet

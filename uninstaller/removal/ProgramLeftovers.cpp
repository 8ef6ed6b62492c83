/*
 * Removes empty settings folders and the programs' configuration files from the inside out, and
 * returns the paths that went. Each removal is preceded by ownEntry and done with rmdir or unlink,
 * so a folder with content stays and a link is not followed. What cannot be removed is simply
 * missing from the returned list.
 */
#include "ProgramLeftovers.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder or a regular file of this user, itself and not a link.
bool ownEntry(const QString& path, bool folder)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || status.st_uid != ::geteuid())
        return false;
    return folder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode);
}

// Removes path and the folders below it that are empty once their own
// empty folders are gone, deepest first; true when path itself went.
bool removeEmptyTree(const QString& path, QStringList& removed)
{
    if (!ownEntry(path, true))
        return false;
    const QStringList folders =
        QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    // The results need no look: a subfolder that stays makes the rmdir of its parent fail. With a
    // file in A/B, both B and A stay, while an empty A/C still goes.
    for (const QString& name : folders)
        removeEmptyTree(path + QLatin1Char('/') + name, removed);
    if (::rmdir(QFile::encodeName(path).constData()) != 0)
        return false;
    removed.append(path);
    return true;
}

} // namespace

QStringList ProgramLeftovers::removeEmptySettingsFolders(const QString& dataHome)
{
    QStringList removed;
    if (dataHome.isEmpty())
        return removed;
    const QString company = dataHome + QStringLiteral("/Brackenfold");
    // The outer folder is tried only when the whole inner tree went.
    if (removeEmptyTree(company + QStringLiteral("/Amplon 3"), removed) && ownEntry(company, true)
        && ::rmdir(QFile::encodeName(company).constData()) == 0)
        removed.append(company);
    return removed;
}

QStringList ProgramLeftovers::removeConfiguration(const QString& configHome)
{
    QStringList removed;
    if (configHome.isEmpty())
        return removed;
    auto removeFile = [&removed](const QString& path) {
        if (ownEntry(path, false) && ::unlink(QFile::encodeName(path).constData()) == 0)
            removed.append(path);
    };
    const QString company = configHome + QStringLiteral("/Lumivane Software");
    if (ownEntry(company, true)) {
        for (const QString& name : QDir(company).entryList({QStringLiteral("*.conf")}, QDir::Files | QDir::Hidden))
            removeFile(company + QLatin1Char('/') + name);
        if (::rmdir(QFile::encodeName(company).constData()) == 0)
            removed.append(company);
    }
    // Lies directly in configHome, so it is tried even without the programs' own folder.
    removeFile(configHome + QStringLiteral("/QtProject.conf"));
    return removed;
}

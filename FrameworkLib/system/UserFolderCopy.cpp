/*
 * Copies one folder tree into another in two passes: a recursive walk lists the missing folders
 * and the source files, then the folders are made and the files copied one by one. Questions about
 * existing targets go to the caller's callback, whose answer may cover later files too. A failed
 * file is recorded and the run goes on; a folder that cannot be made, a cancel or a Stop ends it,
 * and files copied by then stay in place.
 */
#include "UserFolderCopy.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cstdio>

#include <sys/stat.h>

namespace {

const QSet<QString>& reservedFolderNames()
{
    static const QSet<QString> names{QStringLiteral("reports"), QStringLiteral("db"), QStringLiteral("cache")};
    return names;
}

} // namespace

// Only plans: it changes nothing on disk, adds to both lists without clearing them, and adds
// nothing for a source that does not exist.
void collectUserFolderContents(const QString& source, const QString& destination, QStringList& folders,
                               QList<QFileInfo>& files)
{
    const QDir dir(source);
    if (!dir.exists())
        return;
    if (!QFileInfo::exists(destination))
        folders << destination;
    files += dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    // Links to folders are not followed: one back to the source would never end.
    const QFileInfoList subfolders =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& sub : subfolders) {
        if (reservedFolderNames().contains(sub.fileName().toLower()))
            continue;
        collectUserFolderContents(sub.filePath(), destination + QLatin1Char('/') + sub.fileName(), folders, files);
    }
}

UserFolderCopy::UserFolderCopy(const QString& oldProduct, const QString& newProduct)
    : oldProduct_(QDir::cleanPath(oldProduct)), newProduct_(QDir::cleanPath(newProduct))
{
}

// stat follows links, so a link and what it leads to count as the same. A path that cannot be
// looked up, such as a target not there yet, gives false.
bool UserFolderCopy::sameFile(const QString& a, const QString& b)
{
    struct stat first;
    struct stat second;
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 || ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

UserFolderCopy::Result UserFolderCopy::run(const Ask& ask, const std::function<bool()>& cancelled,
                                           const Progress& progress) const
{
    Result result;
    if (sameFile(oldProduct_, newProduct_)) {
        result.sameFolder = true;
        return result;
    }
    QStringList folders;
    QList<QFileInfo> files;
    collectUserFolderContents(oldProduct_, newProduct_, folders, files);
    for (const QString& folder : qAsConst(folders)) {
        if (!QDir().mkpath(folder))
            result.foldersFailed = true;
    }
    // Every folder has been tried by now, and no file is copied into an incomplete tree.
    if (result.foldersFailed)
        return result;

    const QDir oldDir(oldProduct_);
    bool askEveryFile = true;
    for (int i = 0; i < files.size(); ++i) {
        // Counts the files already dealt with: three files report 0, 1 and 2 here.
        if (progress)
            progress(i, files.size());
        if (cancelled && cancelled()) {
            result.stopped = true;
            break;
        }
        const QFileInfo& source = files.at(i);
        // Relative to the old product folder: only the leading part changes.
        const QString relative = oldDir.relativeFilePath(source.absoluteFilePath());
        // With /a as the old folder and /b as the new one, /a/sets/x.dat has the relative path
        // sets/x.dat and the target /b/sets/x.dat.
        const QString target = newProduct_ + QLatin1Char('/') + relative;
        const bool favourites = source.fileName().compare(QLatin1String("fav.dat"), Qt::CaseInsensitive) == 0;
        const bool manifest = source.fileName().compare(QLatin1String("manifest.xml"), Qt::CaseInsensitive) == 0;
        if (QFileInfo::exists(target)) {
            if (sameFile(source.absoluteFilePath(), target)) {
                ++result.skipped;
                continue;
            }
            if ((favourites || askEveryFile) && !manifest) {
                // Without a callback, the first target that needs a question ends the run as a
                // Stop would.
                const Answer answer = ask ? ask(source.fileName(), favourites) : Stop;
                if (answer == Stop) {
                    result.stopped = true;
                    break;
                }
                if (answer == Skip) {
                    ++result.skipped;
                    continue;
                }
                if (answer == ReplaceAll)
                    askEveryFile = false;
            }
        }
        const QString temporary = target + QStringLiteral(".copying");
        // QFile::copy refuses to overwrite, so a leftover of an interrupted run would make this
        // copy fail.
        QFile::remove(temporary);
        const bool copied = QFile::copy(source.absoluteFilePath(), temporary)
                            && std::rename(QFile::encodeName(temporary).constData(),
                                           QFile::encodeName(target).constData())
                                   == 0;
        if (copied) {
            ++result.copied;
        } else {
            QFile::remove(temporary);
            result.failed << relative;
        }
    }
    if (progress)
        progress(files.size(), files.size());
    return result;
}

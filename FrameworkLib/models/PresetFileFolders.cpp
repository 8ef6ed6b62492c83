/*
 * Finds and fills the folders of files that presets refer to by plain name. Names pass through
 * plainFileName() before holds() joins them to a folder, so a stored name cannot lead elsewhere.
 */
#include "PresetFileFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PresetFileFolders {

QString userFolderIn(const QString &base, const QString &name)
{
    if (base.isEmpty())
        return QString();
    const QString folder = QDir(base).filePath(name);
    QDir().mkpath(folder);
    return folder;
}

QString factoryFolderIn(const QString &base, const QString &name)
{
    return base.isEmpty() ? QString() : QDir(base).filePath(name);
}

QString plainFileName(const QString &fileName)
{
    // Both separators are refused on every platform, since a preset may come from another system.
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")
        || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) || fileName.contains(QChar(0)))
        return QString();
    return fileName;
}

bool holds(const QString &folder, const QString &fileName)
{
    const QString name = plainFileName(fileName);
    return !folder.isEmpty() && !name.isEmpty() && QFileInfo(QDir(folder).filePath(name)).isFile();
}

void copyFilesKeepingBackups(const QString &from, const QString &to)
{
    if (to.isEmpty())
        return;
    // Hidden files are copied too, links are left out.
    const QFileInfoList files = QDir(from).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        const QString target = QDir(to).filePath(file.fileName());
        if (QFile::exists(target)) {
            // Neither QFile::rename() nor QFile::copy() replaces an existing file, so the old
            // backup goes first and the rename then frees the target name.
            QFile::remove(target + QStringLiteral(".bak"));
            QFile::rename(target, target + QStringLiteral(".bak"));
        }
        QFile::copy(file.absoluteFilePath(), target);
    }
}

} // namespace PresetFileFolders

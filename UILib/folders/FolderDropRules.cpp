#include "FolderDropRules.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

bool FolderDropRules::allows(FolderDragPayload::Kind kind, const Target& target, bool hasPaths)
{
    if (target.isOnReadOnlyVolume)
        return false;
    switch (kind) {
    case FolderDragPayload::SelectedImages:
    case FolderDragPayload::SpecifiedImages:
        return target.kind == 2 || target.kind == 3 || target.kind == 4;
    case FolderDragPayload::SelectedFolders:
        return !target.isDragged && (target.kind == 1 || target.kind == 2 || target.kind == 3);
    case FolderDragPayload::SelectedCollections:
        return !target.isDragged && target.kind == 4 && !target.isParentOfDragged && !target.isBelowDragged;
    case FolderDragPayload::Foreign:
        return hasPaths && (target.kind == 2 || target.kind == 3);
    }
    return false;
}

bool FolderDropRules::isInside(const QString& path, const QStringList& folders)
{
    const QString clean = QDir::cleanPath(path);
    for (const QString& folder : folders) {
        const QString root = QDir::cleanPath(folder);
        if (root == QLatin1String("/") || clean.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool FolderDropRules::isRemovableMediaPath(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    return clean.startsWith(QLatin1String("/media/")) || clean.startsWith(QLatin1String("/run/media/"));
}

Qt::DropAction FolderDropRules::foreignFileAction(Qt::DropAction proposed, const QStringList& files,
                                                  const QStringList& rootFolders)
{
    if (proposed != Qt::MoveAction || files.isEmpty())
        return Qt::CopyAction;
    // Asked once per folder: a drop may hold thousands of files of a few.
    QSet<QString> checked;
    for (const QString& file : files) {
        if (!isInside(file, rootFolders) || isRemovableMediaPath(file))
            return Qt::CopyAction;
        const QString folder = QFileInfo(file).absolutePath();
        if (checked.contains(folder))
            continue;
        checked.insert(folder);
        if (!QFileInfo(folder).isWritable() || QStorageInfo(folder).isReadOnly())
            return Qt::CopyAction;
    }
    return Qt::MoveAction;
}

QStringList FolderDropRules::importableFiles(const QStringList& paths, const QStringList& extensions)
{
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isSymLink() || !info.isFile())
            continue;
        if (extensions.contains(info.suffix().toLower()))
            files << info.absoluteFilePath();
    }
    return files;
}

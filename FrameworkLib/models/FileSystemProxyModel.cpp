/*
 * Filters and orders a file system model for a folder tree, sorting once at construction so that
 * later rows are placed by lessThan as well.
 */
#include "FileSystemProxyModel.h"

#include <QFileInfo>
#include <QFileSystemModel>

FileSystemProxyModel::FileSystemProxyModel(QFileSystemModel* source)
    : QSortFilterProxyModel(source)
    , source_(source)
{
    setSourceModel(source);
    sort(0, Qt::AscendingOrder);
}

bool FileSystemProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QFileInfo info = source_->fileInfo(source_->index(sourceRow, 0, sourceParent));
    // Qt reports bundles on Apple systems, where an application is really a folder.
    if (info.isBundle())
        return false;
    // The canonical path has links resolved, so a hidden link to the volumes folder is kept too.
    if (info.isHidden() && info.canonicalFilePath() != volumesPath_)
        return false;
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

bool FileSystemProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QString a = source_->filePath(left);
    const QString b = source_->filePath(right);
    if (a == volumesPath_)
        return true;
    if (b == volumesPath_)
        return false;
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

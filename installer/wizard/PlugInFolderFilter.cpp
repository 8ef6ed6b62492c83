#include "PlugInFolderFilter.h"

#include <QFileInfo>
#include <QFileSystemModel>

bool PlugInFolderFilter::shows(const QString& path)
{
    return QFileInfo(path).isDir() && !QFileInfo::exists(path + QStringLiteral("/Contents"))
           && !QFileInfo(path + QStringLiteral("/Contents")).isSymLink();
}

bool PlugInFolderFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return shows(sourceModel()->data(index, QFileSystemModel::FilePathRole).toString());
}

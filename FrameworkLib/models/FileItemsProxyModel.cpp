/*
 * Presents the source model, which is also its parent, in sorted order and filters out copied
 * files on request.
 */
#include "FileItemsProxyModel.h"

#include "FileItemsModel.h"

FileItemsProxyModel::FileItemsProxyModel(FileItemsModel* source)
    : QSortFilterProxyModel(source)
    , m_source(source)
{
    setSourceModel(source);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    // Without this call the proxy would keep the order of the source.
    sort(0, Qt::AscendingOrder);
}

void FileItemsProxyModel::setOnlyNew(bool onlyNew)
{
    if (onlyNew == m_onlyNew)
        return;
    m_onlyNew = onlyNew;
    invalidateFilter();
    emit onlyNewChanged(onlyNew);
}

bool FileItemsProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_onlyNew) {
        const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
        // Folder rows are created with this flag false, so they stay visible even when all their
        // files are hidden.
        if (index.data(FileItemsModel::AlreadyCopiedRole).toBool())
            return false;
    }
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

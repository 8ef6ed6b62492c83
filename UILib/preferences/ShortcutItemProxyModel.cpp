/*
 * Sorts a source tree by the names in column 0 and filters it on them, ignoring case; the key
 * texts in column 1 are not searched. A row stays if it, an ancestor or a descendant matches.
 */
#include "ShortcutItemProxyModel.h"

ShortcutItemProxyModel::ShortcutItemProxyModel(QAbstractItemModel* source)
    : QSortFilterProxyModel(source), source_(source)
{
    setSourceModel(source);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    sort(0, Qt::AscendingOrder);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
}

void ShortcutItemProxyModel::setFilter(const QString& filter)
{
    if (filter == filter_)
        return;
    filter_ = filter;
    setFilterFixedString(filter);
}

bool ShortcutItemProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent))
        return true;
    for (QModelIndex ancestor = sourceParent; ancestor.isValid(); ancestor = ancestor.parent()) {
        if (QSortFilterProxyModel::filterAcceptsRow(ancestor.row(), ancestor.parent()))
            return true;
    }
    const QModelIndex row = source_->index(sourceRow, 0, sourceParent);
    const int children = source_->rowCount(row);
    // The recursion goes down through all levels, so a category stays even when the match lies
    // several levels below it.
    for (int child = 0; child < children; ++child) {
        if (filterAcceptsRow(child, row))
            return true;
    }
    return false;
}

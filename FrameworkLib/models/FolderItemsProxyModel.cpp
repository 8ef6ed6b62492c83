/*
 * Filters and orders the folder tree for display without changing the source model. A row is
 * accepted for its own match, for one above it or for one below it, and the base class supplies
 * the test of a single row. The order comes from the source rows, so the sorted position is not
 * worked out again here.
 */
#include "FolderItemsProxyModel.h"

#include "FolderItemsModel.h"

FolderItemsProxyModel::FolderItemsProxyModel(FolderItemsModel* source)
    : QSortFilterProxyModel(source)
    , source_(source)
{
    setSourceModel(source);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    // Without an active sort column the proxy would not call lessThan(), and the quick collection
    // would not come first.
    sort(0, Qt::AscendingOrder);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Which collection is the quick one is not part of what the proxy watches, so the order has to
    // be rebuilt explicitly.
    connect(source, &FolderItemsModel::quickCollectionChanged, this, [this] { invalidate(); });
}

void FolderItemsProxyModel::setFilterText(const QString& text)
{
    if (text == filterText_)
        return;
    filterText_ = text;
    setFilterFixedString(text);
}

bool FolderItemsProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent))
        return true;
    // Below a match everything stays.
    for (QModelIndex ancestor = sourceParent; ancestor.isValid(); ancestor = ancestor.parent()) {
        if (QSortFilterProxyModel::filterAcceptsRow(ancestor.row(), ancestor.parent()))
            return true;
    }
    // The way to a match stays.
    return acceptsBelow(source_->index(sourceRow, 0, sourceParent));
}

// Searches the whole branch depth first and stops at the first match.
bool FolderItemsProxyModel::acceptsBelow(const QModelIndex& sourceIndex) const
{
    const int rows = source_->rowCount(sourceIndex);
    for (int row = 0; row < rows; ++row) {
        if (QSortFilterProxyModel::filterAcceptsRow(row, sourceIndex) || acceptsBelow(source_->index(row, 0, sourceIndex)))
            return true;
    }
    return false;
}

bool FolderItemsProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const auto isCollection = [](const QModelIndex& i) {
        const int kind = i.data(FolderItemsModel::FolderNodeKindRole).toInt();
        return kind == Collection || kind == SmartCollection;
    };
    // Volumes and folders skip this test and compare by source row alone.
    if (isCollection(left) && isCollection(right)) {
        const FolderTreeNode* l = source_->nodeForIndex(left);
        const FolderTreeNode* r = source_->nodeForIndex(right);
        if (l && source_->isQuickCollection(l->virtualPath()))
            return true;
        if (r && source_->isQuickCollection(r->virtualPath()))
            return false;
    }
    return left.row() < right.row();
}

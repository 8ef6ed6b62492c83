#pragma once

#include <QSortFilterProxyModel>
#include <QString>

class FolderItemsModel;

// The folder tree as the folder panel shows it: filtered by the text of the
// panel's search field, keeping the way to every match and everything below
// a match, in the tree's own order except that the quick collection comes
// first among its sibling collections. Main thread only.
class FolderItemsProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    // The source is also the parent.
    explicit FolderItemsProxyModel(FolderItemsModel* source);

    void setFilterText(const QString& text);
    QString filterText() const { return filterText_; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool acceptsBelow(const QModelIndex& sourceIndex) const;

    FolderItemsModel* source_;
    QString filterText_;
};

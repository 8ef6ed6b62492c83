#pragma once

#include <QSortFilterProxyModel>

// The shortcut tree sorted by name and narrowed by a search text: a match
// keeps its categories, a matching category keeps everything below it.
class ShortcutItemProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ShortcutItemProxyModel(QAbstractItemModel* source);

    QString filter() const { return filter_; }
    QAbstractItemModel* sourceItemModel() const { return source_; }

public slots:
    void setFilter(const QString& filter);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QAbstractItemModel* source_;
    QString filter_;
};

#pragma once

#include <QHash>
#include <QSortFilterProxyModel>

class KeywordSetModel;

// The keyword tree sorted ("Recent", then "All", then the sets by name, and
// keywords by name inside each branch) and filtered by a text: a match is
// shown with the ancestors that lead to it and its whole subtree.
class KeywordSetProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit KeywordSetProxyModel(KeywordSetModel* source);

    void setFilter(const QString& filter);
    QString filter() const { return m_filter; }
    QStringList sortedSetNames() const;
    QModelIndex allIndex() const;
    QModelIndex recentIndex() const;
    QModelIndex setIndex(const QString& name) const;

signals:
    void filterChanged(QString filter);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool matchesSelf(int sourceRow, const QModelIndex& sourceParent) const;
    bool subtreeMatches(int sourceRow, const QModelIndex& sourceParent) const;

    KeywordSetModel* m_source;
    QString m_filter;
    // Whether a node or one of its descendants matches the current filter;
    // each subtree is tested once per filter text and source change.
    mutable QHash<const void*, bool> m_subtreeMatches;
};

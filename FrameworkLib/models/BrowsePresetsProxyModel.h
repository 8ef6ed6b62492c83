#pragma once

#include <QSortFilterProxyModel>

#include <functional>

class BrowsePresetsModel;

// Sorts the browser's rows by name (then uuid text) and narrows them with a
// search text, which keeps a matching preset's category and a matching
// category's presets, and with a row predicate that hides rows outright.
class BrowsePresetsProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using Predicate = std::function<bool(BrowsePresetsModel *, const QModelIndex &)>;

    explicit BrowsePresetsProxyModel(BrowsePresetsModel *source);

    BrowsePresetsModel *presetsModel() const { return m_source; }
    const QString &filterText() const { return m_filterText; }
    void setFilterText(const QString &text);
    void setFilterPredicate(const Predicate &predicate);
    void clearFilterPredicate();
    // The first preset row (under the top-level rows, in order) whose id is
    // the uuid text; invalid when none is shown.
    QModelIndex indexForUuid(const QString &uuid) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool acceptedBySearch(const QModelIndex &sourceIndex) const;
    bool acceptedWithChildren(int sourceRow, const QModelIndex &sourceParent) const;

    BrowsePresetsModel *m_source;
    QString m_filterText;
    Predicate m_predicate;
};

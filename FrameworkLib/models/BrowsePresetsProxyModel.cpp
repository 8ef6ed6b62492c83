/*
 * Filters and sorts the preset tree for display. A row must pass the predicate, if one is set, and
 * must then match the search text itself, lie under a matching ancestor or contain an accepted
 * descendant. Changing the text or the predicate makes Qt ask filterAcceptsRow() again for the
 * rows.
 */
#include "BrowsePresetsProxyModel.h"

#include "BrowsePresetsModel.h"

BrowsePresetsProxyModel::BrowsePresetsProxyModel(BrowsePresetsModel *source)
    : QSortFilterProxyModel(source), m_source(source)
{
    setSourceModel(source);
    // QSortFilterProxyModel leaves rows in source order until sort() is called; from then on
    // lessThan() decides.
    sort(0, Qt::AscendingOrder);
    setFilterRole(BrowsePresetsModel::SearchTextRole);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
}

void BrowsePresetsProxyModel::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    // A fixed string is matched literally, so characters such as * or . have no special meaning.
    setFilterFixedString(text);
}

void BrowsePresetsProxyModel::setFilterPredicate(const Predicate &predicate)
{
    m_predicate = predicate;
    // Qt cannot tell that a predicate has changed, so the filter has to be invalidated by hand.
    invalidateFilter();
}

void BrowsePresetsProxyModel::clearFilterPredicate()
{
    m_predicate = nullptr;
    invalidateFilter();
}

bool BrowsePresetsProxyModel::acceptedBySearch(const QModelIndex &sourceIndex) const
{
    // Calls the base class directly to test this row's own text; the override would also look at
    // ancestors and children.
    return QSortFilterProxyModel::filterAcceptsRow(sourceIndex.row(), sourceIndex.parent());
}

bool BrowsePresetsProxyModel::acceptedWithChildren(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = m_source->index(sourceRow, 0, sourceParent);
    // Checked before the children, so a preset the predicate hides cannot keep its category
    // visible.
    if (m_predicate && !m_predicate(m_source, index))
        return false;
    if (QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent))
        return true;
    for (int row = 0; row < m_source->rowCount(index); ++row) {
        if (acceptedWithChildren(row, index))
            return true;
    }
    return false;
}

bool BrowsePresetsProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = m_source->index(sourceRow, 0, sourceParent);
    // Needed here as well, because a matching ancestor returns before acceptedWithChildren() gets
    // to ask the predicate.
    if (m_predicate && !m_predicate(m_source, index))
        return false;
    for (QModelIndex ancestor = sourceParent; ancestor.isValid(); ancestor = ancestor.parent()) {
        if (acceptedBySearch(ancestor))
            return true;
    }
    return acceptedWithChildren(sourceRow, sourceParent);
}

bool BrowsePresetsProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int byName = left.data(BrowsePresetsModel::NameRole)
                           .toString()
                           .compare(right.data(BrowsePresetsModel::NameRole).toString(), Qt::CaseInsensitive);
    if (byName != 0)
        return byName < 0;
    return left.data(BrowsePresetsModel::IdRole)
               .toString()
               .compare(right.data(BrowsePresetsModel::IdRole).toString(), Qt::CaseInsensitive)
           < 0;
}

QModelIndex BrowsePresetsProxyModel::indexForUuid(const QString &uuid) const
{
    // Walks the proxy's own rows, so filtered presets are not found. The uuid text must equal the
    // row's id exactly, including case.
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex category = index(row, 0);
        for (int child = 0; child < rowCount(category); ++child) {
            const QModelIndex preset = index(child, 0, category);
            if (preset.data(BrowsePresetsModel::IdRole).toString() == uuid)
                return preset;
        }
    }
    return QModelIndex();
}

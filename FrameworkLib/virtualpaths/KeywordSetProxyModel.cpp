/*
 * Presents the source keyword tree sorted and narrowed by a filter text. A row passes when its own
 * text matches, when a set or keyword above it matches, or when something below it matches. The
 * answers for whole subtrees are remembered per node in a hash, which is emptied when the filter
 * text or the source changes. The index lookups ask the source model and map the result into the
 * proxy, so a row that is filtered out comes back as an invalid index.
 */
#include "KeywordSetProxyModel.h"

#include "KeywordSetModel.h"
#include "KeywordSetNode.h"

#include <algorithm>

// The source is also the QObject parent, so the proxy is deleted together with it and m_source
// needs no separate ownership.
KeywordSetProxyModel::KeywordSetProxyModel(KeywordSetModel* source)
    : QSortFilterProxyModel(source)
    , m_source(source)
{
    setSourceModel(source);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
    // One call is enough: QSortFilterProxyModel sorts dynamically by default, so rows arriving
    // later are put in their place.
    sort(0, Qt::AscendingOrder);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    // A row shown for a matching descendant must also appear when that
    // descendant arrives later, so the proxy re-tests the ancestors.
    setRecursiveFilteringEnabled(true);
    const auto forget = [this] { m_subtreeMatches.clear(); };
    // Connected before the proxy's own handling runs again on the next change.
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
    connect(source, &QAbstractItemModel::rowsInserted, this, forget);
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(source, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(source, &QAbstractItemModel::dataChanged, this, forget);
    connect(source, &QAbstractItemModel::modelReset, this, forget);
}

void KeywordSetProxyModel::setFilter(const QString& filter)
{
    // Qt treats a null and an empty string as equal, so the null state is compared too; going from
    // one to the other still emits filterChanged.
    if (filter == m_filter && filter.isNull() == m_filter.isNull())
        return;
    m_filter = filter;
    // Must come before setFilterFixedString, which runs filterAcceptsRow at once and would
    // otherwise read answers for the old text.
    m_subtreeMatches.clear();
    setFilterFixedString(m_filter);
    emit filterChanged(m_filter);
}

QStringList KeywordSetProxyModel::sortedSetNames() const
{
    // Taken from the source, not from the proxy rows, so the current filter hides no name here.
    QStringList names = m_source->setNames();
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    return names;
}

QModelIndex KeywordSetProxyModel::allIndex() const
{
    return mapFromSource(m_source->allIndex());
}

QModelIndex KeywordSetProxyModel::recentIndex() const
{
    return mapFromSource(m_source->recentIndex());
}

QModelIndex KeywordSetProxyModel::setIndex(const QString& name) const
{
    return mapFromSource(m_source->setIndex(name));
}

bool KeywordSetProxyModel::matchesSelf(int sourceRow, const QModelIndex& sourceParent) const
{
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

bool KeywordSetProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (matchesSelf(sourceRow, sourceParent))
        return true;
    // A matching set or keyword above shows its whole subtree.
    for (QModelIndex ancestor = sourceParent; ancestor.isValid(); ancestor = ancestor.parent()) {
        // Ancestors of other kinds are skipped: a filter that happens to match the label of the
        // "All" node does not bring in everything below it.
        const int kind = ancestor.data(KeywordSetNode::KindRole).toInt();
        if ((kind == KeywordSetNode::SetKind || kind == KeywordSetNode::KeywordKind)
            && matchesSelf(ancestor.row(), ancestor.parent()))
            return true;
    }
    const QModelIndex self = m_source->index(sourceRow, 0, sourceParent);
    const int children = m_source->rowCount(self);
    for (int row = 0; row < children; ++row) {
        if (subtreeMatches(row, self))
            return true;
    }
    return false;
}

bool KeywordSetProxyModel::subtreeMatches(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex self = m_source->index(sourceRow, 0, sourceParent);
    const auto cached = m_subtreeMatches.constFind(self.internalPointer());
    if (cached != m_subtreeMatches.constEnd())
        return cached.value();
    bool matches = matchesSelf(sourceRow, sourceParent);
    const int children = m_source->rowCount(self);
    // Stops at the first hit, so a stored false means the whole subtree was walked.
    for (int row = 0; !matches && row < children; ++row)
        matches = subtreeMatches(row, self);
    m_subtreeMatches.insert(self.internalPointer(), matches);
    return matches;
}

bool KeywordSetProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // The kind decides before the text. These answers assume the ascending order set in the
    // constructor; a descending sort would move the special nodes to the end.
    const int leftKind = left.data(KeywordSetNode::KindRole).toInt();
    const int rightKind = right.data(KeywordSetNode::KindRole).toInt();
    if (leftKind == KeywordSetNode::RecentKind)
        return true;
    if (rightKind == KeywordSetNode::RecentKind)
        return false;
    if (leftKind == KeywordSetNode::AllKind)
        return true;
    if (rightKind == KeywordSetNode::AllKind)
        return false;
    return QSortFilterProxyModel::lessThan(left, right);
}

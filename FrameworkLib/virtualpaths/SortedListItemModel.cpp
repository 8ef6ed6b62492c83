/*
 * Keeps display strings and their identifiers in two parallel lists and offers them as a flat
 * model, in an order fixed at construction. Adding goes through placeFor, a binary search that
 * yields the row and tells whether the exact string is there, and then insertRow. Removing looks
 * the row up by string or identifier and ends in removeRowAt. One row number indexes both lists,
 * so they must change together, between the begin and end calls that keep attached views in step.
 */
#include "SortedListItemModel.h"

#include <algorithm>

// The comparison must stay the same for the model's lifetime, because placeFor's binary search
// relies on the rows being sorted by it.
SortedListItemModel::SortedListItemModel(bool localeAware, QObject* parent)
    : QAbstractItemModel(parent)
{
    if (localeAware)
        m_lessThan = [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; };
    else
        m_lessThan = [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; };
}

SortedListItemModel::~SortedListItemModel() = default;

QModelIndex SortedListItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= m_list.size())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex SortedListItemModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int SortedListItemModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows have no children; answering the list size here would make
    // views see an endless tree.
    return parent.isValid() ? 0 : m_list.size();
}

int SortedListItemModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant SortedListItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_list.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return m_list.at(index.row());
    case IdentifierRole:
        return m_identifiers.at(index.row());
    default:
        return QVariant();
    }
}

int SortedListItemModel::indexOfItem(const QString& item) const
{
    return m_list.indexOf(item);
}

int SortedListItemModel::indexOfIdentifier(const QString& identifier) const
{
    return m_identifiers.indexOf(identifier);
}

void SortedListItemModel::setList(QStringList list)
{
    beginResetModel();
    std::sort(list.begin(), list.end(), m_lessThan);
    m_list = list;
    // Identifiers given earlier through addItem are replaced along with the strings.
    m_identifiers = list;
    endResetModel();
}

int SortedListItemModel::placeFor(const QString& item, int from, bool* present) const
{
    const auto begin = m_list.cbegin() + from;
    // With case-insensitive order and rows "apple", "Apple", "pear", the item "Apple" lands on row
    // 0 and is found at row 1. "APPLE" orders equal to both but is identical to neither, so row 0
    // comes back with present false and it goes in ahead of them.
    const auto place = std::lower_bound(begin, m_list.cend(), item, m_lessThan);
    *present = false;
    // Strings that order equal (letter case) may differ; look through the run.
    for (auto it = place; it != m_list.cend() && !m_lessThan(item, *it); ++it) {
        if (*it == item) {
            *present = true;
            return int(it - m_list.cbegin());
        }
    }
    return int(place - m_list.cbegin());
}

void SortedListItemModel::insertRow(int row, const QString& item, const QString& identifier)
{
    beginInsertRows(QModelIndex(), row, row);
    m_list.insert(row, item);
    m_identifiers.insert(row, identifier.isEmpty() ? item : identifier);
    endInsertRows();
}

void SortedListItemModel::addItem(QString item, QString identifier)
{
    bool present = false;
    // When the string is already listed, its row keeps the old identifier and the new one is
    // dropped.
    const int row = placeFor(item, 0, &present);
    if (!present)
        insertRow(row, item, identifier);
}

void SortedListItemModel::addItem(QString item)
{
    addItem(item, QString());
}

void SortedListItemModel::addItems(QSet<QString> items)
{
    QStringList added = items.values();
    std::sort(added.begin(), added.end(), m_lessThan);
    int from = 0;
    for (const QString& item : qAsConst(added)) {
        bool present = false;
        const int row = placeFor(item, from, &present);
        if (!present)
            insertRow(row, item, item);
        from = row + 1;
    }
}

void SortedListItemModel::removeRowAt(int row)
{
    // The lookups give -1 for an unknown string or identifier, which makes such a removal a no-op.
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_list.removeAt(row);
    m_identifiers.removeAt(row);
    endRemoveRows();
}

void SortedListItemModel::removeItem(QString item)
{
    removeRowAt(m_list.indexOf(item));
}

void SortedListItemModel::removeItemByIdentifier(QString identifier)
{
    // Identifiers follow the order of their rows and are not sorted themselves, hence the linear
    // search; if two rows share one, the first goes.
    removeRowAt(m_identifiers.indexOf(identifier));
}

void SortedListItemModel::clear()
{
    // With no rows the range below would be 0 to -1, which beginRemoveRows does not accept.
    if (m_list.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_list.size() - 1);
    m_list.clear();
    m_identifiers.clear();
    endRemoveRows();
}

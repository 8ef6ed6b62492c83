/*
 * Serves a list of spot fixes to views and announces each change to them, through row insertion
 * and removal, dataChanged or a full reset. Reads of every role end in spotFixData.
 */
#include "SpotFixModel.h"

SpotFixModel::SpotFixModel()
    : QAbstractListModel(nullptr)
{
}

int SpotFixModel::rowCount(const QModelIndex &) const
{
    return m_spotFixes.size();
}

QVariant SpotFixModel::data(const QModelIndex &index, int) const
{
    return spotFixData(index);
}

bool SpotFixModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int row = index.row();
    if (row < 0 || row >= m_spotFixes.size())
        return false;
    // Anything else would silently put an empty spot fix in place of the row.
    if (!value.canConvert<SpotFixInfo>())
        return false;
    m_spotFixes[row] = value.value<SpotFixInfo>();
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags SpotFixModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

QVariant SpotFixModel::spotFixData(const QModelIndex &index) const
{
    // An index can outlive its row after a removal, so being valid is not enough.
    if (!index.isValid() || index.row() >= m_spotFixes.size())
        return QVariant();
    return QVariant::fromValue(m_spotFixes.at(index.row()));
}

bool SpotFixModel::appendOne(SpotFixInfo sf)
{
    // The size before appending is the row the new entry will get, which beginInsertRows must be
    // told in advance.
    const int row = m_spotFixes.size();
    beginInsertRows(QModelIndex(), row, row);
    m_spotFixes.append(sf);
    endInsertRows();
    return true;
}

bool SpotFixModel::removeSpotFix(const QUuid &id)
{
    // Iterates over a copy, since removing from the list shifts the rows behind.
    const SpotFixInfoList entries = m_spotFixes;
    int removed = 0;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).id() != id)
            continue;
        // Each earlier removal moved this entry up by one. With ids A, B, A and A to remove, i = 0
        // removes row 0, then i = 2 removes row 2 - 1 = 1.
        const int row = i - removed;
        beginRemoveRows(QModelIndex(), row, row);
        m_spotFixes.removeAt(row);
        endRemoveRows();
        ++removed;
    }
    return removed > 0;
}

void SpotFixModel::setSpotFixes(const SpotFixInfoList &list, bool forceReset)
{
    // A reset makes views drop their selection and current item, so an equal list normally causes
    // none.
    const bool equal = list == m_spotFixes;
    if (equal && !forceReset)
        return;
    beginResetModel();
    if (!equal)
        m_spotFixes = list;
    endResetModel();
}

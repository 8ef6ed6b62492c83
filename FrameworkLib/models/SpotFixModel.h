#pragma once

#include "SpotFixInfoList.h"

#include <QAbstractListModel>
#include <QUuid>

// The spot fixes of the edited image for the spot-fix tool: one row per
// entry, every role answering the entry itself.
class SpotFixModel : public QAbstractListModel
{
    Q_OBJECT
public:
    SpotFixModel();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Replaces the entry of a row. False, changing nothing, for a row out of
    // range or a value that holds no spot fix.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A copy of the row's entry; invalid for an index without an entry.
    virtual QVariant spotFixData(const QModelIndex &index) const;

    Q_INVOKABLE bool appendOne(OneSpotFix sf);
    // Removes every entry with the id; false when there was none.
    bool removeSpotFix(const QUuid &id);
    // Takes over a list; an equal list is taken only when forceReset asks
    // for a reset of the views, and then the entries stay as they were.
    void setSpotFixes(const SpotFixInfoList &list, bool forceReset);
    const SpotFixInfoList &spotFixes() const { return m_spotFixes; }

private:
    SpotFixInfoList m_spotFixes;
};

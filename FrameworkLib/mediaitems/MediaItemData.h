#pragma once

#include "MediaItem.h"
#include "MediaParamsHistory.h"

#include <QUuid>

// The data of one catalog item that every handle to it shares: its kind,
// its identity and its edit history, whose current edit is the item's edit.
// Kinds of items add their own record through MediaItem::PrivateData.
class MediaItem::Data
{
public:
    // A zero identity and a new empty edit history.
    explicit Data(int itemType);
    virtual ~Data();

    int itemType() const { return m_itemType; }
    QUuid identity() const { return m_identity; }
    void setIdentity(const QUuid& identity) { m_identity = identity; }

    const MediaParamsHistory& history() const { return m_history; }
    void setHistory(const MediaParamsHistory& history) { m_history = history; }

protected:
    Data(const Data&) = default;
    Data& operator=(const Data&) = default;

private:
    int m_itemType;
    QUuid m_identity;
    MediaParamsHistory m_history;
};

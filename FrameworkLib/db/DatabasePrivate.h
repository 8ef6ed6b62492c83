#pragma once

#include "DBOpsUncommitedCacheSqlStore.h"
#include "MediaItemPropertyID.h"

// The cached items in an in-memory SQLite database: their search texts in a
// full-text table and a few of their properties (folder, f-stop, ISO,
// exposure time, contact e-mail) in an indexed column table.
class DatabasePrivate : public DBOpsUncommitedCacheSqlStore
{
public:
    DatabasePrivate();

    bool enable() override;
    // An item held already has its rows rewritten; it keeps one search row.
    void addItems(const MediaList& items) override;
    QList<QUuid> discardItems(const QList<QUuid>& ids) override;
    QList<QUuid> itemIds() const override;

    // "C" followed by the property id in decimal.
    static QString columnName(MediaItemPropertyID property);
    // The properties with a column, in column order.
    static QList<MediaItemPropertyID> columnProperties();
};

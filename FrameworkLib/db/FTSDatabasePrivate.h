#pragma once

#include "DBOpsUncommitedCacheSqlStore.h"

#include <QHash>
#include <QUuid>

// The search texts of the cached items in an in-memory full-text table, one
// row per item; the row numbers are kept in memory.
class FTSDatabasePrivate : public DBOpsUncommitedCacheSqlStore
{
public:
    FTSDatabasePrivate();

    bool enable() override;
    // An item held already has its row's text replaced.
    void addItems(const MediaList& items) override;
    QList<QUuid> discardItems(const QList<QUuid>& ids) override;
    QList<QUuid> itemIds() const override;

protected:
    void forgetRows() override { m_rows.clear(); }

private:
    QHash<QUuid, qint64> m_rows;
};

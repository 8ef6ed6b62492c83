/*
 * Writes each item's search text into one row of an in-memory FTS4 table and remembers that row's
 * number under the item's id in m_rows. Adding looks there to choose between an update and an
 * insert, and discarding looks there to find the row to delete. enable() has to succeed first,
 * since both return at once while isEnabled() is false.
 */
#include "FTSDatabasePrivate.h"

#include "DBOpsUncommitedCacheFilter.h"

#include <QSqlQuery>

FTSDatabasePrivate::FTSDatabasePrivate()
    : DBOpsUncommitedCacheSqlStore(QStringLiteral("SearchFilterDBCache_FTSDatabase"))
{
}

bool FTSDatabasePrivate::enable()
{
    return open({ QStringLiteral("PRAGMA synchronous=NORMAL"), QStringLiteral("PRAGMA journal_mode=OFF"),
                  QStringLiteral("CREATE VIRTUAL TABLE Search USING fts4(EditId, Attributes, tokenize=unicode61)") });
}

void FTSDatabasePrivate::addItems(const MediaList& items)
{
    if (!isEnabled() || items.isEmpty())
        return;
    QSqlQuery add = prepare(QStringLiteral("INSERT INTO Search (EditId, Attributes) VALUES (:editid, :attributes)"));
    // FTS4 finds a row by rowid directly, while a match on EditId would read the whole table.
    QSqlQuery set = prepare(QStringLiteral("UPDATE Search SET Attributes = :attributes WHERE rowid = :rowid"));
    m_database.transaction();
    for (const MediaItemPtr& item : items) {
        if (!item)
            continue;
        const QString text = DBOpsUncommitedCacheFilter::searchText(*item);
        const auto row = m_rows.constFind(item->id());
        if (row != m_rows.constEnd()) {
            set.bindValue(QStringLiteral(":attributes"), text);
            set.bindValue(QStringLiteral(":rowid"), row.value());
            set.exec();
            continue;
        }
        add.bindValue(QStringLiteral(":editid"), item->id().toString());
        add.bindValue(QStringLiteral(":attributes"), text);
        // Becomes true only when the insert ran and gave a row number; otherwise m_rows gets no
        // entry, and a later add of the item inserts again.
        bool converted = false;
        const qint64 rowId = add.exec() ? add.lastInsertId().toLongLong(&converted) : 0;
        if (converted)
            m_rows.insert(item->id(), rowId);
    }
    m_database.commit();
}

QList<QUuid> FTSDatabasePrivate::discardItems(const QList<QUuid>& ids)
{
    QList<QUuid> dropped;
    if (!isEnabled() || ids.isEmpty())
        return dropped;
    QSqlQuery drop = prepare(QStringLiteral("DELETE FROM Search WHERE rowid = :rowid"));
    m_database.transaction();
    for (const QUuid& id : ids) {
        const auto row = m_rows.find(id);
        if (row == m_rows.end())
            continue;
        drop.bindValue(QStringLiteral(":rowid"), row.value());
        // The id leaves m_rows only once its row is deleted, and an id given twice is reported
        // once.
        if (drop.exec()) {
            dropped << id;
            m_rows.erase(row);
        }
    }
    m_database.commit();
    return dropped;
}

QList<QUuid> FTSDatabasePrivate::itemIds() const
{
    return selectIds(QStringLiteral("SELECT EditId FROM Search"));
}

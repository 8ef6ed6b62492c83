#include "DBStatementCache.h"

DBStatementCache::DBStatementCache()
    : d(new Data)
{
}

DBStatementCache::DBStatementCache(const QSqlDatabase& database)
    : d(new Data)
{
    d->database = database;
}

bool DBStatementCache::isOpen() const
{
    return d->database.isValid() && d->database.isOpen();
}

QSqlQuery DBStatementCache::prepare(const QString& sql, bool* ok)
{
    if (ok)
        *ok = false;
    if (!isOpen())
        return QSqlQuery(QSqlDatabase());
    const QString key = sql.trimmed().toLower();
    auto found = d->cache.find(key);
    if (found != d->cache.end() && !found->isEmpty()) {
        if (ok)
            *ok = true;
        return found->takeFirst();
    }
    QSqlQuery query(d->database);
    query.setForwardOnly(true);
    const bool prepared = query.prepare(sql);
    if (ok)
        *ok = prepared;
    return query;
}

void DBStatementCache::release(QSqlQuery& query)
{
    if (!isOpen())
        return;
    query.finish();
    d->cache[query.lastQuery().trimmed().toLower()].append(query);
}

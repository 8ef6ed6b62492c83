#include "DBStatementCache.h"

namespace {
const int kKnownTexts = 256;
} // namespace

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
    const QString key = keyOf(sql);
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
    d->cache[keyOf(query.lastQuery())].append(query);
}

QString DBStatementCache::keyOf(const QString& sql)
{
    // The same few texts come again for every statement of a long
    // transaction: each is trimmed and lowered once.
    auto known = d->keys.constFind(sql);
    if (known != d->keys.constEnd())
        return known.value();
    const QString key = sql.trimmed().toLower();
    // Texts made for one use (with ids written in) would pile up.
    if (d->keys.size() >= kKnownTexts)
        d->keys.clear();
    d->keys.insert(sql, key);
    return key;
}

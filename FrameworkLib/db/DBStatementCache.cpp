#include "DBStatementCache.h"

#include "CatalogDamage.h"
#include "CatalogErrorLog.h"
#include "DBDirectStatement.h"
#include "DBUtil.h"

#include <QSqlError>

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
    // Preparing reads the schema, which may lie on a damaged page.
    if (!prepared)
        CatalogDamage::reportIfDamage(d->database.databaseName(), query.lastError());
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

DBStatementCache::Data::~Data() = default;

QVector<DBDirectStatement*>* DBStatementCache::freeListOf(const QString& sql)
{
    if (QVector<DBDirectStatement*>* list = d->freeByBuffer.value(sql.constData()))
        return list;
    QVector<DBDirectStatement*>*& list = d->freeByText[sql];
    if (!list) {
        d->freeLists.push_back(std::make_unique<QVector<DBDirectStatement*>>());
        list = d->freeLists.back().get();
    }
    return list;
}

DBDirectStatement* DBStatementCache::takeDirect(const QString& sql)
{
    if (!isOpen())
        return nullptr;
    QVector<DBDirectStatement*>* free = freeListOf(sql);
    if (!free->isEmpty())
        return free->takeLast();
    auto statement = std::make_unique<DBDirectStatement>(DBUtil::sqliteHandle(d->database), sql);
    if (!statement->isValid()) {
        const QSqlError error(QString(), statement->errorText(), QSqlError::StatementError,
                              QString::number(statement->errorCode()));
        CatalogErrorLog::statementFailed(d->database.databaseName(), error,
                                         QStringLiteral("Error preparing sql. SQL: %1  Error: %2").arg(sql, statement->errorText()));
        return nullptr;
    }
    d->freeByBuffer.insert(statement->sql().constData(), free);
    d->direct.push_back(std::move(statement));
    return d->direct.back().get();
}

void DBStatementCache::releaseDirect(DBDirectStatement* statement)
{
    if (!statement || !statement->isValid())
        return;
    statement->finish();
    freeListOf(statement->sql())->append(statement);
}

void DBStatementCache::finalizeDirect()
{
    for (const auto& statement : d->direct)
        statement->finalize();
    d->freeByBuffer.clear();
    d->freeByText.clear();
    d->freeLists.clear();
}

#pragma once

#include "DBOpsUncommitedCachePrivate.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

// Base of the stores that keep a searchable copy of the cached items in an
// in-memory SQLite database under one named connection. They run no filters,
// so a cache over them reports no verdicts. The connection belongs to the
// thread that enabled the store.
class DBOpsUncommitedCacheSqlStore : public DBOpsUncommitedCachePrivate
{
public:
    ~DBOpsUncommitedCacheSqlStore() override;

    bool disable() override;
    void removeItems(const MediaList&) override {}
    bool isEnabled() const override { return m_database.isValid(); }
    void refilterAll() override {}
    void filterAdded(DBOpsUncommitedCacheFilter*) override {}

    QString connectionName() const { return m_connectionName; }

protected:
    explicit DBOpsUncommitedCacheSqlStore(const QString& connectionName);

    // Opens the in-memory database and runs the statements in order. On any
    // failure the connection is closed and removed again: a store is either
    // usable or not enabled.
    bool open(const QStringList& statements);
    QSqlQuery prepare(const QString& sql) const;
    // The ids in the first column of a SELECT, in result order.
    QList<QUuid> selectIds(const QString& sql) const;
    // Called when the database is dropped.
    virtual void forgetRows() {}

    QSqlDatabase m_database;

private:
    void close();

    QString m_connectionName;
};

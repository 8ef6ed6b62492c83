#pragma once

#include "BasicQueryGroup.h"

#include <QHash>
#include <QSharedData>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class DBDeferredLinks;
class DBDirectStatement;

// Prepared statements of one connection kept for reuse, keyed by their text
// trimmed and in lower case. Implicitly shared; used only on the thread of
// its connection.
class DBStatementCache
{
public:
    DBStatementCache();
    explicit DBStatementCache(const QSqlDatabase& database);

    // A free prepared statement of this text, or a new forward-only one. ok
    // tells whether it is prepared; a closed connection gives an unusable one.
    QSqlQuery prepare(const QString& sql, bool* ok = nullptr);
    // Finishes the statement and keeps it for the next prepare of its text.
    void release(QSqlQuery& query);
    bool isOpen() const;

    // A free statement of exactly this text prepared through SQLite itself,
    // made once per connection; null when it cannot be prepared.
    DBDirectStatement* takeDirect(const QString& sql);
    void releaseDirect(DBDirectStatement* statement);
    // Frees every direct statement, lent out or not: SQLite closes no
    // connection that still has statements.
    void finalizeDirect();
    QSqlDatabase database() const { return d->database; }
    // Where the direct queries that run now leave their value links; null
    // (the default) has them insert their own.
    void setDeferredLinks(DBDeferredLinks* links) { d->deferredLinks = links; }
    DBDeferredLinks* deferredLinks() const { return d->deferredLinks; }

private:
    QString keyOf(const QString& sql);
    QVector<DBDirectStatement*>* freeListOf(const QString& sql);

    struct Data : QSharedData
    {
        QSqlDatabase database;
        QHash<QString, BasicQueryGroup> cache;
        // Each text as given, with its key.
        QHash<QString, QString> keys;
        std::vector<std::unique_ptr<DBDirectStatement>> direct;
        // The free direct statements of each text. A statement keeps the
        // buffer of the text it was made from, so while it lives that
        // buffer names its text alone: a query that passes the same string
        // again is served without hashing the text.
        std::vector<std::unique_ptr<QVector<DBDirectStatement*>>> freeLists;
        QHash<QString, QVector<DBDirectStatement*>*> freeByText;
        QHash<const void*, QVector<DBDirectStatement*>*> freeByBuffer;
        DBDeferredLinks* deferredLinks = nullptr;
        ~Data();
    };
    QExplicitlySharedDataPointer<Data> d;
};

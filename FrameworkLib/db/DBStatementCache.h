#pragma once

#include "BasicQueryGroup.h"

#include <QHash>
#include <QSharedData>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class DBDeferredLinks;
class DBDirectStatement;

// Prepared statements of one connection kept for reuse, keyed by their text
// trimmed and in lower case. Implicitly shared; used only on the thread of
// its connection.
//
// Callers that write ids into their text make a statement per use: free
// statements beyond kKeptStatements are freed, least recently used text
// first, so a long-lived connection does not pile them up. A statement lent
// out is never freed under its user.
class DBStatementCache
{
public:
    static constexpr int kKeptStatements = 256;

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
    // A statement of each text, in order: the set the last query of the
    // same texts gave back, when it is that one; empty when one cannot be
    // prepared. A writer runs thousands of queries of the same texts in a
    // row, and each would take and give back a dozen one by one.
    QVector<DBDirectStatement*> takeDirectSet(const QStringList& texts);
    // Finishes the statements and keeps them together for the next
    // takeDirectSet(); statements is left empty.
    void releaseDirectSet(QVector<DBDirectStatement*>& statements);
    // Frees every direct statement, lent out or not: SQLite closes no
    // connection that still has statements.
    void finalizeDirect();
    QSqlDatabase database() const { return d->database; }
    // Where the direct queries that run now leave their value links; null
    // (the default) has them insert their own.
    void setDeferredLinks(DBDeferredLinks* links) { d->deferredLinks = links; }
    DBDeferredLinks* deferredLinks() const { return d->deferredLinks; }

private:
    // The free statements of one text, with when the text was last used.
    struct FreeQueries
    {
        BasicQueryGroup queries;
        quint64 lastUse = 0;
    };
    struct FreeDirect
    {
        QVector<DBDirectStatement*> statements;
        quint64 lastUse = 0;
        QString text;
    };

    QString keyOf(const QString& sql);
    FreeDirect* freeListOf(const QString& sql);
    void trimQueries();
    void trimDirect();

    struct Data : QSharedData
    {
        QSqlDatabase database;
        QHash<QString, FreeQueries> cache;
        int freeQueries = 0;
        quint64 clock = 0;
        // Each text as given, with its key.
        QHash<QString, QString> keys;
        std::vector<std::unique_ptr<DBDirectStatement>> direct;
        // The free direct statements of each text. A statement keeps the
        // buffer of the text it was made from, so while it lives that
        // buffer names its text alone: a query that passes the same string
        // again is served without hashing the text.
        std::vector<std::unique_ptr<FreeDirect>> freeLists;
        QHash<QString, FreeDirect*> freeByText;
        QHash<const void*, FreeDirect*> freeByBuffer;
        DBDeferredLinks* deferredLinks = nullptr;
        // The set given back last, lent out to nobody.
        QVector<DBDirectStatement*> keptSet;
        ~Data();
    };
    QExplicitlySharedDataPointer<Data> d;
};

#pragma once

#include "DBIdProvider.h"
#include "DBOp.h"
#include "DBOpsBuffer.h"
#include "MediaList.h"
#include "ProductFolders.h"
#include "VirtualPathsPoolPrivate.h"
#include "WaitFor.h"

#include <QDir>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

// Items written straight into the catalog of a temporary home, before the
// media items pool of the process is made, so that none of them is in
// memory yet; true once the catalog has them.
inline bool seedCatalog(const MediaList& items)
{
    DBIdProvider ids;
    DBOpsBuffer buffer(ids);
    int started = 0;
    int done = 0;
    QObject::connect(&buffer, &DBOpsBuffer::dbOpStarted, [&] { ++started; });
    QObject::connect(&buffer, &DBOpsBuffer::dbOpDone, [&](DBOp*) { ++done; });
    buffer.queueChange(DBOpAdd, items);
    return waitFor([&] { return started > 0 && done == started && !buffer.hasPendingChanges(); });
}

// Runs statements on the catalog's extra file (where the path rows are)
// through a connection of its own.
inline bool execOnExtraCatalog(const QStringList& statements)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("extra-writer"));
        const QString dbFolder = QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"));
        db.setDatabaseName(QDir(dbFolder).filePath(QStringLiteral("extra.db")));
        ok = db.open();
        for (const QString& statement : statements) {
            QSqlQuery query(db);
            ok = ok && query.exec(statement);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("extra-writer"));
    return ok;
}

// "file path" for every path an image holds in the catalog, sorted; the
// file names come from the given items.
inline QStringList catalogMemberships(const MediaList& items)
{
    QHash<QString, QString> names;
    for (const MediaItemPtr& item : items) {
        names.insert(item->id().toString(), item->filePath().fileName());
        names.insert(item->id().toString(QUuid::WithoutBraces), item->filePath().fileName());
    }
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("membership-reader"));
        const QString dbFolder = QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"));
        db.setDatabaseName(QDir(dbFolder).filePath(QStringLiteral("lumivane.db")));
        if (db.open()) {
            QSqlQuery attach(db);
            attach.exec(QStringLiteral("ATTACH DATABASE '%1' AS extra").arg(QDir(dbFolder).filePath(QStringLiteral("extra.db"))));
            QSqlQuery query(QStringLiteral("SELECT e.EditId, p.Path FROM VirtualPathEdits e JOIN extra.VirtualPaths p "
                                           "ON p.Id = e.VirtualPathId WHERE p.Path <> ''"),
                            db);
            while (query.next())
                rows << names.value(query.value(0).toString(), query.value(0).toString()) + QLatin1Char(' ')
                        + query.value(1).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("membership-reader"));
    rows.sort();
    return rows;
}

// The collections the virtual-path store holds, each as its levels joined
// by "|", in the store's order.
inline QStringList heldCollections()
{
    QStringList texts;
    for (const VirtualPath& path : VirtualPathsPoolPrivate::paths(VirtualPath::CollectionScheme, QString()))
        texts << path.fragments().join(QLatin1Char('|'));
    return texts;
}

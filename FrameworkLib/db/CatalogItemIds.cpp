/*
 * Reads the Ids of the Edits table through a short-lived connection into a set of its own, which
 * joins the caller's set only once the whole read has succeeded.
 */
#include "CatalogItemIds.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

bool CatalogItemIds::read(const QString& mainFile, QSet<QUuid>& ids)
{
    if (!QFileInfo(mainFile).isFile())
        return false;
    const QString connection = QStringLiteral("CatalogItemIds-%1").arg(quintptr(QThread::currentThreadId()), 0, 16);
    bool read = false;
    QSet<QUuid> found;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(mainFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            read = query.exec(QStringLiteral("select Id from Edits"));
            while (read && query.next())
                found.insert(QUuid(query.value(0).toString()));
            // next() also returns false on an error, so the last error tells a broken read from a
            // finished one.
            read = read && !query.lastError().isValid();
        }
    }
    // The query and the handle have left their scope by now, as Qt requires before a connection is
    // removed.
    QSqlDatabase::removeDatabase(connection);
    if (read)
        ids.unite(found);
    return read;
}

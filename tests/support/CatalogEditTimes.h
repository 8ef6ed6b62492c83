#pragma once

#include "ProductFolders.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

// The edit times the catalog file of the temporary home holds, read on a
// connection of their own.
inline QStringList catalogEditTimes()
{
    QStringList times;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        db.setDatabaseName(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db/lumivane.db")));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT EditTime FROM Edits"), db);
            while (query.next())
                times << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    return times;
}

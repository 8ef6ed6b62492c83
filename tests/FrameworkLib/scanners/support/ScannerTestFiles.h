#pragma once

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QVariant>

// A small JPEG of one colour made by ImageMagick; its folders are made first.
inline bool makeTestJpeg(const QString& path, const QString& colour)
{
    QDir().mkpath(QFileInfo(path).path());
    return QProcess::execute(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("16x16"),
                                                         QStringLiteral("xc:") + colour, path}) == 0;
}

// A read-only connection of its own to a catalog file, as another program
// would have; closed again by the caller.
inline QSqlDatabase openCatalogReader(const QString& catalogFile)
{
    const QString name = QStringLiteral("catalog-file-reader");
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(catalogFile);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db.open();
    return db;
}

// One number from a catalog file; -1 when the statement fails.
inline int catalogCount(const QString& catalogFile, const QString& sql, const QVariantList& values)
{
    int count = -1;
    {
        QSqlDatabase db = openCatalogReader(catalogFile);
        if (!db.isOpen())
            return count;
        QSqlQuery query(db);
        query.prepare(sql);
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (query.exec() && query.next())
            count = query.value(0).toInt();
        db.close();
    }
    return count;
}

// What a catalog file holds: the full path of every live item that is
// not a virtual copy, with its file's content hash (empty before the file
// was read, when the catalog holds the null hash).
inline QHash<QString, QString> catalogFiles(const QString& catalogFile)
{
    QHash<QString, QString> files;
    {
        QSqlDatabase db = openCatalogReader(catalogFile);
        if (!db.isOpen())
            return files;
        QSqlQuery query(db);
        query.exec(QStringLiteral("SELECT f.Path, m.FileName, m.Hash FROM Edits e "
                                  "JOIN MediaFiles m ON m.Id = e.MediaFileId "
                                  "JOIN FolderEdits fe ON fe.EditId = e.Id JOIN Folders f ON f.Id = fe.FolderId "
                                  "WHERE e.Deleted = 0 AND e.Id = e.Master"));
        while (query.next()) {
            const QUuid hash(query.value(2).toString());
            files.insert(QDir::cleanPath(query.value(0).toString() + QLatin1Char('/') + query.value(1).toString()),
                         hash.isNull() ? QString() : hash.toString());
        }
        db.close();
    }
    return files;
}

/*
 * Reads, fills and damages SQLite catalog files through connections of its own, apart from the
 * program's database classes. The inspector holds one connection for its lifetime, and the two
 * free functions each open one on the given path. The damage is written as raw bytes, after that
 * connection has closed.
 */
#include "CatalogTestSupport.h"

#include "DBTokenizers.h"

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

CatalogInspector::CatalogInspector(const QString& path)
    : m_name(QStringLiteral("inspector-") + QUuid::createUuid().toString())
{
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_database.setDatabaseName(path);
    m_database.open();
    registerTokenizer(m_database, 1);
}

CatalogInspector::~CatalogInspector()
{
    m_database.close();
    // removeDatabase() needs every handle to the connection gone, so the member is emptied first;
    // otherwise Qt warns that the connection is still in use.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool CatalogInspector::exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(m_database);
    query.prepare(sql);
    for (const QVariant& v : values)
        query.addBindValue(v);
    return query.exec();
}

QVariantList CatalogInspector::column(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(m_database);
    query.prepare(sql);
    for (const QVariant& v : values)
        query.addBindValue(v);
    QVariantList result;
    // A failed statement comes back as a single text entry, so a comparison in a test shows the
    // SQL and the error.
    if (!query.exec())
        return { QStringLiteral("error: ") + sql + QStringLiteral(": ") + query.lastError().text() };
    while (query.next())
        result << query.value(0);
    return result;
}

QVariant CatalogInspector::value(const QString& sql, const QVariantList& values)
{
    const QVariantList all = column(sql, values);
    return all.isEmpty() ? QVariant() : all.first();
}

bool fillWithFolders(const QString& path, int count)
{
    CatalogInspector inspector(path);
    QSqlDatabase& database = inspector.database();
    database.transaction();
    QSqlQuery insert(database);
    insert.prepare(QStringLiteral("INSERT INTO Folders (Path) VALUES (?)"));
    const QString padding(180, QLatin1Char('f'));
    for (int i = 0; i < count; ++i) {
        insert.addBindValue(QStringLiteral("/photos/%1/%2/").arg(i).arg(padding));
        // Leaving here skips the commit, so closing the connection rolls back the rows already
        // inserted.
        if (!insert.exec())
            return false;
    }
    return database.commit();
}

bool overwritePageStarts(const QString& path, int count)
{
    int pageSize = 0;
    {
        CatalogInspector inspector(path);
        pageSize = inspector.value(QStringLiteral("PRAGMA page_size")).toInt();
        // The rows go into the file itself, not its log.
        inspector.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QFile file(path);
    if (pageSize < 512 || !file.open(QIODevice::ReadWrite))
        return false;
    const qint64 pages = file.size() / pageSize;
    if (pages - 2 < count)
        return false;
    QByteArray block(512, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 37 + 11) & 0xff);
    for (int n = 0; n < count; ++n) {
        // Spreads the damage evenly and spares the first two pages: with 102 pages and a count of
        // 10, it hits indices 2, 12, up to 92. The check above keeps the indices distinct.
        const qint64 page = 2 + (pages - 2) * n / count;
        if (!file.seek(page * pageSize) || file.write(block) != block.size())
            return false;
    }
    return file.flush();
}

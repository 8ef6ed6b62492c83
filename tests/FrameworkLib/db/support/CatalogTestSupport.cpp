#include "CatalogTestSupport.h"

#include "DBTokenizers.h"

#include <QCoreApplication>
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

#pragma once

#include "WaitFor.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// A plain connection to a catalog file for checking what it holds, opened
// with the program's tokenizer so the search table can be read. Removed
// when it goes.
class CatalogInspector
{
public:
    explicit CatalogInspector(const QString& path);
    ~CatalogInspector();

    QSqlDatabase& database() { return m_database; }
    // The first column of every row of a statement with positional values.
    QVariantList column(const QString& sql, const QVariantList& values = {});
    QVariant value(const QString& sql, const QVariantList& values = {});
    bool exec(const QString& sql, const QVariantList& values = {});

private:
    QString m_name;
    QSqlDatabase m_database;
};

#include <ostream>

// Readable Qt texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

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

// A closed catalog file with pages of rows: count folders with long paths.
bool fillWithFolders(const QString& path, int count);

// Overwrites count 512-byte blocks of a closed catalog file, as a disk that
// lost or garbled writes leaves it: each at the start of a page (where the
// page's header lies), spread evenly over the pages after the first two, so
// that every one damages a page. The bytes follow a fixed pattern. False
// when the file has too few pages.
bool overwritePageStarts(const QString& path, int count);

#include <ostream>

// Readable Qt texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

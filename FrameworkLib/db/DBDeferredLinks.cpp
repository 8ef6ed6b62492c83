/*
 * Collects attribute values and their links to media and edits in memory, then inserts them with
 * many rows to a statement. The add methods fill three lists; write() sends them through
 * writeChunks, which takes a prepared statement from the cache, binds and runs it, and gives it
 * back. The lists are empty after write(), whether it succeeded or not.
 */
#include "DBDeferredLinks.h"

#include "DBDirectStatement.h"
#include "DBStatementCache.h"

#include <algorithm>

namespace {

QString insertOf(const QString& table, int rows)
{
    QString sql = QStringLiteral("INSERT INTO %1 VALUES (?,?)").arg(table);
    for (int i = 1; i < rows; ++i)
        sql += QStringLiteral(",(?,?)");
    return sql;
}

// A value goes into the column of its type, as the item's own statements put
// it: whole numbers, single-precision floats, anything else as text.
QString valuesInsertOf(int rows)
{
    QString sql = QStringLiteral("INSERT INTO AttributeValues (Id, AttribId, StrValue, IntValue, FloatValue) VALUES "
                                 "(?,?,?,?,?)");
    for (int i = 1; i < rows; ++i)
        sql += QStringLiteral(",(?,?,?,?,?)");
    // An Id already in the table keeps its stored row, and the statement's other rows still go in.
    return sql + QStringLiteral(" ON CONFLICT (Id) DO NOTHING");
}

// The result counts from StrValue: 0 is text, 1 IntValue, 2 FloatValue. Only the exact types Int
// and Float match, so a double or a 64-bit integer goes to the text column.
int columnOf(const QVariant& value)
{
    const int type = value.userType();
    return type == QMetaType::Int ? 1 : type == QMetaType::Float ? 2 : 0;
}

// The largest power of two up to both.
int chunkSize(int left)
{
    // Halving keeps the number of different statement texts small, so the cached ones are used
    // again: with a limit of 8 or more, 13 rows go as 8, 4 and 1. left must be at least 1.
    int rows = DBDeferredLinks::kRowsPerStatement;
    while (rows > left)
        rows /= 2;
    return rows;
}

} // namespace

void DBDeferredLinks::addValue(const QVariant& id, const QVariant& attributeId, const QVariant& value)
{
    const qint64 key = id.toLongLong();
    // The first value added under an id wins; later ones are dropped.
    if (m_valueIds.contains(key))
        return;
    m_valueIds.insert(key);
    m_values.push_back({id, attributeId, value});
}

void DBDeferredLinks::addMediaLink(const QVariant& mediaId, const QVariant& valueId)
{
    m_media.push_back({mediaId, valueId, QString()});
}

void DBDeferredLinks::addEditLink(const QString& editId, const QVariant& valueId)
{
    m_edit.push_back({editId, valueId, editId});
}

void DBDeferredLinks::clear()
{
    m_values.clear();
    m_valueIds.clear();
    m_media.clear();
    m_edit.clear();
}

namespace {

// Inserts `count` rows in statements of chunkSize rows each: sqlOf(rows)
// gives a statement's text, bindRow(statement, row, index) binds row `row`
// of it to item `index`.
template <typename Sql, typename BindRow>
bool writeChunks(DBStatementCache& cache, size_t count, Sql sqlOf, BindRow bindRow, QString& error)
{
    size_t at = 0;
    while (at < count) {
        const int rows = chunkSize(int(count - at));
        DBDirectStatement* insert = cache.takeDirect(sqlOf(rows));
        if (!insert) {
            error = QStringLiteral("%1: could not be prepared").arg(sqlOf(1));
            return false;
        }
        bool ok = true;
        for (int row = 0; row < rows && ok; ++row)
            ok = bindRow(*insert, row, at + size_t(row));
        ok = ok && insert->exec();
        if (!ok)
            error = QStringLiteral("%1  Error: %2").arg(insert->sql().left(80), insert->errorText());
        // Given back on failure too, and only after the error text has been read from it.
        cache.releaseDirect(insert);
        if (!ok)
            return false;
        at += size_t(rows);
    }
    return true;
}

} // namespace

bool DBDeferredLinks::writeRows(DBStatementCache& cache, const QString& table, const std::vector<Link>& links,
                                QString& error)
{
    return writeChunks(
        cache, links.size(), [&](int rows) { return insertOf(table, rows); },
        [&](DBDirectStatement& insert, int row, size_t index) {
            return insert.bind(2 * row + 1, links[index].owner) && insert.bind(2 * row + 2, links[index].value);
        },
        error);
}

bool DBDeferredLinks::writeValues(DBStatementCache& cache, QString& error) const
{
    static const QVariant null;
    return writeChunks(
        cache, m_values.size(), &valuesInsertOf,
        [&](DBDirectStatement& insert, int row, size_t index) {
            const Value& value = m_values[index];
            // Parameters count from 1, five to a row: row 2 has its id at 11, its attribute at 12
            // and its value columns at 13 to 15. A float then goes to 15, with null at 13 and 14.
            const int first = 5 * row + 1;
            const int column = columnOf(value.value);
            bool ok = insert.bind(first, value.id) && insert.bind(first + 1, value.attribute);
            for (int c = 0; c < 3 && ok; ++c)
                ok = insert.bind(first + 2 + c, c == column ? value.value : null);
            return ok;
        },
        error);
}

bool DBDeferredLinks::write(DBStatementCache& cache, QString& error)
{
    // In key order: the rows of one statement then fall on a few pages of
    // the table, not all over it.
    std::sort(m_edit.begin(), m_edit.end(), [](const Link& a, const Link& b) { return a.key < b.key; });
    // Values go first, so that the links written after them name rows already sent. The first
    // failure skips the rest.
    const bool ok = writeValues(cache, error) &&
                    writeRows(cache, QStringLiteral("MediaAttribs (MediaId, ValueId)"), m_media, error) &&
                    writeRows(cache, QStringLiteral("EditAttribs (EditId, ValueId)"), m_edit, error);
    // After a failure the rows must be added again before another try. No transaction is begun
    // here, so undoing the chunks already written is up to the caller.
    clear();
    return ok;
}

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

// The largest power of two up to both.
int chunkSize(int left)
{
    int rows = DBDeferredLinks::kRowsPerStatement;
    while (rows > left)
        rows /= 2;
    return rows;
}

} // namespace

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
    m_media.clear();
    m_edit.clear();
}

bool DBDeferredLinks::writeRows(DBStatementCache& cache, const QString& table, const std::vector<Link>& links,
                                QString& error)
{
    size_t at = 0;
    while (at < links.size()) {
        const int rows = chunkSize(int(links.size() - at));
        DBDirectStatement* insert = cache.takeDirect(insertOf(table, rows));
        if (!insert) {
            error = QStringLiteral("%1: the insert of %2 rows could not be prepared").arg(table).arg(rows);
            return false;
        }
        bool ok = true;
        for (int row = 0; row < rows && ok; ++row) {
            const Link& link = links[at + size_t(row)];
            ok = insert->bind(2 * row + 1, link.owner) && insert->bind(2 * row + 2, link.value);
        }
        ok = ok && insert->exec();
        if (!ok)
            error = QStringLiteral("%1  Error: %2").arg(insert->sql().left(80), insert->errorText());
        cache.releaseDirect(insert);
        if (!ok)
            return false;
        at += size_t(rows);
    }
    return true;
}

bool DBDeferredLinks::write(DBStatementCache& cache, QString& error)
{
    // In key order: the rows of one statement then fall on a few pages of
    // the table, not all over it.
    std::sort(m_edit.begin(), m_edit.end(), [](const Link& a, const Link& b) { return a.key < b.key; });
    const bool ok = writeRows(cache, QStringLiteral("MediaAttribs (MediaId, ValueId)"), m_media, error) &&
                    writeRows(cache, QStringLiteral("EditAttribs (EditId, ValueId)"), m_edit, error);
    clear();
    return ok;
}

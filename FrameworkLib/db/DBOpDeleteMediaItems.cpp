/*
 * Supplies the base class with one statement list for the three modes and a step function that
 * picks a path of one or two statements through it. The base class runs that path once per item,
 * with the edit id from queryValues() as the key.
 */
#include "DBOpDeleteMediaItems.h"

#include "DBQueryBinding.h"

using namespace DBQueryBinding;

namespace {

// The values are indexes into the list in queryStrings(), so both must keep the same order. Count
// lies past the last statement and ends the query.
enum Statement { MarkDeleted = 0, DeleteFile, DeleteEdit, DeleteEditSearchRows, DeleteFileSearchRows, Count };

} // namespace

DBOpDeleteMediaItems::DBOpDeleteMediaItems(const DBIdProvider& cache, const MediaList& items, int mode, QObject* parent)
    : DBOpMultiUpdate(cache, items, parent)
    , m_mode(mode)
{
}

QStringList DBOpDeleteMediaItems::queryStrings() const
{
    static const QStringList statements {
        QStringLiteral("UPDATE Edits SET Deleted = :deleted WHERE Id = :id"),
        QStringLiteral("DELETE FROM MediaFiles WHERE Id = (SELECT MediaFileId FROM Edits WHERE Id = :id)"),
        QStringLiteral("DELETE FROM Edits WHERE Id = :id"),
        QStringLiteral("DELETE FROM EditsSearch WHERE rowid IN (SELECT SearchId FROM Edits WHERE Id = :id OR Master = :id)"),
        QStringLiteral("DELETE FROM EditsSearch WHERE rowid IN (SELECT SearchId FROM Edits WHERE MediaFileId = "
                       "(SELECT MediaFileId FROM Edits WHERE Id = :id))"),
    };
    return statements;
}

DBQuery::QueryLogic DBOpDeleteMediaItems::queryLogic() const
{
    // The lambda captures a copy of the mode and not this, so it does not depend on the
    // operation's lifetime.
    const int mode = m_mode;
    return [mode](BasicQueryGroup& s, int p, Values& v) -> int {
        switch (mode) {
        case 0:
            return p == -1 ? bind(s, MarkDeleted, v, { ":id", ":deleted" }) : Count;
        // The search rows go first because their subquery reads SearchId from the Edits rows,
        // which the next statement deletes. The run is 3, 2, then Count.
        case 1:
            if (p == -1)
                return bind(s, DeleteEditSearchRows, v, { ":id" });
            return p == DeleteEditSearchRows ? bind(s, DeleteEdit, v, { ":id" }) : Count;
        // Same order for the whole file, 4 then 1: both statements look up the file through the
        // edit, which must still be there.
        case 2:
            if (p == -1)
                return bind(s, DeleteFileSearchRows, v, { ":id" });
            return p == DeleteFileSearchRows ? bind(s, DeleteFile, v, { ":id" }) : Count;
        default:
            return Count;
        }
    };
}

QHash<QString, QVariant> DBOpDeleteMediaItems::queryValues(const MediaItemPtr& item) const
{
    Values values;
    values.insert(QStringLiteral(":id"), item->id().toString());
    if (m_mode == 0)
        values.insert(QStringLiteral(":deleted"), item->isDeleted());
    return values;
}

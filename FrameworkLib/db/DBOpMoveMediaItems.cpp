/*
 * Gives the base class five statements and the step function that chains them for one item: find
 * or add the folder row, point the edit's link at it, then update the media file and the search
 * row. The values come from DBItemValues::addIdentity(), except the folder id, which is learned
 * while the query runs.
 */
#include "DBOpMoveMediaItems.h"

#include "DBItemValues.h"
#include "DBQueryBinding.h"

using namespace DBQueryBinding;

namespace {

// Indexes into the list in queryStrings(), in the same order; Count ends the query.
enum Statement { FindFolder = 0, AddFolder, LinkFolder, UpdateFile, UpdateSearchRow, Count };

// A found folder and a newly added one both continue here, with the id passed as an argument and
// not through the values.
int linkFolder(BasicQueryGroup& s, Values& v, qint64 folderId)
{
    bindAs(s, LinkFolder, ":folderid", folderId);
    return bind(s, LinkFolder, v, { ":id" });
}

int step(BasicQueryGroup& s, int p, Values& v)
{
    qint64 id = 0;
    // A known folder runs 0, 2, 3, 4; a new one runs 0, 1, 2, 3, 4.
    switch (p) {
    case -1:
        return bind(s, FindFolder, v, { ":path" });
    case FindFolder:
        if (s[FindFolder].next()) {
            bool ok = false;
            id = s[FindFolder].value(0).toLongLong(&ok);
            // An id that does not read as a number ends the query, since going on to AddFolder
            // would insert a path that already has a row.
            return ok ? linkFolder(s, v, id) : Count;
        }
        return bind(s, AddFolder, v, { ":path" });
    case AddFolder:
        return lastInsertId(s[AddFolder], id) ? linkFolder(s, v, id) : Count;
    case LinkFolder:
        // The media file is shared by its edits, so a new name shows for all of them, while the
        // folder link and search row change for this edit only.
        return bind(s, UpdateFile, v, { ":id", ":filename", ":lastmodified" });
    case UpdateFile:
        return bind(s, UpdateSearchRow, v, { ":id", ":searchpath", ":searchfilename" });
    default:
        return Count;
    }
}

} // namespace

DBOpMoveMediaItems::DBOpMoveMediaItems(const DBIdProvider& cache, const MediaList& items, QObject* parent)
    : DBOpMultiUpdate(cache, items, parent)
{
}

QStringList DBOpMoveMediaItems::queryStrings() const
{
    static const QStringList statements {
        QStringLiteral("SELECT F.Id FROM  Folders F WHERE F.Path = :path"),
        QStringLiteral("INSERT INTO Folders(Path) values(:path)"),
        QStringLiteral("UPDATE FolderEdits SET FolderId = :folderid WHERE EditId = :id"),
        QStringLiteral("UPDATE MediaFiles SET Filename = :filename, LastModified = :lastmodified WHERE Id = (SELECT "
                       "MediaFileId FROM Edits E WHERE Id = :id)"),
        QStringLiteral("UPDATE EditsSearch SET Path = :searchpath, FileName = :searchfilename WHERE rowid IN (SELECT "
                       "SearchId FROM Edits E WHERE E.Id = :id)"),
    };
    return statements;
}

DBQuery::QueryLogic DBOpMoveMediaItems::queryLogic() const
{
    return &step;
}

QHash<QString, QVariant> DBOpMoveMediaItems::queryValues(const MediaItemPtr& item) const
{
    Values values;
    DBItemValues::addIdentity(values, *item);
    return values;
}

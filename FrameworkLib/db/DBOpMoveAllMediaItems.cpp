/*
 * Builds one query per pair of source and target path, all in one group and tagged by the source
 * path. Each query is a small state machine: step() receives the statement that just ran, or -1 at
 * the start, keeps the folder ids it learns in the query's values for later statements, and
 * returns the statement to run next.
 */
#include "DBOpMoveAllMediaItems.h"

#include "DBQueryBinding.h"
#include "DBUtil.h"

using namespace DBQueryBinding;

namespace {

// Each value is the statement's index in the list in buildDBQuery(), so the two must keep the same
// order; Count ends the query.
enum Statement { FindSource = 0, FindTarget, AddTarget, MoveLinks, UpdateSearchRows, DropSource, Count };

int step(BasicQueryGroup& s, int p, Values& v)
{
    qint64 id = 0;
    // A new target runs 0, 1, 2, 3, 4, 5; a target that already has a row skips AddTarget and runs
    // 0, 1, 3, 4, 5.
    switch (p) {
    case -1:
        return bind(s, FindSource, v, { ":from" });
    case FindSource:
        // Ending here, before the target is looked up, means that a source without a row adds no
        // target row.
        if (!foundId(s[FindSource], id))
            return Count;
        v.insert(QStringLiteral(":fromfolderid"), id);
        return bind(s, FindTarget, v, { ":to" });
    case FindTarget:
        if (!foundId(s[FindTarget], id))
            return bind(s, AddTarget, v, { ":to" });
        v.insert(QStringLiteral(":tofolderid"), id);
        return bind(s, MoveLinks, v, { ":tofolderid", ":fromfolderid" });
    case AddTarget:
        // Without the new row's id the links have nothing to point to, so the pair stops before
        // MoveLinks.
        if (!lastInsertId(s[AddTarget], id))
            return Count;
        v.insert(QStringLiteral(":tofolderid"), id);
        return bind(s, MoveLinks, v, { ":tofolderid", ":fromfolderid" });
    case MoveLinks:
        // The links have moved by now, so the rows are found by the target's id. Edits that were
        // in the target before get the same path text again.
        return bind(s, UpdateSearchRows, v, { ":tofolderid", ":searchpath" });
    case UpdateSearchRows:
        return bind(s, DropSource, v, { ":fromfolderid" });
    default:
        return Count;
    }
}

} // namespace

DBOpMoveAllMediaItems::DBOpMoveAllMediaItems(const QVector<QString>& fromFolders, const QVector<QString>& toFolders,
                                             QObject* parent)
    : DBOpTaggedGroup(parent)
    , m_from(fromFolders)
    , m_to(toFolders)
{
}

DBQuery DBOpMoveAllMediaItems::buildDBQuery() const
{
    static const QStringList statements {
        QStringLiteral("SELECT F.Id FROM  Folders F WHERE F.Path = :from"),
        QStringLiteral("SELECT F.Id FROM  Folders F WHERE F.Path = :to"),
        QStringLiteral("INSERT INTO Folders(Path) values(:to)"),
        QStringLiteral("UPDATE FolderEdits SET FolderId = :tofolderid WHERE FolderId = :fromfolderid"),
        QStringLiteral("UPDATE EditsSearch SET Path = :searchpath WHERE rowid IN (SELECT SearchId FROM FolderEdits FE, "
                       "Edits E WHERE FE.FolderId = :tofolderid AND E.Id = FE.EditId)"),
        QStringLiteral("DELETE FROM Folders WHERE Id = :fromfolderid"),
    };
    return DBQuery(statements, &step, priority());
}

void DBOpMoveAllMediaItems::start()
{
    DBQueryGroup group;
    group.priority = priority();
    // Lists of unequal length are cut to the shorter: with 3 sources and 2 targets, the third
    // source gets no query and no tag.
    const int count = qMin(m_from.size(), m_to.size());
    for (int i = 0; i < count; ++i) {
        // The search rows get the folder's words, as adding an item writes them.
        const DBQueryValues values { { QStringLiteral(":from"), m_from.at(i) },
                                     { QStringLiteral(":to"), m_to.at(i) },
                                     { QStringLiteral(":searchpath"), DBUtil::searchPathString(m_to.at(i)) } };
        addTaggedQuery(group, buildDBQuery(), values, m_from.at(i));
    }
    execQueryGroup(group);
}

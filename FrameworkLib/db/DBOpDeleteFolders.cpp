/*
 * Collects the distinct folders of the items once, at construction, and on start() runs one
 * flagging UPDATE per folder in one group. The folder path is the tag, so failedTags() names
 * folders.
 */
#include "DBOpDeleteFolders.h"

#include "DBQueryBinding.h"
#include "DBUtil.h"

DBOpDeleteFolders::DBOpDeleteFolders(const MediaList& items, QObject* parent)
    : DBOpTaggedGroup(parent)
    , m_items(items)
{
    // Items that share a folder give one entry, so two files in /p/ queue a single query and each
    // tag stays unique.
    for (const MediaItemPtr& item : items) {
        const QString folder = DBUtil::folderPathWithSlash(item->mediaFile().path().folder());
        if (!m_folders.contains(folder))
            m_folders << folder;
    }
}

void DBOpDeleteFolders::start()
{
    static const QStringList statements { QStringLiteral(
        "UPDATE Edits SET Deleted = 1 WHERE Id IN ( SELECT FE.EditId FROM Folders F, FolderEdits FE WHERE F.Path = "
        ":folder AND F.Id = FE.FolderId )") };
    DBQueryGroup group;
    group.priority = priority();
    group.keepOnQuit = true;
    for (const QString& folder : qAsConst(m_folders)) {
        DBQuery query(statements, [](BasicQueryGroup& s, int p, DBQueryBinding::Values& v) {
            // p is -1 before the first statement; after the only one, 1 lies past its index and
            // ends the query.
            return p == -1 ? DBQueryBinding::bind(s, 0, v, { ":folder" }) : 1;
        });
        addTaggedQuery(group, query, { { QStringLiteral(":folder"), folder } }, folder);
    }
    execQueryGroup(group);
}

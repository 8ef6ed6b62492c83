/*
 * Inserts new virtual paths under ids assigned beforehand, each row tagged with its path's text,
 * and has the id provider forget the id of a path that was not written.
 */
#include "DBOpAddVirtualPaths.h"

#include "LogToConsole.h"

DBOpAddVirtualPaths::DBOpAddVirtualPaths(const DBIdProvider& ids, const QList<qint64>& pathIds,
                                         const VirtualPathList& paths, QObject* parent)
    : DBOpTaggedGroup(parent)
    , m_ids(ids)
    , m_pathIds(pathIds)
    , m_paths(paths)
{
}

void DBOpAddVirtualPaths::start()
{
    TaggedValues tagged;
    // Ids and paths belong together by position; three ids with two paths give two rows.
    const int count = qMin(m_pathIds.size(), m_paths.size());
    for (int i = 0; i < count; ++i) {
        tagged.append({ m_paths.at(i).toString(),
                        { { QStringLiteral(":virtualpathid"), m_pathIds.at(i) },
                          { QStringLiteral(":virtualpath"), m_paths.at(i).toString() } } });
    }
    startTaggedStatement(QStringLiteral("INSERT INTO VirtualPaths (Id, Path) VALUES (:virtualpathid, :virtualpath)"), 2,
                         tagged);
}

void DBOpAddVirtualPaths::tagFailed(const QString& tag)
{
    // The tag is the path's text, so it leads back to the position and from there to the id. An
    // unknown tag changes nothing.
    const int index = m_paths.indexOf(VirtualPath(tag));
    if (index < 0 || index >= m_pathIds.size())
        return;
    LogToConsole(QStringLiteral("DBOpAddVirtualPaths: the path %1 (id %2) was not written; it gets a new id when next used.")
                     .arg(tag)
                     .arg(m_pathIds.at(index)));
    m_ids.forgetPath(m_pathIds.at(index));
}

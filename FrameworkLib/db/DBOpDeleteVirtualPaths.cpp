/*
 * Hands the base class one UPDATE per path id for target 2, so that failedTags() tells which ids
 * failed.
 */
#include "DBOpDeleteVirtualPaths.h"

DBOpDeleteVirtualPaths::DBOpDeleteVirtualPaths(const QList<qint64>& pathIds, QObject* parent)
    : DBOpTaggedGroup(parent)
    , m_pathIds(pathIds)
{
}

void DBOpDeleteVirtualPaths::start()
{
    startTaggedStatement(QStringLiteral("UPDATE VirtualPaths SET Path = '' WHERE Id = :virtualpathid"), 2,
                         taggedByPathId(m_pathIds));
}

/*
 * Hands the base class one DELETE per path id for target 1, tagged with the id's decimal text, and
 * leaves the tracking of outcomes to it.
 */
#include "DBOpDeleteVirtualPathEdits.h"

DBOpDeleteVirtualPathEdits::DBOpDeleteVirtualPathEdits(const QList<qint64>& pathIds, QObject* parent)
    : DBOpTaggedGroup(parent)
    , m_pathIds(pathIds)
{
}

void DBOpDeleteVirtualPathEdits::start()
{
    startTaggedStatement(QStringLiteral("DELETE FROM VirtualPathEdits WHERE VirtualPathId = :virtualpathid"), 1,
                         taggedByPathId(m_pathIds));
}

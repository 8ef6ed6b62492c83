#include "DBOpDeleteVirtualPaths.h"

DBOpDeleteVirtualPaths::DBOpDeleteVirtualPaths(const QList<qint64>& pathIds, QObject* parent)
    : DBOpTaggedGroup(parent)
    , m_pathIds(pathIds)
{
}

void DBOpDeleteVirtualPaths::start()
{
    TaggedValues tagged;
    for (const qint64 id : qAsConst(m_pathIds))
        tagged.append({ QString::number(id), { { QStringLiteral(":virtualpathid"), id } } });
    startTaggedStatement(QStringLiteral("UPDATE VirtualPaths SET Path = '' WHERE Id = :virtualpathid"), 2, tagged);
}

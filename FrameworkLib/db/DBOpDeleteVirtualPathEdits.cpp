#include "DBOpDeleteVirtualPathEdits.h"

DBOpDeleteVirtualPathEdits::DBOpDeleteVirtualPathEdits(const QList<qint64>& pathIds, QObject* parent)
    : DBOpTaggedGroup(parent)
    , m_pathIds(pathIds)
{
}

void DBOpDeleteVirtualPathEdits::start()
{
    TaggedValues tagged;
    for (const qint64 id : qAsConst(m_pathIds))
        tagged.append({ QString::number(id), { { QStringLiteral(":virtualpathid"), id } } });
    startTaggedStatement(QStringLiteral("DELETE FROM VirtualPathEdits WHERE VirtualPathId = :virtualpathid"), 1, tagged);
}

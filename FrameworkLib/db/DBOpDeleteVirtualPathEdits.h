#pragma once

#include "DBOpTaggedGroup.h"

// Removes every link between edits and the given retired virtual-path ids
// (main catalog file).
class DBOpDeleteVirtualPathEdits : public DBOpTaggedGroup
{
    Q_OBJECT
public:
    DBOpDeleteVirtualPathEdits(const QList<qint64>& pathIds, QObject* parent = nullptr);

    void start() override;
    QList<qint64> pathIds() const { return m_pathIds; }

private:
    QList<qint64> m_pathIds;
};

#pragma once

#include "DBOpTaggedGroup.h"

// Retires the rows of the given virtual-path ids (extra catalog file). A
// retired row keeps its id with an empty path, so that the id is never
// given again: edits' cached id texts may still name it.
class DBOpDeleteVirtualPaths : public DBOpTaggedGroup
{
    Q_OBJECT
public:
    DBOpDeleteVirtualPaths(const QList<qint64>& pathIds, QObject* parent = nullptr);

    void start() override;
    QList<qint64> pathIds() const { return m_pathIds; }

private:
    QList<qint64> m_pathIds;
};

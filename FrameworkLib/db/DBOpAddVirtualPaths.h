#pragma once

#include "DBIdProvider.h"
#include "DBOpTaggedGroup.h"
#include "VirtualPath.h"

// Writes the virtual paths that the id provider has just given ids to, one
// VirtualPaths row each, in the extra catalog file. A path whose row could
// not be written is forgotten by the id provider, so that its next use
// writes it again under a new id.
class DBOpAddVirtualPaths : public DBOpTaggedGroup
{
    Q_OBJECT
public:
    DBOpAddVirtualPaths(const DBIdProvider& ids, const QList<qint64>& pathIds, const VirtualPathList& paths,
                        QObject* parent = nullptr);

    void start() override;
    QList<qint64> pathIds() const { return m_pathIds; }

protected:
    void tagFailed(const QString& tag) override;

private:
    DBIdProvider m_ids;
    QList<qint64> m_pathIds;
    VirtualPathList m_paths;
};

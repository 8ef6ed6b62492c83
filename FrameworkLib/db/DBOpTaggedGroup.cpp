#include "DBOpTaggedGroup.h"

#include "DBQueryWatcher.h"

DBOpTaggedGroup::DBOpTaggedGroup(QObject* parent)
    : DBOp(parent)
{
}

void DBOpTaggedGroup::addTaggedQuery(DBQueryGroup& group, const DBQuery& query, const DBQueryValues& values,
                                     const QString& tag)
{
    auto* watcher = new DBQueryWatcher(query, this);
    connect(watcher, &DBQueryWatcher::commited, this, [this, tag] { finish(tag, true); });
    connect(watcher, &DBQueryWatcher::failed, this, [this, tag] { finish(tag, false); });
    connect(watcher, &DBQueryWatcher::canceled, this, [this] { notifyCanceled(); });
    group.addQuery(query, values);
    m_pending.insert(tag);
}

void DBOpTaggedGroup::finish(const QString& tag, bool committed)
{
    if (!m_pending.remove(tag))
        return;
    if (!committed)
        m_failed << tag;
    if (m_pending.isEmpty() && isRunning())
        notifyDone();
}

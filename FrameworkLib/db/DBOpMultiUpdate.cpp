#include "DBOpMultiUpdate.h"

#include "DBQueryGroup.h"
#include "DBQueryWatcher.h"

DBOpMultiUpdate::DBOpMultiUpdate(const DBIdProvider& cache, const MediaList& items, QObject* parent)
    : DBOp(parent)
    , m_ids(cache)
    , m_items(items)
{
}

void DBOpMultiUpdate::start()
{
    DBQueryGroup group;
    group.priority = priority();
    group.splittable = true;
    group.targetDatabases = 1;
    const QStringList statements = queryStrings();
    const DBQuery::QueryLogic logic = queryLogic();
    for (const MediaItemPtr& item : qAsConst(m_items)) {
        if (!item)
            continue;
        DBQuery query(statements, logic, priority());
        const QHash<QString, QVariant> values = queryValues(item);
        const QString id = item->id().toString();
        auto* watcher = new DBQueryWatcher(query, this);
        connect(watcher, &DBQueryWatcher::commited, this, [this, id] { onQueryCommited(id); });
        connect(watcher, &DBQueryWatcher::canceled, this, [this, id] { onQueryCanceled(id); });
        connect(watcher, &DBQueryWatcher::failed, this, [this, id] { onQueryFailed(id); });
        group.addQuery(query, values);
        m_pending.insert(id, item);
    }
    m_items.clear();
    execQueryGroup(group);
}

void DBOpMultiUpdate::onQueryCommited(const QString& id)
{
    const MediaItemPtr item = m_pending.take(id);
    if (item)
        m_committed << item;
    finishIfDone();
}

void DBOpMultiUpdate::onQueryFailed(const QString& id)
{
    const MediaItemPtr item = m_pending.take(id);
    if (item)
        m_failed << item;
    finishIfDone();
}

void DBOpMultiUpdate::onQueryCanceled(const QString&)
{
    notifyCanceled();
}

void DBOpMultiUpdate::finishIfDone()
{
    if (m_pending.isEmpty() && isRunning())
        notifyDone();
}

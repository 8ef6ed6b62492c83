#include "DBOpMultiUpdate.h"

#include "DBManager.h"
#include "DBQueryGroup.h"
#include "DBQueryWatcher.h"
#include "DBSlotTable.h"

DBOpMultiUpdate::DBOpMultiUpdate(const DBIdProvider& cache, const MediaList& items, QObject* parent)
    : DBOp(parent)
    , m_ids(cache)
    , m_items(items)
{
}

namespace {
DBQueryGroup emptyGroup(int priority)
{
    DBQueryGroup group;
    group.priority = priority;
    group.splittable = true;
    group.targetDatabases = 1;
    return group;
}
} // namespace

void DBOpMultiUpdate::start()
{
    DBQueryGroup group = emptyGroup(priority());
    const QStringList statements = queryStrings();
    const DBQuery::QueryLogic logic = queryLogic();
    const DBQuery::DirectLogic direct = directLogic();
    bool handedOn = false;
    for (const MediaItemPtr& item : qAsConst(m_items)) {
        if (!item)
            continue;
        DBQuery query = direct ? DBQuery(statements, direct, priority()) : DBQuery(statements, logic, priority());
        QHash<QString, QVariant> values = queryValues(item);
        // Laid out here for the writer, which binds them by slot.
        if (direct)
            DBSlotTable::pack(values);
        const QString id = item->id().toString();
        auto* watcher = new DBQueryWatcher(query, DBQueryWatcher::OutcomesOnly, this);
        connect(watcher, &DBQueryWatcher::commited, this, [this, id] { onQueryCommited(id); });
        connect(watcher, &DBQueryWatcher::canceled, this, [this, id] { onQueryCanceled(id); });
        connect(watcher, &DBQueryWatcher::failed, this, [this, id] { onQueryFailed(id); });
        group.addQuery(query, values);
        m_sentValues.append(values);
        m_pending.insert(id, item);
        const QVariantList newValues = values.value(QStringLiteral(":attribvalueid")).toList();
        if (!newValues.isEmpty()) {
            m_ids.holdPendingValues(newValues);
            m_newValues.insert(id, newValues);
        }
        // The writer starts on the first items while the rest are built, in
        // the same order. Their outcomes are posted to this thread, so none
        // is heard before every item is pending.
        if (group.size() >= kHandOnQueries) {
            DBManager::execQueryGroup(group);
            group = emptyGroup(priority());
            handedOn = true;
        }
    }
    m_items.clear();
    if (handedOn && group.isEmpty())
        notifyStarted();
    else
        execQueryGroup(group);
    // Started from another thread than the operation's, outcomes may have
    // come in before it counted as running.
    finishIfDone();
}

void DBOpMultiUpdate::onQueryCommited(const QString& id)
{
    finish(id, true);
}

void DBOpMultiUpdate::onQueryFailed(const QString& id)
{
    finish(id, false);
}

void DBOpMultiUpdate::onQueryCanceled(const QString& id)
{
    m_ids.releasePendingValues(m_newValues.take(id));
    notifyCanceled();
}

void DBOpMultiUpdate::finish(const QString& id, bool committed)
{
    const MediaItemPtr item = m_pending.take(id);
    const QVariantList newValues = m_newValues.take(id);
    if (committed)
        m_ids.confirmPendingValues(newValues);
    else
        m_ids.releasePendingValues(newValues);
    if (item)
        (committed ? m_committed : m_failed) << item;
    finishIfDone();
}

void DBOpMultiUpdate::finishIfDone()
{
    if (m_pending.isEmpty() && isRunning())
        notifyDone();
}

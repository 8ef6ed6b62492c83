#include "DBOpMultiUpdate.h"

#include "DBManager.h"
#include "DBQueryGroup.h"
#include "DBQueryOutcomes.h"
#include "DBSlotTable.h"

#include <utility>

DBOpMultiUpdate::DBOpMultiUpdate(const DBIdProvider& cache, const MediaList& items, QObject* parent)
    : DBOp(parent)
    , m_ids(cache)
    , m_items(items)
{
}

namespace {
DBQueryGroup emptyGroup(int priority, bool whole)
{
    DBQueryGroup group;
    group.priority = priority;
    group.splittable = !whole;
    group.targetDatabases = 1;
    return group;
}
} // namespace

void DBOpMultiUpdate::start()
{
    const bool whole = committedTogether();
    DBQueryGroup group = emptyGroup(priority(), whole);
    const QStringList statements = queryStrings();
    const DBQuery::QueryLogic logic = queryLogic();
    const DBQuery::DirectLogic direct = directLogic();
    // The items' ends come in batches, in the order the writer settled them.
    m_outcomes = new DBQueryOutcomes(this);
    connect(m_outcomes, &DBQueryOutcomes::commited, this, [this](int tag) { onQueryEnded(tag, true); });
    connect(m_outcomes, &DBQueryOutcomes::failed, this, [this](int tag) { onQueryEnded(tag, false); });
    connect(m_outcomes, &DBQueryOutcomes::canceled, this, [this](int tag) { onQueryCanceled(tag); });
    connect(m_outcomes, &DBQueryOutcomes::batchHeard, this, [this] { freeDoneValues(); });
    m_sent.reserve(m_items.size());
    m_newValues.reserve(m_items.size());
    m_sentQueries.reserve(m_items.size());
    m_sentValues.reserve(m_items.size());
    bool handedOn = false;
    for (const MediaItemPtr& item : qAsConst(m_items)) {
        if (!item)
            continue;
        DBQuery query = direct ? DBQuery(statements, direct, priority()) : DBQuery(statements, logic, priority());
        QHash<QString, QVariant> values = queryValues(item);
        // Laid out here for the writer, which binds them by slot.
        if (direct)
            DBSlotTable::pack(values);
        const int tag = m_sent.size();
        query.setOutcomes(*m_outcomes, tag);
        group.addQuery(query, values);
        m_sent.append(item);
        ++m_unanswered;
        m_sentQueries.append(query);
        m_sentValues.append(values);
        const QVariantList newValues = values.value(QStringLiteral(":attribvalueid")).toList();
        if (!newValues.isEmpty())
            m_ids.holdPendingValues(newValues);
        m_newValues.append(newValues);
        // The writer starts on the first items while the rest are built, in
        // the same order. Their outcomes are posted to this thread, so none
        // is heard before every item is pending.
        if (!whole && group.size() >= kHandOnQueries) {
            DBManager::execQueryGroup(group);
            group = emptyGroup(priority(), whole);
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

void DBOpMultiUpdate::onQueryCanceled(int tag)
{
    if (tag >= 0 && tag < m_newValues.size())
        m_ids.releasePendingValues(std::exchange(m_newValues[tag], QVariantList()));
    notifyCanceled();
}

void DBOpMultiUpdate::onQueryEnded(int tag, bool committed)
{
    if (tag < 0 || tag >= m_sent.size() || !m_sent.at(tag))
        return;
    const MediaItemPtr item = std::exchange(m_sent[tag], nullptr);
    --m_unanswered;
    const QVariantList newValues = std::exchange(m_newValues[tag], QVariantList());
    if (committed)
        m_ids.confirmPendingValues(newValues);
    else
        m_ids.releasePendingValues(newValues);
    (committed ? m_committed : m_failed) << item;
    // Freed here unless the writer still holds them (freeDoneValues).
    if (!freeSent(tag))
        m_doneValues.append(tag);
    finishIfDone();
}

void DBOpMultiUpdate::freeDoneValues()
{
    // An item is answered while the writer may still hold the group its
    // values came in: those wait for the next batch.
    int kept = 0;
    for (const int tag : qAsConst(m_doneValues)) {
        if (!freeSent(tag))
            m_doneValues[kept++] = tag;
    }
    m_doneValues.resize(kept);
}

bool DBOpMultiUpdate::freeSent(int tag)
{
    // The writer lets go of a query's values with the query itself, when the
    // group that held the two ends.
    QHash<QString, QVariant>& values = m_sentValues[tag];
    if (!values.isDetached())
        return false;
    values = QHash<QString, QVariant>();
    m_sentQueries[tag] = m_noQuery;
    return true;
}

void DBOpMultiUpdate::finishIfDone()
{
    if (m_unanswered == 0 && isRunning())
        notifyDone();
}

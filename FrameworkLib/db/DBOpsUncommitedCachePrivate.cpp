/*
 * Keeps the registry of view filters and passes changed items to them. Each run first takes a
 * snapshot of the filters under the mutex through allFilters() and then works without the lock, so
 * receivers of the signals may look up or add filters meanwhile. beginBatch() and endBatch()
 * bracket a run of processItem() calls so that the filters emit their collected verdicts together.
 */
#include "DBOpsUncommitedCachePrivate.h"

#include <QMutexLocker>

DBOpsUncommitedCachePrivate::DBOpsUncommitedCachePrivate()
{
    m_filters.insert(DBOpsUncommitedCacheFilter::DynamicPathFilter, {});
    m_filters.insert(DBOpsUncommitedCacheFilter::SearchFilter, {});
}

DBOpsUncommitedCachePrivate::~DBOpsUncommitedCachePrivate()
{
    qDeleteAll(allFilters());
}

// On true the registry owns the filter; on false the caller still does. filterAdded() is called
// outside the lock because the mutex is not recursive: an override that looked up a filter would
// block on itself.
bool DBOpsUncommitedCachePrivate::addFilter(DBOpsUncommitedCacheFilter* filter)
{
    {
        QMutexLocker lock(&m_mutex);
        auto& filters = m_filters[filter->kind()];
        if (filters.contains(filter->path()))
            return false;
        filters.insert(filter->path(), filter);
    }
    filterAdded(filter);
    return true;
}

// Ownership passes to the caller, as the destructor deletes only filters still registered. The
// result is null when the kind or the path is not found.
DBOpsUncommitedCacheFilter* DBOpsUncommitedCachePrivate::takeFilter(int kind, const UniPath& path)
{
    QMutexLocker lock(&m_mutex);
    auto filters = m_filters.find(kind);
    return filters == m_filters.end() ? nullptr : filters->take(path);
}

QList<DBOpsUncommitedCacheFilter*> DBOpsUncommitedCachePrivate::takeFilters(int kind, const QList<UniPath>& paths)
{
    QList<DBOpsUncommitedCacheFilter*> taken;
    for (const UniPath& path : paths) {
        if (auto* filter = takeFilter(kind, path))
            taken << filter;
    }
    return taken;
}

bool DBOpsUncommitedCachePrivate::hasFilter(int kind, const UniPath& path) const
{
    QMutexLocker lock(&m_mutex);
    return m_filters.value(kind).contains(path);
}

UniPath DBOpsUncommitedCachePrivate::firstFilterPath(int kind) const
{
    QMutexLocker lock(&m_mutex);
    const auto filters = m_filters.value(kind);
    return filters.isEmpty() ? UniPath() : filters.constBegin().key();
}

QList<UniPath> DBOpsUncommitedCachePrivate::filterPaths(int kind) const
{
    QMutexLocker lock(&m_mutex);
    return m_filters.value(kind).keys();
}

QList<DBOpsUncommitedCacheFilter*> DBOpsUncommitedCachePrivate::allFilters() const
{
    QMutexLocker lock(&m_mutex);
    QList<DBOpsUncommitedCacheFilter*> all;
    for (const auto& filters : m_filters)
        all += filters.values();
    return all;
}

void DBOpsUncommitedCachePrivate::processItem(const MediaItemPtr& item)
{
    for (DBOpsUncommitedCacheFilter* filter : allFilters())
        filter->process(item);
}

void DBOpsUncommitedCachePrivate::processBatch(const MediaList& items)
{
    for (DBOpsUncommitedCacheFilter* filter : allFilters())
        filter->processBatch(items);
}

// Removed items are not judged: the signal is emitted for each filter directly, past its collected
// lists, even during a batch.
void DBOpsUncommitedCachePrivate::reportRemoved(const MediaList& items)
{
    if (items.isEmpty())
        return;
    const MediaList unique = uniqueMediaItems(items);
    for (DBOpsUncommitedCacheFilter* filter : allFilters())
        emit filter->filteredOuts(filter->path(), unique, filter->data());
}

void DBOpsUncommitedCachePrivate::beginBatch()
{
    {
        QMutexLocker lock(&m_mutex);
        // Batches do not nest: a second begin changes nothing, and the first endBatch() ends the
        // batch.
        if (m_batching)
            return;
        m_batching = true;
    }
    for (DBOpsUncommitedCacheFilter* filter : allFilters()) {
        filter->flush();
        filter->setCollecting(true);
    }
}

void DBOpsUncommitedCachePrivate::endBatch()
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_batching)
            return;
        m_batching = false;
    }
    for (DBOpsUncommitedCacheFilter* filter : allFilters()) {
        filter->flush();
        filter->setCollecting(false);
    }
}

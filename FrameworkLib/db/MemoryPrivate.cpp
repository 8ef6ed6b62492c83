/*
 * Holds the latest version of each added item and, apart from it, the removed ones, both by id.
 * addItems() stores and filters item by item inside one batch, while refilterAll() hands the whole
 * set to the filters again.
 */
#include "MemoryPrivate.h"

bool MemoryPrivate::enable()
{
    if (m_enabled)
        return true;
    m_items.clear();
    m_enabled = true;
    return true;
}

bool MemoryPrivate::disable()
{
    m_items.clear();
    m_enabled = false;
    return true;
}

void MemoryPrivate::addItems(const MediaList& items)
{
    beginBatch();
    for (const MediaItemPtr& item : items) {
        if (!item)
            continue;
        m_items.insert(item->id(), item);
        processItem(item);
    }
    endBatch();
}

void MemoryPrivate::removeItems(const MediaList& items)
{
    for (const MediaItemPtr& item : items) {
        if (item)
            m_removed.insert(item->id(), item);
    }
    reportRemoved(items);
}

QList<QUuid> MemoryPrivate::discardItems(const QList<QUuid>& ids)
{
    QList<QUuid> dropped;
    for (const QUuid& id : ids) {
        // Taken out before the test below, since || would skip a second removal once the first had
        // succeeded; an id held in both hashes is reported once.
        const bool held = m_items.remove(id) > 0;
        if (m_removed.remove(id) > 0 || held)
            dropped << id;
    }
    return dropped;
}

void MemoryPrivate::refilterAll()
{
    if (!allFilters().isEmpty())
        processBatch(m_items.values());
}

void MemoryPrivate::filterAdded(DBOpsUncommitedCacheFilter* filter)
{
    for (const MediaItemPtr& item : qAsConst(m_items))
        filter->process(item);
}

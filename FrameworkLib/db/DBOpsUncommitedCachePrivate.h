#pragma once

#include "DBOpsUncommitedCacheFilter.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QUuid>

// The store of the cache of uncommitted changes, with the registry of its
// filters (by kind, then path), which it owns. The registry's mutex guards
// the registry only: filters run, and emit their verdicts, after it is
// released, so a receiver may call back into the registry.
class DBOpsUncommitedCachePrivate
{
public:
    DBOpsUncommitedCachePrivate();
    virtual ~DBOpsUncommitedCachePrivate();

    virtual bool enable() = 0;
    virtual bool disable() = 0;
    virtual void addItems(const MediaList& items) = 0;
    virtual void removeItems(const MediaList& items) = 0;
    virtual QList<QUuid> discardItems(const QList<QUuid>& ids) = 0;
    virtual bool isEnabled() const = 0;
    virtual QList<QUuid> itemIds() const = 0;
    virtual void refilterAll() = 0;
    virtual void filterAdded(DBOpsUncommitedCacheFilter* filter) = 0;

    // False, nothing changed, when a filter of that kind and path is registered.
    bool addFilter(DBOpsUncommitedCacheFilter* filter);
    DBOpsUncommitedCacheFilter* takeFilter(int kind, const UniPath& path);
    QList<DBOpsUncommitedCacheFilter*> takeFilters(int kind, const QList<UniPath>& paths);
    bool hasFilter(int kind, const UniPath& path) const;
    UniPath firstFilterPath(int kind) const;
    QList<UniPath> filterPaths(int kind) const;

    void processItem(const MediaItemPtr& item);
    void processBatch(const MediaList& items);
    // Every filter reports the items out.
    void reportRemoved(const MediaList& items);
    // Filters collect from beginBatch until endBatch, then flush once.
    void beginBatch();
    void endBatch();

protected:
    // The registered filters, kind by kind.
    QList<DBOpsUncommitedCacheFilter*> allFilters() const;

private:
    mutable QMutex m_mutex;
    QMap<int, QHash<UniPath, DBOpsUncommitedCacheFilter*>> m_filters;
    bool m_batching = false;
};

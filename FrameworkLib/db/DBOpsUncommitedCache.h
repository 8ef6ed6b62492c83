#pragma once

#include "DBOperationType.h"
#include "MediaList.h"
#include "SearchTextParser.h"
#include "UniPath.h"

#include <QHash>
#include <QDebug>
#include <QObject>
#include <QUuid>
#include <QVariant>

#include <memory>

class DBOpsUncommitedCacheFilter;
class DBOpsUncommitedCachePrivate;

// Keeps the items of catalog operations that have started but not yet
// committed visible to the pool's searches and smart collections: the
// latest version of each item, counted by the operations that carry it,
// runs through filters that report it in or out of their views. Lives on
// the media items pool's worker thread.
class DBOpsUncommitedCache : public QObject
{
    Q_OBJECT
public:
    enum StoreKind { DatabaseStore = 0, MemoryStore = 1, FTSDatabaseStore = 2 };

    // The pool uses the memory store, the only one that runs filters; the
    // two SQL stores keep searchable copies only. Another kind gives a cache
    // that cannot be enabled (with a log line).
    explicit DBOpsUncommitedCache(int storeKind, QObject* parent = nullptr);
    ~DBOpsUncommitedCache() override;

    bool setEnabled(bool on);
    bool isEnabled() const;

    // Registers the filter (the cache owns it) and hands its verdicts on the
    // items cached so far to ins and outs; a filter whose kind and path are
    // taken already is deleted.
    void installFilter(DBOpsUncommitedCacheFilter* filter, MediaList* ins, MediaList* outs);
    void addSearchFilter(const UniPath& path, const QStringList& tokens, const QStringList& exactTokens,
                         const VirtualPathSet& virtualPaths, MediaList* ins, MediaList* outs, const QUuid& searchId);
    // The same with the property criteria of the search text.
    void addSearchFilter(const UniPath& path, const SearchTextParser& search, const VirtualPathSet& virtualPaths,
                         MediaList* ins, MediaList* outs, const QUuid& searchId);
    void removeSearchFilter();
    void removeDynamicPathFilters();

    // How many unfinished operations carry each item.
    QHash<QUuid, int> referenceCounts() const { return m_counts; }
    // The counts for diagnostics: "[(id,count),(id,count)]" in hash order.
    QString referenceCountsText() const;
    QList<QUuid> cachedItemIds() const;

signals:
    void filteredOuts(const UniPath& path, const MediaList& mis, const QVariant& data);
    void filteredIns(const UniPath& path, const MediaList& mis, const QVariant& data);

public slots:
    bool filterMediaItemsChange(DBOperationType dbOpType, const MediaList& mis);
    bool cacheMediaItemsChange(DBOperationType dbOpType, const MediaList& mis);
    bool discardMediaItemsChange(DBOperationType dbOpType, const MediaList& mis);
    void watchDynamicVirtualPath(const VirtualPath& vp);

private:
    QHash<QUuid, int> m_counts;
    std::unique_ptr<DBOpsUncommitedCachePrivate> m_store;
    int m_storeKind = -1;
};

QDebug operator<<(QDebug debug, const DBOpsUncommitedCache& cache);

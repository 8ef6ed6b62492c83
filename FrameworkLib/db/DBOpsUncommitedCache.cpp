/*
 * Tracks items whose catalog operations are still under way, so that views can take them into
 * account before the commit. A starting operation passes its items to cacheMediaItemsChange, which
 * updates the store and raises a count per item; discardMediaItemsChange lowers the counts and
 * releases items that reach zero. Filters live in the store and their verdicts are passed on as
 * this object's signals. Without an enabled store the calls change nothing, apart from setEnabled.
 */
#include "DBOpsUncommitedCache.h"

#include "DBOpsUncommitedCacheDynamicPathFilter.h"
#include "DBOpsUncommitedCacheSearchFilter.h"
#include "DatabasePrivate.h"
#include "FTSDatabasePrivate.h"
#include "LogToConsole.h"
#include "MemoryPrivate.h"

DBOpsUncommitedCache::DBOpsUncommitedCache(int storeKind, QObject* parent)
    : QObject(parent)
{
    // Queued signals and slots can only carry argument types the meta-object system knows, so
    // these are registered before any connection is used.
    qRegisterMetaType<UniPath>("UniPath");
    qRegisterMetaType<MediaList>("MediaList");
    qRegisterMetaType<DBOperationType>("DBOperationType");
    VirtualPaths::registerMetaTypes();
    switch (storeKind) {
    case DatabaseStore:
        m_store = std::make_unique<DatabasePrivate>();
        break;
    case MemoryStore:
        m_store = std::make_unique<MemoryPrivate>();
        break;
    case FTSDatabaseStore:
        m_store = std::make_unique<FTSDatabasePrivate>();
        break;
    default:
        LogToConsole(QStringLiteral("DBOpsUncommitedCache: there is no store of kind %1; uncommitted changes are not "
                                    "shown.")
                         .arg(storeKind));
        break;
    }
    // -1 marks a cache without a store. m_store is then null, which isEnabled and setEnabled check
    // for the other methods.
    m_storeKind = m_store ? storeKind : -1;
}

DBOpsUncommitedCache::~DBOpsUncommitedCache() = default;

// Returns whether the cache is now in the wanted state: true at once if it already was, false if
// there is no store.
bool DBOpsUncommitedCache::setEnabled(bool on)
{
    if (!m_store)
        return false;
    if (m_store->isEnabled() == on)
        return true;
    return on ? m_store->enable() : m_store->disable();
}

bool DBOpsUncommitedCache::isEnabled() const
{
    return m_store && m_store->isEnabled();
}

QString DBOpsUncommitedCache::referenceCountsText() const
{
    QStringList entries;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        entries << QStringLiteral("(%1,%2)").arg(it.key().toString()).arg(it.value());
    return QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']');
}

QDebug operator<<(QDebug debug, const DBOpsUncommitedCache& cache)
{
    debug << cache.referenceCountsText();
    return debug;
}

QList<QUuid> DBOpsUncommitedCache::cachedItemIds() const
{
    return m_store ? m_store->itemIds() : QList<QUuid>();
}

// Takes ownership of the filter on every path, so the caller must not use it afterwards. If the
// cache is disabled or the filter is refused, ins and outs are left untouched.
void DBOpsUncommitedCache::installFilter(DBOpsUncommitedCacheFilter* filter, MediaList* ins, MediaList* outs)
{
    if (!filter)
        return;
    if (!isEnabled()) {
        delete filter;
        return;
    }
    // Qt does not move an object that has a parent to another thread, so the parent is cleared
    // first. The move itself has to be made from the thread the filter lives in.
    filter->setParent(nullptr);
    filter->moveToThread(thread());
    connect(filter, &DBOpsUncommitedCacheFilter::filteredIns, this, &DBOpsUncommitedCache::filteredIns);
    connect(filter, &DBOpsUncommitedCacheFilter::filteredOuts, this, &DBOpsUncommitedCache::filteredOuts);
    // Collecting is on while the store takes the filter in, so the verdicts on items already
    // cached can be read from ins() and outs() below. It is switched off again once they are
    // copied.
    filter->setCollecting(true);
    if (!m_store->addFilter(filter)) {
        filter->deleteLater();
        return;
    }
    // Either list may be null if the caller does not want that side.
    if (ins)
        *ins = uniqueMediaItems(filter->ins());
    if (outs)
        *outs = uniqueMediaItems(filter->outs());
    filter->setCollecting(false);
    filter->clearCollected();
}

void DBOpsUncommitedCache::addSearchFilter(const UniPath& path, const QStringList& tokens, const QStringList& exactTokens,
                                           const VirtualPathSet& virtualPaths, MediaList* ins, MediaList* outs,
                                           const QUuid& searchId)
{
    // Checked before the filter is built, which saves creating one that installFilter would only
    // delete.
    if (!isEnabled())
        return;
    installFilter(new DBOpsUncommitedCacheSearchFilter(path, tokens, exactTokens, virtualPaths, searchId), ins, outs);
}

void DBOpsUncommitedCache::addSearchFilter(const UniPath& path, const SearchTextParser& search,
                                           const VirtualPathSet& virtualPaths, MediaList* ins, MediaList* outs,
                                           const QUuid& searchId)
{
    if (!isEnabled())
        return;
    installFilter(new DBOpsUncommitedCacheSearchFilter(path, search, virtualPaths, searchId), ins, outs);
}

// Removes one search filter, the one at the first path the store reports. takeFilter hands it
// back, so it is deleted here, through the event loop.
void DBOpsUncommitedCache::removeSearchFilter()
{
    if (!isEnabled())
        return;
    const UniPath first = m_store->firstFilterPath(DBOpsUncommitedCacheFilter::SearchFilter);
    if (auto* filter = m_store->takeFilter(DBOpsUncommitedCacheFilter::SearchFilter, first))
        filter->deleteLater();
}

void DBOpsUncommitedCache::removeDynamicPathFilters()
{
    if (!isEnabled())
        return;
    const int kind = DBOpsUncommitedCacheFilter::DynamicPathFilter;
    for (DBOpsUncommitedCacheFilter* filter : m_store->takeFilters(kind, m_store->filterPaths(kind)))
        filter->deleteLater();
}

// Runs the batch through the filters without caching or counting it, so no matching discard is
// needed. Returns true only if the filters ran.
bool DBOpsUncommitedCache::filterMediaItemsChange(DBOperationType dbOpType, const MediaList& mis)
{
    // Only the memory store runs filters.
    if (dbOpType != DBOpUpdateEdit || !isEnabled() || m_storeKind != MemoryStore)
        return false;
    m_store->processBatch(mis);
    return true;
}

// Relies on the numeric order of DBOperationType. Kinds 1 to 3 take items out of the store; 0 and
// 4 to 8 put them in, so DBOpMove (7) adds. A new kind must be numbered with this in mind.
bool DBOpsUncommitedCache::cacheMediaItemsChange(DBOperationType dbOpType, const MediaList& mis)
{
    if (!isEnabled() || dbOpType < DBOpAdd || dbOpType > DBOpDeletePaths)
        return false;
    // Kinds 9 to 11, sidecar, file and path deletion, are accepted but neither stored nor counted;
    // discardMediaItemsChange skips the same kinds to keep the counts even.
    if (dbOpType >= DBOpUpdateSidecar)
        return true;
    if (dbOpType >= DBOpMarkDeleted && dbOpType <= DBOpPurge)
        m_store->removeItems(mis);
    else
        m_store->addItems(mis);
    // Removals are counted too, since their operations are discarded like the others. An item
    // listed twice counts twice, so the discard must get the same list.
    for (const MediaItemPtr& item : mis) {
        if (item)
            ++m_counts[item->id()];
    }
    return true;
}

// Undoes one cacheMediaItemsChange. An item carried by two operations has count 2; the first
// discard leaves 1 and keeps it cached, the second reaches 0 and releases it.
bool DBOpsUncommitedCache::discardMediaItemsChange(DBOperationType dbOpType, const MediaList& mis)
{
    if (!isEnabled() || dbOpType < DBOpAdd || dbOpType > DBOpDeletePaths)
        return false;
    if (dbOpType >= DBOpUpdateSidecar)
        return true;
    QList<QUuid> released;
    for (const MediaItemPtr& item : mis) {
        if (!item)
            continue;
        const auto count = m_counts.find(item->id());
        // Items that were not counted, such as those of an operation begun while the cache was
        // disabled, are passed over so that no count goes below zero.
        if (count == m_counts.end())
            continue;
        if (--count.value() == 0) {
            released << item->id();
            // Erasing the entry keeps m_counts to items still in use. The iterator is not used
            // again after this.
            m_counts.erase(count);
        }
    }
    // Released in one call after the loop, with only the ids no operation carries any more.
    m_store->discardItems(released);
    return true;
}

void DBOpsUncommitedCache::watchDynamicVirtualPath(const VirtualPath& vp)
{
    if (!isEnabled())
        return;
    const UniPath path(vp, 0);
    // Watching the same path again keeps the existing filter, and no second one is built just to
    // be refused.
    if (m_store->hasFilter(DBOpsUncommitedCacheFilter::DynamicPathFilter, path))
        return;
    installFilter(new DBOpsUncommitedCacheDynamicPathFilter(path), nullptr, nullptr);
}

/*
 * Keeps the one media items pool of the process behind a mutex and decides, whenever it is asked
 * for, whether to hand out the present pool, replace one whose catalog has closed, make a first
 * one or answer null. A replacement raises a counter and then tells the holders of the earlier
 * pool by signal. The rest is the behaviour a pool has unless its class overrides it: empty
 * answers, null requests and changes that do nothing. Apart from that, a table of item handles by
 * id is kept under a mutex of its own.
 */
#include "AbstractMediaItemsPoolPrivate.h"

#include "DBManager.h"
#include "LiteMediaItemsPoolPrivate.h"
#include "FolderString.h"
#include "LogToConsole.h"
#include "MediaItemsPoolPrivate.h"
#include "MediaItemsWatcher.h"
#include "VirtualPathsPoolPrivate.h"

#include <QMutexLocker>

#include <atomic>

bool AbstractMediaItemsPoolPrivate::s_noDatabase = false;

namespace {

// The mutex guards both other fields. The pool reference held here keeps the pool alive even when
// no caller holds it.
struct ProcessPool
{
    QMutex mutex;
    AbstractMediaItemsPoolPrivate::Ptr pool;
    bool catalogRequired = false;
};

ProcessPool& processPool()
{
    // Built on the first call, which the language makes thread-safe, so callers do not depend on
    // the order in which static objects are initialised.
    static ProcessPool instance;
    return instance;
}

// Atomic because generation() reads it without the process mutex.
std::atomic<int> g_replacements { 0 };

// A catalog's pool whose catalog has closed: none is open, or the one open
// is a later opening. An opening that is closing still has its pool.
bool overClosedCatalog(const AbstractMediaItemsPoolPrivate::Ptr& pool)
{
    // The cast gives null for no pool and for a pool without a catalog. Both answer false here, so
    // instance() never replaces a pool without a catalog.
    const auto* catalogPool = dynamic_cast<const MediaItemsPoolPrivate*>(pool.get());
    // With a pool of generation 3: no open catalog gives true, an open catalog of generation 4
    // gives true, one of generation 3 gives false.
    return catalogPool && (!DBManager::isOpen() || catalogPool->catalogGeneration() != DBManager::catalogGeneration());
}

} // namespace

AbstractMediaItemsPoolPrivate::AbstractMediaItemsPoolPrivate()
{
    // Done before any signal of the pool can be emitted: a queued connection drops a call whose
    // argument types are not registered.
    registerMetaTypes();
}

AbstractMediaItemsPoolPrivate::~AbstractMediaItemsPoolPrivate() = default;

MediaFilesByPath AbstractMediaItemsPoolPrivate::mediaFilesByHashAndPath(const QUuid& hash, bool* loading)
{
    MediaFilesByPath byPath;
    for (const MediaFile& file : mediaFilesByHash(hash, loading))
        byPath.insert(file.path(), file);
    return byPath;
}

// The reader's epoch and position are ignored. Since each answer lists all paths under a new
// epoch, a reader cannot take it for a continuation of the one before.
HashArrivals AbstractMediaItemsPoolPrivate::mediaFileArrivals(const QUuid& hash, quint64, int)
{
    // Shared by all pools of the process, so two pools never give the same epoch. The first answer
    // gets 2^63 + 1, the next 2^63 + 2.
    static std::atomic<quint64> epochs{0};
    HashArrivals answer;
    const MediaFilesByPath files = mediaFilesByHashAndPath(hash, nullptr);
    // The top half of the epochs: never one a journal gives.
    answer.epoch = (quint64(1) << 63) | ++epochs;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        answer.paths << it.key();
    answer.end = answer.paths.size();
    return answer;
}

AbstractMediaItemsPoolPrivate::Ptr AbstractMediaItemsPoolPrivate::catalogInstance()
{
    {
        // The lock ends with this block because instance() takes the same mutex, which is not
        // recursive; calling it from inside would deadlock.
        ProcessPool& process = processPool();
        QMutexLocker locker(&process.mutex);
        if (process.pool && !overClosedCatalog(process.pool))
            return process.pool;
    }
    return DBManager::isOpen() ? instance() : nullptr;
}

AbstractMediaItemsPoolPrivate::Ptr AbstractMediaItemsPoolPrivate::instance(const std::shared_ptr<DBThread>& thread)
{
    ProcessPool& process = processPool();
    // A closed catalog's pool goes once the lock is released: its end may
    // ask for the pool again.
    Ptr ended;
    // Declared after ended on purpose: locals are destroyed in reverse order, so the mutex is
    // released before the earlier pool can be destroyed.
    QMutexLocker locker(&process.mutex);
    if (process.pool) {
        // A catalog opened after an earlier one closed gets a pool of its
        // own: the earlier pool's thread has ended, so its loads would never
        // be answered. Until a later catalog is open, the pool stays.
        if (!overClosedCatalog(process.pool) || !DBManager::isOpen())
            return process.pool;
        LogToConsole(QStringLiteral("MediaItemsPoolPrivate::instance: the earlier catalog has closed; "
                                    "a new media items pool is made over this catalog"));
        // Leaves process.pool null. Each way out from here with ended set must fill it again:
        // either the earlier pool is put back or a new one is stored.
        ended = std::move(process.pool);
    }
    // The caller's thread goes before the catalog's own, and counts only when a pool is made; a
    // pool that is kept ignores it.
    std::shared_ptr<DBThread> offered = thread;
    if (!offered && DBManager::isOpen())
        offered = DBManager::mediaItemsPoolThread();
    // Without a thread of its own the new catalog cannot have a pool; the
    // one before stays rather than one without a catalog.
    if (!offered && ended) {
        // Nothing was replaced, so the counter stays and replaced() is not sent.
        process.pool = std::move(ended);
        return process.pool;
    }
    if (offered) {
        // The store's keywords came from the closed catalog; emptied before
        // the new pool starts reading the new one's.
        if (ended)
            VirtualPathsPoolPrivate::forgetCatalogPaths(VirtualPath::KeywordScheme);
        // Made under the mutex, so callers arriving meanwhile wait and get this same pool. The
        // constructor must therefore not ask for instance() itself.
        process.pool = Ptr(new MediaItemsPoolPrivate(offered));
        if (ended) {
            ++g_replacements;
            // Copied while still locked, since process.pool may not be read after the unlock.
            const Ptr made = process.pool;
            // Directly connected slots run inside the emit and may call instance(). By then the
            // mutex is free, the counter raised and the new pool in place, so they get the new
            // one.
            locker.unlock();
            emit ended->replaced();
            return made;
        }
    } else if (DBManager::isOpen()) {
        // The open catalog's pool thread has ended (it is closing): a pool
        // without the catalog would hide it.
        LogToConsole(QStringLiteral("MediaItemsPoolPrivate::instance: the catalog's pool thread has ended; "
                                    "no media items pool is made."));
        return nullptr;
    } else if (process.catalogRequired) {
        LogToConsole(QStringLiteral("MediaItemsPoolPrivate::instance: the catalog is not open yet; "
                                    "no media items pool is made before it is."));
        return nullptr;
    } else {
        // This choice is final: a catalog opened later does not displace this pool.
        process.pool = Ptr(new LiteMediaItemsPoolPrivate);
    }
    return process.pool;
}

// A first pool does not count: the value is 0 after it and 1 after the first replacement.
int AbstractMediaItemsPoolPrivate::generation()
{
    return g_replacements;
}

// Takes effect in later calls of instance() that find no pool; a pool already made is not touched.
void AbstractMediaItemsPoolPrivate::setCatalogRequired(bool required)
{
    ProcessPool& process = processPool();
    QMutexLocker locker(&process.mutex);
    process.catalogRequired = required;
}

bool AbstractMediaItemsPoolPrivate::hasNoDatabase()
{
    return s_noDatabase;
}

void AbstractMediaItemsPoolPrivate::registerMetaTypes()
{
    static std::atomic<bool> done { false };
    // The exchange lets exactly one caller through, however many pools are constructed.
    if (done.exchange(true))
        return;
    MediaItem::registerMetaType();
    // The names match the spelling in the signal declarations, because queued connections look
    // argument types up by name.
    qRegisterMetaType<MediaList>("MediaList");
    qRegisterMetaType<MediaFileList>("MediaFileList");
    qRegisterMetaType<VirtualPath>("VirtualPath");
    qRegisterMetaType<VirtualMediaItem>("VirtualMediaItem");
    qRegisterMetaType<QSet<QUuid>>("QSet<QUuid>");
    qRegisterMetaType<UniPath>("UniPath");
    qRegisterMetaType<MediaItemsRequest>("MediaItemsRequest");
    // A set of folders read through a QVariant as any sequence is.
    qRegisterMetaType<QSet<FolderString>>("QSet<FolderString>");
    qRegisterMetaType<PoolRequestPrivate>("PoolRequestPrivate");
}

QPair<MediaFileList, bool> AbstractMediaItemsPoolPrivate::folderMediaFiles(const QString&, MediaItemsWatcher*)
{
    // False says that no load was queued, so the caller has no later answer to wait for.
    return { {}, false };
}

QPair<QStringList, bool> AbstractMediaItemsPoolPrivate::subfolders(const QString&, MediaItemsWatcher*)
{
    return { {}, false };
}

QPair<QSet<QUuid>, bool> AbstractMediaItemsPoolPrivate::searchMediaItems(const SearchTextParser&, const VirtualPath&, bool,
                                                                          bool, MediaItemsWatcher*, QUuid* searchId)
{
    // Overwrites an id left from an earlier search, so the caller does not go on matching answers
    // to that one.
    if (searchId)
        *searchId = QUuid();
    return { {}, false };
}

bool AbstractMediaItemsPoolPrivate::isSearchable(const SearchTextParser& search, const VirtualPath& scope)
{
    // One of the three is enough: a search with a single keyword and no text passes, while one
    // with all three empty fails whatever the scope.
    const bool asksSomething = !search.text().isEmpty() || !search.properties().isEmpty() || !search.keywords().isEmpty();
    // A smart collection's own query is part of its scope: keywords alone
    // narrow it as they narrow a folder. An empty scope is one without a
    // scheme or levels, or a smart collection whose query is empty.
    return asksSomething && !scope.isEmpty();
}

// The flag is not written, so the caller has to initialise it before the call.
MediaFile AbstractMediaItemsPoolPrivate::mediaFile(const FilePathString&, bool&)
{
    return MediaFile();
}

void AbstractMediaItemsPoolPrivate::addMediaItems(const QString&, const MediaFileList&) {}
void AbstractMediaItemsPoolPrivate::delMediaItem(const MediaFile&) {}
void AbstractMediaItemsPoolPrivate::moveMediaItem(const MediaFile&, const MediaFile&) {}
void AbstractMediaItemsPoolPrivate::updateSidecarFile(const MediaFile&, const QDateTime&) {}

void AbstractMediaItemsPoolPrivate::updateMediaItem(const MediaFile&, const VirtualMediaItem&, bool) {}

bool AbstractMediaItemsPoolPrivate::updateMediaItemProperty(const MediaItemPtr&, int)
{
    return false;
}

void AbstractMediaItemsPoolPrivate::copyMediaItem(const MediaFile&, const VirtualMediaItem&, bool) {}

bool AbstractMediaItemsPoolPrivate::fillMediaItem(const VirtualMediaItem&)
{
    return false;
}

void AbstractMediaItemsPoolPrivate::restoreMediaItem(const VirtualMediaItem&, bool) {}

void AbstractMediaItemsPoolPrivate::checkPoolConsistency(const QString&) {}

void AbstractMediaItemsPoolPrivate::checkPoolVsFS(const QString&) {}

void AbstractMediaItemsPoolPrivate::checkPoolVsFSVsDB(const QString&) {}

OrderedMediaCollection AbstractMediaItemsPoolPrivate::cachedVirtualPathItems(const VirtualPath&, bool, bool* loading)
{
    if (loading)
        *loading = false;
    return OrderedMediaCollection();
}

OrderedMediaCollection AbstractMediaItemsPoolPrivate::virtualPathItems(const VirtualPath& vp, bool recursive,
                                                                       bool* loading, bool, MediaItemsWatcher*)
{
    // A virtual call: a pool that overrides only the cached form answers here with it too. Nothing
    // is queued and the watcher is not told.
    return cachedVirtualPathItems(vp, recursive, loading);
}

QSet<QString> AbstractMediaItemsPoolPrivate::virtualPathFolders(const VirtualPath&, bool, bool*, bool, MediaItemsWatcher*)
{
    return {};
}

MediaList AbstractMediaItemsPoolPrivate::removeVirtualCopies(QObject*, const MediaList&)
{
    return {};
}

PoolRequest* AbstractMediaItemsPoolPrivate::submitRequest(const MediaItemPtr&)
{
    // Null rather than a failed request, so callers must test the result before connecting to it.
    return nullptr;
}

MediaList AbstractMediaItemsPoolPrivate::findMediaItems(const MediaList&, bool&)
{
    return {};
}

VirtualMediaItem AbstractMediaItemsPoolPrivate::virtualMediaItem(const VirtualMediaItem&, bool&)
{
    return VirtualMediaItem();
}

VirtualMediaItem AbstractMediaItemsPoolPrivate::itemAtFilePath(const MediaItemPtr&, bool* notLoaded)
{
    if (notLoaded)
        *notLoaded = false;
    return VirtualMediaItem();
}

PoolRequest* AbstractMediaItemsPoolPrivate::deleteVirtualPath(const VirtualPath&)
{
    return nullptr;
}

PoolRequest* AbstractMediaItemsPoolPrivate::moveVirtualPath(const VirtualPath&, const VirtualPath&)
{
    return nullptr;
}

PoolRequest* AbstractMediaItemsPoolPrivate::copyVirtualPath(const VirtualPath&, const VirtualPath&, bool)
{
    return nullptr;
}

PoolRequest* AbstractMediaItemsPoolPrivate::restoreVirtualPathMembers(const VirtualPathMembers&)
{
    return nullptr;
}

void AbstractMediaItemsPoolPrivate::restoreVirtualCopies(QObject*, const MediaList&) {}

bool AbstractMediaItemsPoolPrivate::hasPendingChanges()
{
    return false;
}

bool AbstractMediaItemsPoolPrivate::hasUnwrittenChanges()
{
    return false;
}

void AbstractMediaItemsPoolPrivate::whenWritten(QObject* context, std::function<void()> then)
{
    // Queued even when context lives on the calling thread, so the function never runs inside this
    // call. If context is destroyed first, the call is dropped.
    QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
}

bool AbstractMediaItemsPoolPrivate::waitForFlush(int)
{
    // Nothing is ever pending here, so the hand-over counts as done and the limit is not used.
    return true;
}

void AbstractMediaItemsPoolPrivate::requestFlush()
{
}

// Works by id alone: adding a second handle with the same id replaces the first, and removing
// takes out whichever handle is registered under that id.
void AbstractMediaItemsPoolPrivate::registerItem(const MediaItemPtr& item, bool add)
{
    if (!item)
        return;
    QMutexLocker locker(&m_registeredItemsMutex);
    if (add)
        m_registeredItems.insert(item->id(), item);
    else
        m_registeredItems.remove(item->id());
}

void AbstractMediaItemsPoolPrivate::registerItems(const MediaList& items, bool add)
{
    if (items.isEmpty())
        return;
    // One lock for the whole list, so registeredItem() on another thread sees the table before or
    // after the batch, never halfway.
    QMutexLocker locker(&m_registeredItemsMutex);
    for (const MediaItemPtr& item : items) {
        if (!item)
            continue;
        if (add)
            m_registeredItems.insert(item->id(), item);
        else
            m_registeredItems.remove(item->id());
    }
}

MediaItemPtr AbstractMediaItemsPoolPrivate::registeredItem(const QUuid& id) const
{
    QMutexLocker locker(&m_registeredItemsMutex);
    return m_registeredItems.value(id);
}

void AbstractMediaItemsPoolPrivate::watch(MediaItemsWatcher* watcher, const VirtualPath& path, bool recursive,
                                          bool loading)
{
    // A null watcher is allowed and means the caller follows no answers.
    if (watcher)
        watcher->watch(this, path, recursive, loading);
}

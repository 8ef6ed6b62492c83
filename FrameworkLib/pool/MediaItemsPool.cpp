/*
 * A facade over the shared item pool. Questions go through pool(), which fetches the current pool
 * when the pool or catalog generation has changed, and answers that come later arrive through
 * watchers and leave as this object's signals. Listing, search and path folders each keep one
 * watcher, dropped when the next question of that kind is asked, so late answers to the old one
 * stay out; other loads get a watcher of their own. When the pool changes, the kept watchers are
 * dropped and poolReplaced is queued. Without a pool, questions get an empty answer.
 */
#include "MediaItemsPool.h"

#include "DBManager.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaItemsWatcher.h"

MediaItemsPool::MediaItemsPool(const QString& name, int urgent, QObject* parent, Making making)
    : QObject(parent)
    , m_name(name)
    , m_urgent(urgent)
    , m_making(making)
{
    // Makes the connections to the pool before the first question. Nothing is announced, as there
    // was no pool before.
    pool();
}

MediaItemsPool::~MediaItemsPool() = default;

AbstractMediaItemsPoolPrivate::Ptr MediaItemsPool::pool()
{
    // Both numbers are read before the pool is fetched. If one changes in between, the older
    // number is stored and the next call looks again.
    const int poolGeneration = AbstractMediaItemsPoolPrivate::generation();
    const int catalogGeneration = DBManager::catalogGeneration();
    if (m_pool && poolGeneration == m_poolGeneration && catalogGeneration == m_catalogGeneration)
        return m_pool;
    AbstractMediaItemsPoolPrivate::Ptr next = m_making == Making::CatalogPoolOnly
        ? AbstractMediaItemsPoolPrivate::catalogInstance()
        : AbstractMediaItemsPoolPrivate::instance();
    m_poolGeneration = poolGeneration;
    m_catalogGeneration = catalogGeneration;
    // The generation moved but the pool is the same, so its connections and watchers stay as they
    // are.
    if (next == m_pool)
        return m_pool;
    // A pool of a closed catalog answers nothing more.
    const bool replaced = m_pool != nullptr;
    // Must come before the assignment: it disconnects from the pool that m_pool still points to.
    releasePool();
    m_pool = std::move(next);
    // Queued because pool() runs in the middle of a question: a direct receiver would call back
    // into the facade before that question had its answer.
    if (replaced)
        QMetaObject::invokeMethod(this, &MediaItemsPool::poolReplaced, Qt::QueuedConnection);
    if (m_pool) {
        // Queued, so the handlers run in this object's thread once the pool has finished emitting.
        // The first one calls pool(), which may give up this facade's reference to the very pool
        // that emitted.
        const auto queued = Qt::QueuedConnection;
        // Wakes a facade that asks nothing for a while.
        connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::replaced, this, [this] { pool(); }, queued);
        connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::ended, this, &MediaItemsPool::poolEnded, queued);
        connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::mediaFilesLoadFinished, this,
                &MediaItemsPool::mediaFilesLoadFinished, queued);
        // Its waiters get an empty answer and ask again; the log says why.
        connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::mediaFilesLoadFailed, this,
                [this](QUuid hash) {
                    LogToConsole(QStringLiteral("MediaItemsPool %1: the files of content %2 could not be read from "
                                                "the catalog.")
                                     .arg(m_name, hash.toString()));
                },
                queued);
        followLoadsForInspector();
    }
    return m_pool;
}

void MediaItemsPool::releasePool()
{
    if (!m_pool)
        return;
    // The pool may live on through other holders, so dropping the reference alone would not stop
    // its signals.
    disconnect(m_pool.get(), nullptr, this, nullptr);
    disconnect(m_inspection);
    m_inspection = QMetaObject::Connection();
    dropWatcher(m_itemsWatcher);
    dropWatcher(m_searchWatcher);
    dropWatcher(m_foldersWatcher);
    m_pool.reset();
}

void MediaItemsPool::followLoadsForInspector()
{
    // Every path load of the pool reaches every facade that listens, so only
    // a facade with an inspector listens.
    if (!m_inspector) {
        disconnect(m_inspection);
        m_inspection = QMetaObject::Connection();
    } else if (m_pool && !m_inspection) {
        // Connects only when no connection stands; a second one would hand the inspector every
        // list twice.
        m_inspection = connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::virtualPathLoaded, this,
                               &MediaItemsPool::onAnyVirtualPathLoaded, Qt::QueuedConnection);
    }
}

// For questions that do not replace one another: no member points to the watcher, so several can
// be waiting at once, and neither a later question nor a change of pool drops it.
MediaItemsWatcher* MediaItemsPool::singleWatcher(int mode)
{
    auto* watcher = new MediaItemsWatcher(mode, this);
    connect(watcher, &MediaItemsWatcher::virtualPathLoaded, this, &MediaItemsPool::onVirtualPathLoaded);
    connect(watcher, &MediaItemsWatcher::virtualPathLoadFailed, this, [this](VirtualPath vp, bool) {
        emit virtualPathLoadFailed(vp);
    });
    connect(watcher, &MediaItemsWatcher::mediaFoldersRetrieved, this, &MediaItemsPool::mediaFoldersRetrieved);
    connect(watcher, &MediaItemsWatcher::mediaFoldersLoadFailed, this, &MediaItemsPool::mediaFoldersLoadFailed);
    return watcher;
}

void MediaItemsPool::dropWatcher(QPointer<MediaItemsWatcher>& watcher)
{
    // Its answers stop reaching this facade at once.
    if (watcher) {
        // Disconnecting stops the answers now, while the deletion waits for the event loop: a
        // receiver may ask its next question from inside a signal of this very watcher.
        watcher->disconnect();
        watcher->deleteLater();
    }
    watcher = nullptr;
}

// Without batches only added items are passed on, which is what watchAllMediaItems asks for; with
// them, later parts of a load and its failure are passed on too.
MediaItemsWatcher* MediaItemsPool::replaceItemsWatcher(bool withBatches)
{
    dropWatcher(m_itemsWatcher);
    auto* watcher = new MediaItemsWatcher(MediaItemsWatcher::Listing, this);
    connect(watcher, &MediaItemsWatcher::mediaItemAdded, this, &MediaItemsPool::mediaItemAdded);
    if (withBatches) {
        connect(watcher, &MediaItemsWatcher::virtualPathLoaded, this, &MediaItemsPool::onVirtualPathLoaded);
        connect(watcher, &MediaItemsWatcher::virtualPathLoadFailed, this, [this](VirtualPath vp, bool) {
            emit virtualPathLoadFailed(vp);
        });
    }
    m_itemsWatcher = watcher;
    return watcher;
}

MediaList MediaItemsPool::watchAllMediaItems()
{
    auto current = pool();
    if (!current)
        return {};
    return current->folderMediaItems(MediaItemsWatcher::allFolders(), false, m_urgent != 0, replaceItemsWatcher(false)).first;
}

// With an empty folder or no pool, more is left as the caller set it.
MediaList MediaItemsPool::folderMediaItems(const QString& folder, bool recursive, bool* more)
{
    auto current = pool();
    if (folder.isEmpty() || !current)
        return {};
    const auto answer = current->folderMediaItems(folder, recursive, m_urgent != 0, singleWatcher(MediaItemsWatcher::PathLoad));
    if (more)
        *more = answer.second;
    return answer.first;
}

MediaList MediaItemsPool::watchFolderMediaItems(const QString& folder, bool recursive, bool* more)
{
    MediaItemsWatcher* watcher = replaceItemsWatcher(true);
    auto current = pool();
    if (folder.isEmpty() || !current)
        return {};
    const auto answer = current->folderMediaItems(folder, recursive, m_urgent != 0, watcher);
    if (more)
        *more = answer.second;
    return answer.first;
}

MediaFileList MediaItemsPool::folderMediaFiles(const QString& folder, bool* more)
{
    auto current = pool();
    if (folder.isEmpty() || !current)
        return {};
    const auto answer = current->folderMediaFiles(folder, singleWatcher(MediaItemsWatcher::PathLoad));
    if (more)
        *more = answer.second;
    return answer.first;
}

bool MediaItemsPool::loadFolder(const QString& folder, bool recursive)
{
    auto current = pool();
    if (folder.isEmpty() || !current)
        return false;
    return current->loadFolder(folder, recursive, m_urgent != 0, singleWatcher(MediaItemsWatcher::PathLoad));
}

// Null without a pool, so the caller has to test the answer.
PoolRequest* MediaItemsPool::submitRequest(const MediaItemPtr& item)
{
    auto current = pool();
    return current ? current->submitRequest(item) : nullptr;
}

VirtualMediaItem MediaItemsPool::itemAtFilePath(const MediaItemPtr& item, bool* notLoaded)
{
    auto current = pool();
    if (!current) {
        // Without a pool no load is pending, so the empty answer is final.
        if (notLoaded)
            *notLoaded = false;
        return VirtualMediaItem();
    }
    return current->itemAtFilePath(item, notLoaded);
}

QStringList MediaItemsPool::subfolders(const QString& folder, bool* more)
{
    auto current = pool();
    if (folder.isEmpty() || !current)
        return {};
    const auto answer = current->subfolders(folder, singleWatcher(MediaItemsWatcher::Subfolders));
    if (more)
        *more = answer.second;
    return answer.first;
}

QSet<QUuid> MediaItemsPool::searchMediaItems(const SearchTextParser& query, const VirtualPath& scope, bool recursive,
                                             bool* more)
{
    // Dropped before anything is tested, so results of the former search stop even when the new
    // one cannot run.
    dropWatcher(m_searchWatcher);
    auto current = pool();
    if (!current) {
        if (more)
            *more = false;
        return {};
    }
    MediaItemsWatcher* watcher = nullptr;
    // A query that cannot be searched gets no watcher, and so no later signals.
    if (AbstractMediaItemsPoolPrivate::isSearchable(query, scope)) {
        watcher = new MediaItemsWatcher(MediaItemsWatcher::Search, this);
        connect(watcher, &MediaItemsWatcher::mediaItemsFound, this, &MediaItemsPool::mediaItemsFound);
        connect(watcher, &MediaItemsWatcher::mediaItemsSearchFailed, this, &MediaItemsPool::mediaItemsSearchFailed);
        connectFilterNotices(watcher);
        m_searchWatcher = watcher;
    }
    // Called also without a watcher: that gives up the search before.
    const auto answer = current->searchMediaItems(query, scope, recursive, m_urgent != 0, watcher);
    if (more)
        *more = answer.second;
    return answer.first;
}

void MediaItemsPool::onVirtualPathLoaded(VirtualPath vp, bool, MediaList mis, bool more)
{
    emit moreMediaItems(vp, mis, more);
}

void MediaItemsPool::connectFilterNotices(MediaItemsWatcher* watcher)
{
    connect(watcher, &MediaItemsWatcher::mediaItemsFilteredIn, this, &MediaItemsPool::mediaItemsFilteredIn);
    connect(watcher, &MediaItemsWatcher::mediaItemsFilteredOut, this, &MediaItemsPool::mediaItemsFilteredOut);
}

// A path needs a known scheme and at least one fragment; a dynamic path needs data as well. A path
// of a scheme alone is refused, and so is a dynamic path with empty data, while another path with
// empty data passes.
bool MediaItemsPool::isUsable(const VirtualPath& vp)
{
    if (VirtualPath::schemeString(vp.schemeType()).isEmpty() || vp.fragments().isEmpty())
        return false;
    return !vp.isDynamic() || !vp.data().isEmpty();
}

OrderedMediaCollection MediaItemsPool::cachedVirtualPathItems(const VirtualPath& vp, bool recursive, bool* complete)
{
    if (complete)
        *complete = false;
    auto current = pool();
    // The empty collection still carries the parameters of the path asked for, so the caller can
    // sort and filter by it.
    if (!current || !isUsable(vp))
        return OrderedMediaCollection(pathCollectionParams(MPR_Path, UniPath(vp, recursive ? 1 : 0)));
    // Starts as true, so complete stays false unless the pool says that nothing is loading.
    bool loading = true;
    OrderedMediaCollection items = current->cachedVirtualPathItems(vp, recursive, &loading);
    if (complete)
        *complete = !loading;
    return items;
}

OrderedMediaCollection MediaItemsPool::virtualPathItems(const VirtualPath& vp, bool recursive, bool* more)
{
    if (more)
        *more = false;
    // Comes before the tests, so asking for an unusable path also ends the listing before it.
    dropWatcher(m_itemsWatcher);
    auto current = pool();
    if (!current || !isUsable(vp))
        return OrderedMediaCollection(pathCollectionParams(MPR_Path, UniPath(vp, recursive ? 1 : 0)));
    // Made after pool(), which drops the kept watchers when it finds another pool; one made
    // earlier could already be disconnected.
    MediaItemsWatcher* watcher = replaceItemsWatcher(true);
    // Items that start or stop matching are reported for dynamic paths only.
    if (vp.isDynamic())
        connectFilterNotices(watcher);
    return current->virtualPathItems(vp, recursive, more, m_urgent != 0, watcher);
}

QSet<QString> MediaItemsPool::virtualPathFolders(const VirtualPath& vp, bool recursive, bool* more)
{
    if (more)
        *more = false;
    dropWatcher(m_foldersWatcher);
    auto current = pool();
    if (!current || !isUsable(vp))
        return {};
    auto* watcher = new MediaItemsWatcher(MediaItemsWatcher::PathFolders, this);
    connect(watcher, &MediaItemsWatcher::virtualPathLoaded, this, &MediaItemsPool::onVirtualPathFoldersLoaded);
    m_foldersWatcher = watcher;
    return current->virtualPathFolders(vp, recursive, more, m_urgent != 0, watcher);
}

OrderedMediaCollection MediaItemsPool::watchPath(const VirtualPath& vp, bool recursive, bool* complete)
{
    bool more = true;
    OrderedMediaCollection items = virtualPathItems(vp, recursive, &more);
    // virtualPathItems sets more to false also when it refuses the path or has no pool. Both are
    // tested again here, so that such an empty answer does not pass for a complete one.
    if (complete)
        *complete = isUsable(vp) && pool() && !more;
    return items;
}

OrderedMediaCollection MediaItemsPool::mediaItemsForPath(const VirtualPath& vp, bool recursive, bool* complete)
{
    return cachedVirtualPathItems(vp, recursive, complete);
}

// Keeps only the sort property and fixed value and leaves out the path filter. A dynamic path
// asked for by MPR_Path thus gets a key of MPR_Query with the path as its value.
MediaCollectionKey MediaItemsPool::paramsForSource(MediaItemPropertyID property, const UniPath& scope)
{
    const MediaCollectionParams params = pathCollectionParams(property, scope);
    MediaCollectionKey key;
    key.property = params.sortProperty;
    key.value = params.fixedKeyValue;
    return key;
}

void MediaItemsPool::onVirtualPathFoldersLoaded(VirtualPath vp, bool, MediaList, bool more)
{
    // Parts with more to come stay silent; the one signal after the last part tells the owner to
    // ask for the folders again.
    if (!more)
        emit virtualPathFoldersLoaded(vp);
}

void MediaItemsPool::setInspector(QObject* inspector)
{
    // Needed before the delete: setting the same inspector again would otherwise destroy it and
    // keep it.
    if (m_inspector == inspector)
        return;
    delete m_inspector.data();
    m_inspector = inspector;
    // The facade becomes the owner; passing null only removes the former inspector.
    if (inspector)
        inspector->setParent(this);
    // Last, because it reads m_inspector to decide whether to listen.
    followLoadsForInspector();
}

void MediaItemsPool::onAnyVirtualPathLoaded(VirtualPath, bool, MediaList mis)
{
    // The connection is queued, so a list can still arrive after the inspector has gone.
    if (!m_inspector || mis.isEmpty())
        return;
    // Called by name, so the inspector needs an invokable inspect(MediaList) but no common base
    // class. The call is direct and returns when the inspector is done; a missing method is only
    // logged.
    if (!QMetaObject::invokeMethod(m_inspector, "inspect", Qt::DirectConnection, Q_ARG(MediaList, mis)))
        LogToConsole(QStringLiteral("MediaItemsPool::onAnyVirtualPathLoaded: the inspector of %1 takes no item lists.")
                         .arg(m_name));
}

MediaItemsPool* MediaItemsPool::instance()
{
    // Made at the first call and living until the program ends. It belongs to the thread of that
    // first caller, where its queued signals are delivered.
    static MediaItemsPool facade(QStringLiteral("Instance_Pool"));
    return &facade;
}

// True means that the check was run, not that the pool was found consistent; the two checks below
// answer in the same way. The local pointer keeps the pool alive for the length of the check.
bool MediaItemsPool::checkPoolConsistency(const QString& folder)
{
    AbstractMediaItemsPoolPrivate::Ptr held = pool();
    if (!held) {
        LogToConsole(QStringLiteral("MediaItemsPool::checkPoolConsistency: no pool to check %1").arg(folder));
        return false;
    }
    held->checkPoolConsistency(folder);
    return true;
}

bool MediaItemsPool::checkPoolVsFS(const QString& folder)
{
    AbstractMediaItemsPoolPrivate::Ptr held = pool();
    if (!held) {
        LogToConsole(QStringLiteral("MediaItemsPool::checkPoolVsFS: no pool to check %1").arg(folder));
        return false;
    }
    held->checkPoolVsFS(folder);
    return true;
}

bool MediaItemsPool::checkPoolVsFSVsDB(const QString& folder)
{
    AbstractMediaItemsPoolPrivate::Ptr held = pool();
    if (!held) {
        LogToConsole(QStringLiteral("MediaItemsPool::checkPoolVsFSVsDB: no pool to check %1").arg(folder));
        return false;
    }
    held->checkPoolVsFSVsDB(folder);
    return true;
}

MediaItemPtr MediaItemsPool::firstItem()
{
    AbstractMediaItemsPoolPrivate::Ptr held = pool();
    if (!held)
        return MediaItemPtr();
    // No watcher is passed, so this asks for the list as it is now and follows nothing.
    const MediaList items = held->folderMediaItems(MediaItemsWatcher::allFolders(), false, false, nullptr).first;
    return items.isEmpty() ? MediaItemPtr() : items.first();
}

bool MediaItemsPool::firstItemParameters(MediaParams& params)
{
    // The cast gives null for an empty pool as well as for an item that is not an image. In both
    // cases params is left untouched.
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(firstItem());
    if (!image || image->id().isNull())
        return false;
    params = image->params();
    return true;
}

MediaCollectionParams pathCollectionParams(MediaItemPropertyID property, const UniPath& path)
{
    MediaCollectionParams params;
    params.sortProperty = property;
    // A virtual path asked for by MPR_Path is sorted as a query when dynamic and by
    // MPR_VirtualPaths otherwise, with the path itself as the fixed key. Other properties and
    // other kinds of path keep the property given and get no fixed key.
    if (property == MPR_Path && path.kind() == UniPath::VirtualPathKind) {
        const VirtualPath vp = path.virtualPath();
        params.sortProperty = vp.isValid() && vp.isDynamic() ? MPR_Query : MPR_VirtualPaths;
        params.fixedKeyValue = QVariant::fromValue(vp);
    }
    // Set in every case, also when the sort property was changed above.
    params.setPathFilter(path);
    return params;
}

QString extractExt(const QString& fileName)
{
    // The last dot counts and is part of the answer: a.tar.gz gives .gz, a name without a dot
    // gives an empty string, and .profile is returned whole. Pass a bare name, since a dot in a
    // folder's name would count too: x.y/file gives .y/file.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot);
}

#include "MediaItemsPool.h"

#include "MediaItemsWatcher.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Pools
{
    QMutex mutex;
    QHash<QString, QList<MediaParams>> items;
};

Pools& pools()
{
    static Pools instance;
    return instance;
}

} // namespace

MediaItemsPool::MediaItemsPool(const QString& name, int urgent, QObject* parent)
    : QObject(parent)
    , m_name(name)
    , m_urgent(urgent)
{
    pool();
}

MediaItemsPool::~MediaItemsPool() = default;

AbstractMediaItemsPoolPrivate::Ptr MediaItemsPool::pool()
{
    if (m_pool)
        return m_pool;
    m_pool = AbstractMediaItemsPoolPrivate::instance();
    if (m_pool) {
        const auto queued = Qt::QueuedConnection;
        connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::mediaFilesLoadFinished, this,
                &MediaItemsPool::mediaFilesLoadFinished, queued);
        connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::mediaFilesLoadFailed, this,
                &MediaItemsPool::mediaFilesLoadFailed, queued);
    }
    return m_pool;
}

MediaItemsWatcher* MediaItemsPool::singleWatcher(int mode)
{
    auto* watcher = new MediaItemsWatcher(mode, this);
    connect(watcher, &MediaItemsWatcher::virtualPathLoaded, this, &MediaItemsPool::onVirtualPathLoaded);
    connect(watcher, &MediaItemsWatcher::virtualPathLoadFailed, this, [this](VirtualPath vp, bool) {
        emit virtualPathLoadFailed(vp);
    });
    connect(watcher, &MediaItemsWatcher::mediaFoldersRetrieved, this, &MediaItemsPool::mediaFoldersRetrieved);
    return watcher;
}

MediaItemsWatcher* MediaItemsPool::replaceItemsWatcher(bool withBatches)
{
    if (m_itemsWatcher) {
        m_itemsWatcher->disconnect();
        m_itemsWatcher->deleteLater();
    }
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
    return current->folderMediaItems(QStringLiteral("*"), false, m_urgent != 0, replaceItemsWatcher(false)).first;
}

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

PoolRequest* MediaItemsPool::submitRequest(const MediaItemPtr& item)
{
    auto current = pool();
    return current ? current->submitRequest(item) : nullptr;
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
    if (m_searchWatcher) {
        m_searchWatcher->disconnect();
        m_searchWatcher->deleteLater();
        m_searchWatcher = nullptr;
    }
    auto current = pool();
    if (!current) {
        if (more)
            *more = false;
        return {};
    }
    MediaItemsWatcher* watcher = nullptr;
    if (AbstractMediaItemsPoolPrivate::isSearchable(query, scope)) {
        watcher = new MediaItemsWatcher(MediaItemsWatcher::Search, this);
        connect(watcher, &MediaItemsWatcher::mediaItemsFound, this, &MediaItemsPool::mediaItemsFound);
        connect(watcher, &MediaItemsWatcher::mediaItemsSearchFailed, this, &MediaItemsPool::mediaItemsSearchFailed);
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

MediaItemsPool* MediaItemsPool::instance()
{
    static MediaItemsPool facade(QStringLiteral("Instance_Pool"));
    return &facade;
}

int MediaItemsPool::itemCount() const
{
    Pools& all = pools();
    QMutexLocker locker(&all.mutex);
    return all.items.value(m_name).size();
}

bool MediaItemsPool::firstItemParameters(MediaParams& params) const
{
    Pools& all = pools();
    QMutexLocker locker(&all.mutex);
    const auto it = all.items.constFind(m_name);
    if (it == all.items.constEnd() || it->isEmpty())
        return false;
    params = it->first();
    return true;
}

void MediaItemsPool::addItem(const QString& name, const MediaParams& params)
{
    Pools& all = pools();
    QMutexLocker locker(&all.mutex);
    all.items[name].append(params);
}

void MediaItemsPool::clear(const QString& name)
{
    Pools& all = pools();
    QMutexLocker locker(&all.mutex);
    all.items.remove(name);
}

QString extractExt(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot);
}

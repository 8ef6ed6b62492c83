#include "MediaItemsPoolLoader.h"

#include "DBConnection.h"
#include "DBThread.h"
#include "DBUtil.h"
#include "FolderString.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "PoolLoaderStatements.h"
#include "StringUtils.h"

#include <QMap>
#include <QMetaObject>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

// Masters before their virtual copies, then copies in their own order.
bool virtualFileIdBefore(const VirtualFileId& a, const VirtualFileId& b)
{
    if (a.ids.size() == 1 || b.ids.size() == 1)
        return a.ids.size() < b.ids.size();
    return VirtualFileId::compare(a, b) < 0;
}

// Items of one folder: by file name in path order, then by virtual file id.
bool folderItemBefore(const MediaItemPtr& a, const MediaItemPtr& b)
{
    const int name = bf_pathicmp(a->mediaFile().path().fileName(), b->mediaFile().path().fileName());
    if (name != 0)
        return name < 0;
    return virtualFileIdBefore(a->virtualFileId(), b->virtualFileId());
}

} // namespace

MediaItemsPoolLoader::MediaItemsPoolLoader(const std::shared_ptr<DBThread>& thread, const DBIdProvider& ids,
                                           QObject* parent)
    : QObject(parent)
    , m_thread(thread)
    , m_ids(ids)
{
    qRegisterMetaType<MediaItemsRequest>("MediaItemsRequest");
    qRegisterMetaType<QSet<QUuid>>("QSet<QUuid>");
}

// Front to back: requests that are not urgent by falling priority value,
// then urgent ones likewise; the back is served next, so equal requests are
// served in the order they came.
void MediaItemsPoolLoader::enqueueRequest(const MediaItemsRequest& request)
{
    QMutexLocker locker(&m_queueMutex);
    const bool urgent = request->urgent;
    const int priority = request->priority;
    auto at = m_queue.begin();
    for (; at != m_queue.end(); ++at) {
        const MediaItemsRequest& queued = *at;
        if (urgent ? (queued->urgent && queued->priority <= priority)
                   : (queued->urgent || queued->priority <= priority))
            break;
    }
    m_queue.insert(at, request);
    if (m_queue.size() == 1)
        QMetaObject::invokeMethod(this, "extract", Qt::QueuedConnection);
}

int MediaItemsPoolLoader::queuedCount() const
{
    QMutexLocker locker(&m_queueMutex);
    return m_queue.size();
}

QList<MediaItemsRequest> MediaItemsPoolLoader::takeQueuedRequests()
{
    QMutexLocker locker(&m_queueMutex);
    QList<MediaItemsRequest> taken;
    taken.swap(m_queue);
    std::reverse(taken.begin(), taken.end());
    return taken;
}

// One request per turn of the thread's event loop; the thread reads as idle
// while nothing is queued or running.
void MediaItemsPoolLoader::extract()
{
    MediaItemsRequest request;
    bool emptied = false;
    {
        QMutexLocker locker(&m_queueMutex);
        if (m_queue.isEmpty()) {
            if (auto thread = m_thread.lock())
                thread->setIdle(true);
            return;
        }
        request = m_queue.takeLast();
        emptied = m_queue.isEmpty();
        if (!emptied)
            QMetaObject::invokeMethod(this, "extract", Qt::QueuedConnection);
    }
    if (auto thread = m_thread.lock())
        thread->setIdle(false);
    processRequest(request);
    if (auto thread = m_thread.lock())
        thread->setIdle(emptied);
}

// requestProcessed carries whether the load ran, so that a waiter of a
// failed load is told it failed.
void MediaItemsPoolLoader::processRequest(MediaItemsRequest& request)
{
    emit aboutToProcessRequest(request);
    if (request->abandoned != 0) {
        emit requestAbandoned(request);
        return;
    }
    bool ok = false;
    switch (request->kind) {
    case MediaItemsRequest::LoadHashes:
        ok = processLoadHashesRequest(request);
        break;
    case MediaItemsRequest::LoadDbIds:
        ok = processLoadDbIdsRequest(request);
        break;
    case MediaItemsRequest::Get:
        ok = processGetRequest(request);
        break;
    case MediaItemsRequest::GetMediaFiles:
        ok = processGetMediaFilesRequest(request);
        break;
    case MediaItemsRequest::GetMediaFolders:
        ok = processGetMediaFoldersRequest(request);
        break;
    case MediaItemsRequest::Search:
        ok = processSearchRequest(request);
        break;
    case MediaItemsRequest::LoadVirtualPath:
        ok = processLoadVirtualPathRequest(request);
        break;
    case MediaItemsRequest::None:
        // Asks for nothing: done at once.
        ok = true;
        break;
    default:
        // Served as one that asks for nothing, so that its waiters go on.
        LogToConsole(QStringLiteral("MediaItemsPoolLoader::processRequest: a request of the unknown kind %1 asks for "
                                    "nothing and is done.")
                         .arg(request->kind));
        ok = true;
        break;
    }
    emit requestProcessed(request, ok);
}

// Paths compare byte for byte, as the file system names folders: LIKE
// would ignore case and take "_" and "%" in a folder name for wildcards.
QString MediaItemsPoolLoader::folderItemsSelect(bool recursive)
{
    return PoolLoaderStatements::foldersWhere().arg(recursive ? PoolLoaderStatements::folderPrefixCondition()
                                                              : PoolLoaderStatements::folderPathCondition());
}

QString MediaItemsPoolLoader::folderItemsQueryText()
{
    return PoolLoaderStatements::folderItems();
}

VirtualPathSet MediaItemsPoolLoader::allVirtualPaths(const DBIdProvider& ids)
{
    VirtualPathSet paths;
    for (qint64 id = 0; id < ids.nextPathId(); ++id) {
        const VirtualPath path = ids.path(id);
        if (path.isValid())
            paths.insert(path);
    }
    return paths;
}

bool MediaItemsPoolLoader::loadFolder(const std::shared_ptr<DBThread>& db, const FolderString& folder,
                                      long long folderId, MediaList& items) const
{
    MediaList read;
    const bool ran = readItems(db, folderItemsQueryText(),
                               [&](QSqlQuery& query) { query.bindValue(QStringLiteral(":folderId"), folderId); },
                               folder.toString(), true, read);
    // One sort, not an insertion per row: a big folder would cost n²/4 moves.
    // Rows read later go before equal ones, as a lower-bound insertion puts them.
    std::reverse(read.begin(), read.end());
    read.append(items);
    std::stable_sort(read.begin(), read.end(), folderItemBefore);
    items = read;
    return ran;
}

bool MediaItemsPoolLoader::processLoadHashesRequest(const MediaItemsRequest& request)
{
    auto thread = m_thread.lock();
    QHash<QUuid, int> counts;
    if (thread)
        thread->setStatusLine(QStringLiteral("Loading hashes."));
    // By the whole hash: a short one would take different files for one.
    const bool ok = thread
        && DBThread::execQuery(thread.get(), thread->statementCache(), PoolLoaderStatements::hashCounts(), nullptr,
                               [&](const QSqlRecord& row) {
                                   if (row.count() != 2)
                                       return;
                                   const QUuid hash(row.value(0).toString());
                                   if (!hash.isNull())
                                       counts[hash] += row.value(1).toInt();
                               });
    if (thread)
        thread->setStatusLine(QStringLiteral("Hashes loaded. Count: %1").arg(counts.size()));
    if (!ok)
        LogToConsole(QStringLiteral("MediaItemsPoolLoader::loadHashes: the content hashes could not be read."));
    emit hashesLoadFinished(request, counts, ok);
    return ok;
}

bool MediaItemsPoolLoader::processGetRequest(const MediaItemsRequest& request)
{
    auto thread = m_thread.lock();
    if (!thread) {
        emit virtualPathLoadFinished(request, false);
        return false;
    }
    const QString folderText = request.folder();
    const QString recursive = request->recursive ? QStringLiteral("Yes") : QStringLiteral("No");
    thread->setStatusLine(QStringLiteral("Loading media items for: %1 recursively: %2").arg(folderText, recursive));
    // Folders as the file system names them: the comparison is binary.
    QMap<FolderString, qint64> folders;
    bool ok = DBThread::execQuery(
        thread.get(), thread->statementCache(), folderItemsSelect(request->recursive),
        [&](QSqlQuery& query) { query.bindValue(QStringLiteral(":path"), folderText); },
        [&](const QSqlRecord& row) {
            if (row.count() == 2)
                folders.insert(FolderString(row.value(0).toString()), row.value(1).toLongLong());
        });
    bool allRead = true;
    // A folder the catalog has no row for is still loaded: it holds nothing.
    const bool catalogued = std::any_of(folders.keyBegin(), folders.keyEnd(),
                                        [&](const FolderString& folder) { return folder.toString() == folderText; });
    if (ok && !catalogued) {
        bool proceed = true;
        emit aboutToLoadVirtualPath(request->virtualPath, proceed);
        if (proceed) {
            MediaList none;
            emit virtualPathLoaded(request->virtualPath, none);
        }
    }
    // A folder that cannot be read does not keep the others from loading;
    // the load still fails, so the pool does not take the tree as loaded
    // and reads the unread folder again next time.
    for (auto it = folders.cbegin(); ok && it != folders.cend(); ++it) {
        const VirtualPath path = VirtualPath::parseFolder(it.key().toString());
        // A folder the pool holds already is not read again.
        bool proceed = true;
        emit aboutToLoadVirtualPath(path, proceed);
        if (!proceed)
            continue;
        MediaList items;
        const bool read = loadFolder(thread, it.key(), it.value(), items);
        if (read)
            emit virtualPathLoaded(path, items);
        else
            LogToConsole(QStringLiteral("MediaItemsPoolLoader::loadFolder: the items of %1 could not be read.")
                             .arg(it.key().toString()));
        allRead = allRead && read;
    }
    thread->setStatusLine(QStringLiteral("Media items for: %1 recursively: %2 loaded.").arg(folderText, recursive));
    if (!ok)
        LogToConsole(QStringLiteral("MediaItemsPoolLoader::loadFolder: the folders of %1 could not be read.").arg(folderText));
    ok = ok && allRead;
    emit virtualPathLoadFinished(request, ok);
    return ok;
}

// One entry per edit of the file, as the catalog lists them.
bool MediaItemsPoolLoader::processGetMediaFilesRequest(const MediaItemsRequest& request)
{
    auto thread = m_thread.lock();
    MediaFileList files;
    QSet<FolderString> folders;
    const QString hash = request->hash.toString();
    if (thread)
        thread->setStatusLine(QStringLiteral("Loading media files for: %1").arg(hash));
    const bool ok = thread
        && DBThread::execQuery(
            thread.get(), thread->statementCache(), PoolLoaderStatements::mediaFilesByHash(),
            [&](QSqlQuery& query) { query.bindValue(QStringLiteral(":hash"), hash); },
            [&](const QSqlRecord& row) {
                const MediaFile file = DBUtil::mediaFileFromRecord(request->hash, row);
                if (file.path().fileName().isEmpty())
                    return;
                files.append(file);
                folders.insert(FolderString(file.path().folder()));
            });
    if (thread)
        thread->setStatusLine(QStringLiteral("Media files for: %1 loaded.").arg(hash));
    if (!ok)
        LogToConsole(QStringLiteral("MediaItemsPoolLoader::loadMediaFiles: the files of %1 could not be read.").arg(hash));
    emit mediaFilesLoadFinished(request, ok ? files : MediaFileList(), ok ? folders : QSet<FolderString>(), ok);
    return ok;
}

// The folder's own path begins the paths below it: the comparison is the
// file system's, and no character of the folder acts as a wildcard.
bool MediaItemsPoolLoader::processGetMediaFoldersRequest(const MediaItemsRequest& request)
{
    auto thread = m_thread.lock();
    FolderStringList folders;
    const QString folderText = request.folder();
    if (thread)
        thread->setStatusLine(QStringLiteral("Loading media folders for: %1").arg(folderText));
    const bool ok = thread
        && DBThread::execQuery(
            thread.get(), thread->statementCache(), PoolLoaderStatements::subfolders(),
            [&](QSqlQuery& query) { query.bindValue(QStringLiteral(":path"), folderText); },
            [&](const QSqlRecord& row) {
                if (row.count() == 1)
                    folders.append(FolderString(row.value(0).toString()));
            });
    if (thread)
        thread->setStatusLine(QStringLiteral("Media folders for: %1 loaded.").arg(folderText));
    if (!ok)
        LogToConsole(QStringLiteral("MediaItemsPoolLoader::loadMediaFolders: the folders below %1 could not be read.")
                         .arg(folderText));
    emit mediaFoldersLoadFinished(request, ok ? folders : FolderStringList(), ok);
    return ok;
}

// The id provider's tables read again: the attribute values from the
// catalog, the keyword and collection paths from the extra file.
bool MediaItemsPoolLoader::processLoadDbIdsRequest(const MediaItemsRequest& request)
{
    auto thread = m_thread.lock();
    const bool ok = thread && thread->connection() && thread->secondaryConnection();
    if (ok) {
        thread->setStatusLine(QStringLiteral("Loading dbids."));
        m_ids.loadAttributeValues(thread->connection()->database());
        m_ids.loadVirtualPaths(thread->secondaryConnection()->database());
        thread->setStatusLine(QStringLiteral("Dbids loaded."));
    } else {
        LogToConsole(QStringLiteral("MediaItemsPoolLoader::loadDbIds: the catalog's ids cannot be read, "
                                    "the pool's thread has no connection to both files."));
    }
    emit virtualPathsLoadFinished(request, ok ? allVirtualPaths(m_ids) : VirtualPathSet(), ok);
    return ok;
}

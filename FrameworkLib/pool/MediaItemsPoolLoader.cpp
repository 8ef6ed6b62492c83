#include "MediaItemsPoolLoader.h"

#include "DBConnection.h"
#include "DBThread.h"
#include "DBUtil.h"
#include "FolderString.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"

#include <QMetaObject>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

MediaItemsPoolLoader::MediaItemsPoolLoader(const std::shared_ptr<DBThread>& thread, const DBIdProvider& ids,
                                           QObject* parent)
    : QObject(parent)
    , m_thread(thread)
    , m_ids(ids)
{
    qRegisterMetaType<MediaItemsRequest>("MediaItemsRequest");
    qRegisterMetaType<QSet<QUuid>>("QSet<QUuid>");
}

void MediaItemsPoolLoader::enqueueRequest(MediaItemsRequest request)
{
    QMutexLocker locker(&m_queueMutex);
    request.sequence = ++m_sequence;
    const auto at = std::upper_bound(m_queue.begin(), m_queue.end(), request,
                                     [](const MediaItemsRequest& a, const MediaItemsRequest& b) {
                                         if (a.urgent != b.urgent)
                                             return a.urgent;
                                         return a.priority < b.priority;
                                     });
    const bool wasEmpty = m_queue.isEmpty();
    m_queue.insert(int(at - m_queue.begin()), request);
    if (wasEmpty)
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
        request = m_queue.takeFirst();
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

void MediaItemsPoolLoader::processRequest(MediaItemsRequest request)
{
    emit aboutToProcessRequest(request);
    if (request.abandoned != 0) {
        emit requestAbandoned(request);
        return;
    }
    bool ok = false;
    switch (request.kind) {
    case MediaItemsRequest::VirtualPaths:
        ok = loadDbIds(request);
        break;
    case MediaItemsRequest::ContentHashes:
        ok = loadHashes(request);
        break;
    case MediaItemsRequest::Folder:
        ok = loadFolder(request);
        break;
    case MediaItemsRequest::MediaFilesByHash:
        ok = loadMediaFiles(request);
        break;
    case MediaItemsRequest::Subfolders:
        ok = loadMediaFolders(request);
        break;
    case MediaItemsRequest::Search:
        ok = search(request);
        break;
    case MediaItemsRequest::VirtualPathLoad:
        ok = loadVirtualPath(request);
        break;
    case MediaItemsRequest::NoKind:
        // Asks for nothing: done at once.
        ok = true;
        break;
    default:
        // Served as one that asks for nothing, so that its waiters go on.
        LogToConsole(QStringLiteral("MediaItemsPoolLoader::processRequest: a request of the unknown kind %1 asks for "
                                    "nothing and is done.")
                         .arg(request.kind));
        ok = true;
        break;
    }
    emit requestProcessed(request, ok);
}

bool MediaItemsPoolLoader::loadHashes(MediaItemsRequest& request)
{
    auto thread = m_thread.lock();
    QHash<QUuid, int> counts;
    if (thread)
        thread->setStatusLine(QStringLiteral("Loading hashes."));
    const bool ok = thread
        && DBThread::execQuery(thread.get(), thread->statementCache(),
                               QStringLiteral("SELECT Hash, COUNT(*) FROM MediaFiles WHERE Hash IS NOT NULL GROUP BY Hash"),
                               nullptr, [&](const QSqlRecord& row) {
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

bool MediaItemsPoolLoader::loadFolder(MediaItemsRequest& request)
{
    auto thread = m_thread.lock();
    if (!thread) {
        emit virtualPathLoadFinished(request, false);
        return false;
    }
    const QString recursive = request.recursive ? QStringLiteral("Yes") : QStringLiteral("No");
    thread->setStatusLine(QStringLiteral("Loading media items for: %1 recursively: %2").arg(request.folder, recursive));
    // Folders as the file system names them: the comparison is binary.
    const QString sql = request.recursive
        ? QStringLiteral("SELECT Id, Path FROM Folders WHERE substr(Path, 1, length(:path)) = :path")
        : QStringLiteral("SELECT Id, Path FROM Folders WHERE Path = :path");
    QList<QPair<qint64, QString>> folders;
    bool ok = DBThread::execQuery(
        thread.get(), thread->statementCache(), sql,
        [&](QSqlQuery& query) { query.bindValue(QStringLiteral(":path"), request.folder); },
        [&](const QSqlRecord& row) { folders.append({ row.value(0).toLongLong(), row.value(1).toString() }); });
    // Folders in folder order (case-blind first), whatever order the rows came in.
    std::stable_sort(folders.begin(), folders.end(), [](const QPair<qint64, QString>& a, const QPair<qint64, QString>& b) {
        return FolderString(a.second) < FolderString(b.second);
    });
    bool allRead = true;
    // A folder the catalog has no row for is still loaded: it holds nothing.
    const bool catalogued = std::any_of(folders.cbegin(), folders.cend(),
                                        [&](const QPair<qint64, QString>& folder) { return folder.second == request.folder; });
    if (ok && !catalogued) {
        bool proceed = true;
        emit aboutToLoadVirtualPath(VirtualPath::parseFolder(request.folder), proceed);
        if (proceed)
            emit virtualPathLoaded(request, request.folder, MediaList());
    }
    // A folder that cannot be read does not keep the others from loading;
    // the load still fails, so the pool does not take the tree as loaded
    // and reads the unread folder again next time.
    for (const auto& folder : qAsConst(folders)) {
        // A folder the pool holds already is not read again.
        bool proceed = true;
        emit aboutToLoadVirtualPath(VirtualPath::parseFolder(folder.second), proceed);
        if (!proceed)
            continue;
        MediaList items;
        const bool read = readItems(thread, DBUtil::itemsOfFolderStatement(),
                                    [&](QSqlQuery& query) { query.bindValue(QStringLiteral(":folderId"), folder.first); },
                                    folder.second, true, items);
        if (read)
            emit virtualPathLoaded(request, folder.second, items);
        else
            LogToConsole(QStringLiteral("MediaItemsPoolLoader::loadFolder: the items of %1 could not be read.").arg(folder.second));
        allRead = allRead && read;
    }
    thread->setStatusLine(QStringLiteral("Media items for: %1 recursively: %2 loaded.").arg(request.folder, recursive));
    if (!ok)
        LogToConsole(QStringLiteral("MediaItemsPoolLoader::loadFolder: the folders of %1 could not be read.").arg(request.folder));
    ok = ok && allRead;
    emit virtualPathLoadFinished(request, ok);
    return ok;
}

// A file with several edits is listed once.
bool MediaItemsPoolLoader::loadMediaFiles(MediaItemsRequest& request)
{
    auto thread = m_thread.lock();
    MediaFileList files;
    QSet<QString> folders;
    QSet<FilePathString> seen;
    const QString hash = request.hash.toString();
    if (thread)
        thread->setStatusLine(QStringLiteral("Loading media files for: %1").arg(hash));
    const bool ok = thread
        && DBThread::execQuery(
            thread.get(), thread->statementCache(),
            QStringLiteral("SELECT MF.FileName, F.Path, MF.FileType, MF.LastModified, MF.ScannerVersion, "
                           "MF.SidecarLastModified, MF.FileSize, MF.Validity, MF.SidecarValidity FROM MediaFiles MF, "
                           "Edits E, FolderEdits FE, Folders F WHERE MF.Hash = :hash AND MF.Id = E.MediaFileId AND "
                           "E.Id = FE.EditId AND FE.FolderId=F.Id"),
            [&](QSqlQuery& query) { query.bindValue(QStringLiteral(":hash"), hash); },
            [&](const QSqlRecord& row) {
                const MediaFile file = DBUtil::mediaFileFromRecord(request.hash, row);
                if (file.path().fileName().isEmpty() || seen.contains(file.path()))
                    return;
                seen.insert(file.path());
                files.append(file);
                folders.insert(file.path().folder());
            });
    if (thread)
        thread->setStatusLine(QStringLiteral("Media files for: %1 loaded.").arg(hash));
    if (!ok)
        LogToConsole(QStringLiteral("MediaItemsPoolLoader::loadMediaFiles: the files of %1 could not be read.").arg(hash));
    emit mediaFilesLoadFinished(request, ok ? files : MediaFileList(), ok ? folders : QSet<QString>(), ok);
    return ok;
}

// The folder's own path begins the paths below it: the comparison is the
// file system's, and no character of the folder acts as a wildcard.
bool MediaItemsPoolLoader::loadMediaFolders(MediaItemsRequest& request)
{
    auto thread = m_thread.lock();
    QStringList folders;
    if (thread)
        thread->setStatusLine(QStringLiteral("Loading media folders for: %1").arg(request.folder));
    const bool ok = thread
        && DBThread::execQuery(
            thread.get(), thread->statementCache(),
            QStringLiteral("SELECT DISTINCT F.Path FROM Folders F, FolderEdits FE, Edits E WHERE substr(F.Path, 1, "
                           "length(:path)) = :path AND F.Id = FE.FolderId AND FE.EditId = E.Id AND NOT E.Deleted"),
            [&](QSqlQuery& query) { query.bindValue(QStringLiteral(":path"), request.folder); },
            [&](const QSqlRecord& row) {
                if (row.count() == 1)
                    folders.append(row.value(0).toString());
            });
    if (thread)
        thread->setStatusLine(QStringLiteral("Media folders for: %1 loaded.").arg(request.folder));
    if (!ok)
        LogToConsole(QStringLiteral("MediaItemsPoolLoader::loadMediaFolders: the folders below %1 could not be read.")
                         .arg(request.folder));
    emit mediaFoldersLoadFinished(request, ok ? folders : QStringList(), ok);
    return ok;
}

// The id provider's tables read again: the attribute values from the
// catalog, the keyword and collection paths from the extra file.
bool MediaItemsPoolLoader::loadDbIds(MediaItemsRequest& request)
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
    VirtualPathSet paths;
    for (qint64 id = 0; ok && id < m_ids.nextPathId(); ++id) {
        const VirtualPath path = m_ids.path(id);
        if (path.isValid())
            paths.insert(path);
    }
    emit virtualPathsLoadFinished(request, paths, ok);
    return ok;
}

#pragma once

#include "DBIdProvider.h"
#include "FolderString.h"
#include "MediaFilesPoolPrivate.h"
#include "MediaItemsQuery.h"
#include "MediaItemsRequest.h"
#include "MediaList.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>

class DBThread;
class QSqlQuery;

// Runs the pool's load requests on the pool's database thread, one per turn
// of its event loop so that the thread stays responsive: the content-hash
// counts, the items of folders, of keyword paths and collections, of smart
// collections, and searches. Kinds it cannot run end as failed, with a log
// line.
//
// The searches answer criteria with sets of edit ids. Every value a user
// gave reaches a statement bound to a placeholder, or is tested here on rows
// the catalog gave, by the same rules as the in-memory test of the criteria
// (SearchValueData::matches): paths compare as the file system names them,
// texts with or without regard to case as the criterion says, times as
// times. A criterion that asks the catalog nothing (no bounds, no members,
// a value its property cannot hold) is passed over; a negating one is met
// only by another value, never by an item without one. A statement that
// fails fails the search: *ok turns false and the result is empty, never
// wider than asked.
class MediaItemsPoolLoader : public QObject
{
    Q_OBJECT
public:
    // How the edit sets of several virtual paths combine.
    enum MatchCollectionMode { MatchAll = 0, MatchAny = 1, MatchNone = 2 };
    // The edits searched by one batch of an item load by id.
    static constexpr int kIdBatchSize = 900;

    MediaItemsPoolLoader(const std::shared_ptr<DBThread>& thread, const DBIdProvider& ids, QObject* parent);

    // From any thread. The same request queued twice is processed twice.
    void enqueueRequest(const MediaItemsRequest& request);
    int queuedCount() const;
    // Empties the queue and hands its requests back, in service order: the
    // owner ends them (as failed) before it goes, so that no client waits
    // for a request the loader will never run.
    QList<MediaItemsRequest> takeQueuedRequests();
    // Runs one request at once on the calling thread (the database thread).
    void processRequest(MediaItemsRequest& request);
    void processRequest(const MediaItemsRequest& request)
    {
        MediaItemsRequest handle = request;
        processRequest(handle);
    }
    // The second-level dispatchers: a smart collection is evaluated, any
    // other path read from its rows; a search goes by its scope to the
    // folder, whole-catalog or virtual-path search.
    bool processLoadVirtualPathRequest(const MediaItemsRequest& request);
    bool processSearchRequest(const MediaItemsRequest& request);

    // The items of one folder, added to items at their places (by file
    // name, then master before virtual copies); false when the statement
    // did not run.
    bool loadFolder(const std::shared_ptr<DBThread>& db, const FolderString& folder, long long folderId,
                    MediaList& items) const;
    // The items filed under one virtual path, deleted ones left out, by
    // folder, file name and virtual copy; items is emptied first.
    bool loadVirtualPath(const std::shared_ptr<DBThread>& db, long long virtualPathId, MediaList& items) const;
    // The folder lookup of a folder load: the folder itself, or with
    // recursive the folder and every folder below it; binds ":path".
    static QString folderItemsSelect(bool recursive);
    // Every path of the provider's id table.
    static VirtualPathSet allVirtualPaths(const DBIdProvider& ids);
    // The statement of a folder's item rows (":folderId").
    static QString folderItemsQueryText();

    // The searches, on the database thread (db is the caller's strong
    // reference). *ok is only ever set false.
    QSet<QUuid> searchAll(const std::shared_ptr<DBThread>& db, const QString& statement, bool* ok) const;
    QSet<QUuid> searchFts(const std::shared_ptr<DBThread>& db, const QString& statement, const QString& searchString,
                          bool* ok) const;
    // Folder criteria (SVDPaths; other values are passed over).
    QSet<QUuid> searchFolders(const std::shared_ptr<DBThread>& db, const SearchCriteria& criteria, bool matchAll,
                              bool* ok) const;
    // The edits filed under the paths (each with the paths below it) by the
    // mode; with MatchNone, those filed under none of them.
    QSet<QUuid> searchVirtualPaths(const std::shared_ptr<DBThread>& db, const VirtualPathSet& paths,
                                   MatchCollectionMode mode, bool* ok) const;
    // Catalog attribute criteria; media attributes are read through the
    // items' media rows, edit attributes through the edits.
    QSet<QUuid> searchAttributes(const std::shared_ptr<DBThread>& db, const SearchCriteria& criteria, bool all,
                                 bool* ok) const;
    // File name, capture time and edit time.
    QSet<QUuid> searchColumnAttributes(const std::shared_ptr<DBThread>& db, const SearchCriteria& criteria, bool all,
                                       bool* ok) const;
    // Edited capture time (the capture time where it was not edited),
    // virtual copies, edited and cropped items.
    QSet<QUuid> searchCustomAttributes(const std::shared_ptr<DBThread>& db, const SearchCriteria& criteria, bool all,
                                       bool* ok) const;
    // The edits of a query's criteria, combined by its mode.
    QSet<QUuid> evaluateQuery(const std::shared_ptr<DBThread>& db, const MediaItemsQuery& query, bool* ok) const;
    // The items of edit ids: those the id registry holds, then the others
    // loaded in batches of kIdBatchSize; deleted items are left out. Sorted
    // by folder, file name and virtual copy.
    MediaList loadItemsById(const std::shared_ptr<DBThread>& db, const QSet<QUuid>& editIds, bool* ok) const;
    // The edits of a search request, before the cancel flag is looked at.
    QSet<QUuid> searchRequestEdits(const std::shared_ptr<DBThread>& db, const MediaItemsRequest& request, bool* ok) const;

    // The criteria of catalog attributes kept with the media file and with
    // the edit, taken out of the list in their order.
    static SearchCriteria takeSearchValues(SearchCriteria& criteria, const QSet<int>& properties);
    static SearchCriteria takeMediaAttributeSearchValues(SearchCriteria& criteria);
    static SearchCriteria takeEditAttributeSearchValues(SearchCriteria& criteria);

signals:
    // First for every request; a receiver on this thread may abandon it.
    void aboutToProcessRequest(MediaItemsRequest& req);
    // Instead of any processing, for an abandoned request.
    void requestAbandoned(MediaItemsRequest req);
    void requestProcessed(MediaItemsRequest req, bool success);
    void hashesLoadFinished(MediaItemsRequest req, QHash<QUuid, int> hashes, bool success);
    // The items of one folder (a folder-scheme path) or virtual path; the
    // receivers run inside the emission and may take the list's items.
    void virtualPathLoaded(VirtualPath virtualPath, MediaList& mis);
    void virtualPathLoadFinished(MediaItemsRequest req, bool success);
    // Before the items of one folder or virtual path are loaded: a receiver
    // on this thread may clear proceeed to skip it.
    void aboutToLoadVirtualPath(VirtualPath virtualPath, bool& proceeed);
    void searchMediaItemsFinished(MediaItemsRequest req, QSet<QUuid> mis, bool success);
    // The id provider's attribute values and virtual paths were read again.
    void virtualPathsLoadFinished(MediaItemsRequest req, VirtualPathSet virtualPaths, bool success);
    // The media files of a content hash, one entry per edit, and their
    // folders.
    void mediaFilesLoadFinished(MediaItemsRequest req, MediaFileList mfs, QSet<FolderString> folders, bool success);
    // The request's folder and the catalogued folders below it that hold an
    // edit that is not deleted.
    void mediaFoldersLoadFinished(MediaItemsRequest req, FolderStringList subfolders, bool success);

private slots:
    void extract();

private:
    // The items of an item statement's rows (deleted ones only when kept);
    // their folder is the one given, or column 0 of a row for a null one.
    bool readItems(const std::shared_ptr<DBThread>& db, const QString& statement,
                   const std::function<void(QSqlQuery&)>& bind, const QString& folder, bool keepDeleted,
                   MediaList& items) const;
    // The handlers answer whether the load ran; with the database thread
    // gone they answer false through their result signal, so that the
    // pool's waiters end.
    bool processLoadHashesRequest(const MediaItemsRequest& request);
    bool processLoadDbIdsRequest(const MediaItemsRequest& request);
    bool processGetRequest(const MediaItemsRequest& request);
    bool processGetMediaFilesRequest(const MediaItemsRequest& request);
    bool processGetMediaFoldersRequest(const MediaItemsRequest& request);
    bool processLoadStaticVirtualPathRequest(const std::shared_ptr<DBThread>& db, const MediaItemsRequest& request);
    // Each catalog row (text, id) of the path, and with recursive of the
    // paths below it; false when the catalog cannot be read.
    bool readVirtualPathRows(const std::shared_ptr<DBThread>& db, const VirtualPath& path, bool recursive,
                             const std::function<void(const QString&, qint64)>& row) const;
    bool processLoadDynamicVirtualPathRequest(const std::shared_ptr<DBThread>& db, const MediaItemsRequest& request);
    bool processSearchFolderRequest(const MediaItemsRequest& request);
    bool processSearchAllRequest(const MediaItemsRequest& request);
    bool processSearchVirtualPathRequest(const MediaItemsRequest& request);
    // The frame of the three searches: the thread, the state texts and the
    // answer; edits computes the edits found in the scope.
    bool runSearch(const MediaItemsRequest& request,
                   QSet<QUuid> (MediaItemsPoolLoader::*edits)(const std::shared_ptr<DBThread>&, const MediaItemsRequest&,
                                                              bool*) const);
    QSet<QUuid> folderSearchEdits(const std::shared_ptr<DBThread>& db, const MediaItemsRequest& request, bool* ok) const;
    QSet<QUuid> catalogSearchEdits(const std::shared_ptr<DBThread>& db, const MediaItemsRequest& request, bool* ok) const;
    QSet<QUuid> virtualPathSearchEdits(const std::shared_ptr<DBThread>& db, const MediaItemsRequest& request,
                                       bool* ok) const;

    std::weak_ptr<DBThread> m_thread;
    DBIdProvider m_ids;
    mutable QMutex m_queueMutex;
    // Front to back: the last request is served next.
    QList<MediaItemsRequest> m_queue;
};

#pragma once

#include "DBIdProvider.h"
#include "MediaFilesPoolPrivate.h"
#include "MediaItemsRequest.h"
#include "MediaList.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>

#include <memory>

class DBThread;

// Runs the pool's load requests on the pool's database thread, one per turn
// of its event loop so that the thread stays responsive: the content-hash
// counts and the items of folders. Kinds it cannot run end as failed, with
// a log line.
class MediaItemsPoolLoader : public QObject
{
    Q_OBJECT
public:
    MediaItemsPoolLoader(const std::shared_ptr<DBThread>& thread, const DBIdProvider& ids, QObject* parent);

    // From any thread.
    void enqueueRequest(MediaItemsRequest request);
    int queuedCount() const;
    // Runs one request at once on the calling thread (the database thread).
    void processRequest(MediaItemsRequest request);

signals:
    void requestProcessed(MediaItemsRequest req, bool success);
    void hashesLoadFinished(MediaItemsRequest req, QHash<QUuid, int> hashes, bool success);
    void virtualPathLoaded(MediaItemsRequest req, QString folder, MediaList mis);
    void virtualPathLoadFinished(MediaItemsRequest req, bool success);

private slots:
    void extract();

private:
    bool loadHashes(MediaItemsRequest& request);
    bool loadFolder(MediaItemsRequest& request);

    std::weak_ptr<DBThread> m_thread;
    DBIdProvider m_ids;
    mutable QMutex m_queueMutex;
    QList<MediaItemsRequest> m_queue;
    quint64 m_sequence = 0;
};

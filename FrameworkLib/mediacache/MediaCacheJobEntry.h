#pragma once

#include "ImageMediaItem.h"
#include "MediaCacheRequest.h"
#include "ProgressAbortDelegate.h"

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>

class RequestClient;

// A request on its way through the media cache: queued, running on a job
// thread, or coming back. Copies share the delegate, the requeue flag and
// the item.
struct MediaCacheJobEntry
{
    // A default request, no client, a fresh delegate, an empty item.
    MediaCacheJobEntry();

    MediaCacheRequest request;
    QVariant userData;                       // the client's identifier
    RequestClient* client = nullptr;         // not owned
    std::shared_ptr<ProgressAbortDelegate> abortDelegate;
    // Set by a folder lock that aborted the job: it is queued again when it
    // comes back.
    std::shared_ptr<std::atomic<bool>> requeueOnAbort;
    QString workerName;                      // empty while queued
    QMap<int, QVariant> results;             // extra results handed to the client
    std::shared_ptr<ImageMediaItem> item;

    // Keys of results.
    enum ResultKey {
        // The job failed (QString: why); the result is then empty.
        ErrorResult = 100,
    };

    bool aborted() const { return abortDelegate && abortDelegate->AbortRequested(); }
    int kind() const { return request.kind; }
};

Q_DECLARE_METATYPE(MediaCacheJobEntry)

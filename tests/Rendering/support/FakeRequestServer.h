#pragma once

#include "DisplayParams.h"
#include "ImageMediaItem.h"
#include "MediaCacheRequest.h"
#include "RequestServer.h"

#include <QList>
#include <QStringList>

// A media cache that records what its clients do, accepts or refuses
// submissions, and delivers results only when the test says so.
class FakeRequestServer : public RequestServer
{
public:
    struct Submitted
    {
        RequestClient* client;
        ImageMediaItemPtr item;  // the copy the cache received
        MediaCacheRequest request;
        QVariant identifier;
        bool progressGiven;
    };

    bool submitRequest(const ImageMediaItemPtr& item, const DisplayParams& displayParams,
                       MediaCacheRequest& request, RequestClient* client, const QVariant& identifier,
                       std::shared_ptr<ProgressAbortDelegate> progressAbort) override;
    void clientDestroyed(RequestClient* client) override;
    void cancelRequests(RequestClient*) override { calls << QStringLiteral("cancelRequests"); }
    void removeQueuedRequests(RequestClient*) override { calls << QStringLiteral("removeQueuedRequests"); }
    void cancelRequest(RequestClient* client, const QVariant& identifier) override;
    void cancelRequestsExcept(RequestClient*, const QList<QVariant>&) override {}
    bool isRequestPending(RequestClient*, const QVariant&) override { return false; }
    void prioritizeRequest(RequestClient*, const QVariant&) override {}

    // Delivers as the cache does: nothing to a client that left.
    bool finish(RequestClient* client, const QVariant& identifier, const QVariant& result);
    QList<int> submittedIds() const;

    bool accept = true;
    QList<Submitted> submitted;
    QList<QVariant> cancelled;
    QList<RequestClient*> destroyedClients;
    QStringList calls;
};

#pragma once

#include "ImageMediaItem.h"
#include "MediaCacheRequest.h"
#include "RequestServer.h"

#include <QList>

// A media cache that only records what its clients submit and cancel; the
// test answers a request with finish().
class FakeRequestServer : public RequestServer
{
public:
    struct Submitted
    {
        int id;
        ImageMediaItemPtr item;  // the copy the cache received
        MediaCacheRequest request;
    };

    bool submitRequest(const ImageMediaItemPtr& item, const DisplayParams& displayParams,
                       MediaCacheRequest& request, RequestClient* client, const QVariant& identifier,
                       std::shared_ptr<ProgressAbortDelegate> progressAbort) override;
    void clientDestroyed(RequestClient*) override {}
    void cancelRequests(RequestClient*) override {}
    void removeQueuedRequests(RequestClient*) override {}
    void cancelRequest(RequestClient* client, const QVariant& identifier) override;
    void cancelRequestsExcept(RequestClient*, const QList<QVariant>&) override {}
    bool isRequestPending(RequestClient*, const QVariant&) override { return false; }
    void prioritizeRequest(RequestClient*, const QVariant&) override {}

    // Delivers the result to the client, as the cache does, unless it left.
    void finish(RequestClient* client, int id, const QVariant& result);

    QList<Submitted> submitted;
    QList<int> cancelled;
};

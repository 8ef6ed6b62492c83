/*
 * Logs submitted and cancelled requests in the order they arrive; a client gets a result when the
 * test passes the logged id to finish().
 */
#include "FakeRequestServer.h"

#include "RequestClient.h"

bool FakeRequestServer::submitRequest(const ImageMediaItemPtr& item, const DisplayParams&,
                                      MediaCacheRequest& request, RequestClient*, const QVariant& identifier,
                                      std::shared_ptr<ProgressAbortDelegate>)
{
    // An identifier that does not convert to a number is logged as id 0.
    submitted << Submitted{identifier.toInt(), item, request};
    return true;
}

void FakeRequestServer::cancelRequest(RequestClient*, const QVariant& identifier)
{
    cancelled << identifier.toInt();
}

void FakeRequestServer::finish(RequestClient* client, int id, const QVariant& result)
{
    if (hasClient(client))
        client->requestFinished(result, QVariant(id), QVariant());
}

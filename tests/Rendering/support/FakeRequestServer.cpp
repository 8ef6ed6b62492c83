/*
 * Logs calls by name in order and holds accepted submissions until the test delivers a result
 * through finish.
 */
#include "FakeRequestServer.h"

#include "RequestClient.h"

bool FakeRequestServer::submitRequest(const ImageMediaItemPtr& item, const DisplayParams&,
                                      MediaCacheRequest& request, RequestClient* client, const QVariant& identifier,
                                      std::shared_ptr<ProgressAbortDelegate> progressAbort)
{
    calls << QStringLiteral("submitRequest");
    // A refused submission appears in calls but not in submitted.
    if (!accept)
        return false;
    submitted << Submitted{client, item, request, identifier, progressAbort != nullptr};
    return true;
}

void FakeRequestServer::clientDestroyed(RequestClient* client)
{
    calls << QStringLiteral("clientDestroyed");
    destroyedClients << client;
}

void FakeRequestServer::cancelRequest(RequestClient*, const QVariant& identifier)
{
    calls << QStringLiteral("cancelRequest");
    cancelled << identifier;
}

bool FakeRequestServer::finish(RequestClient* client, const QVariant& identifier, const QVariant& result)
{
    // Returns false without calling a client that is no longer registered. A delivered entry stays
    // in submitted, so that list is a history, not a queue.
    if (!hasClient(client))
        return false;
    client->requestFinished(result, identifier, QVariant());
    return true;
}

QList<int> FakeRequestServer::submittedIds() const
{
    QList<int> ids;
    // Identifiers that do not convert to an integer come out as 0.
    for (const Submitted& entry : submitted)
        ids << entry.identifier.toInt();
    return ids;
}

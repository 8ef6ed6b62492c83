/*
 * Checks the link between RequestClient and RequestServer: attaching makes both sides know each
 * other, and destroying either side ends the link on the other. The server here logs the
 * destruction calls it receives, and the client counts the results it is given. The tests destroy
 * one side first and then question the survivor, using the old address only for the lookup.
 */
#include "RequestClient.h"
#include "RequestServer.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {
// A server that logs the calls it receives and delivers results only to
// clients still attached, as the media cache does.
class LoggingServer : public RequestServer
{
public:
    bool submitRequest(const std::shared_ptr<ImageMediaItem>&, const DisplayParams&, MediaCacheRequest&,
                       RequestClient*, const QVariant&, std::shared_ptr<ProgressAbortDelegate>) override
    {
        return false;
    }
    // The entry carries the answer of hasClient, so "clientDestroyed 1" in the tests shows that
    // the registration is removed only after this call.
    void clientDestroyed(RequestClient* client) override
    {
        // The client is still registered while it is being told.
        calls << QStringLiteral("clientDestroyed %1").arg(hasClient(client));
    }
    void cancelRequests(RequestClient*) override {}
    void removeQueuedRequests(RequestClient*) override {}
    void cancelRequest(RequestClient*, const QVariant&) override {}
    void cancelRequestsExcept(RequestClient*, const QList<QVariant>&) override {}
    bool isRequestPending(RequestClient*, const QVariant&) override { return false; }
    void prioritizeRequest(RequestClient*, const QVariant&) override {}

    // Returns false without touching the client when it is not registered, so the pointer may be
    // that of a client already gone.
    bool deliver(RequestClient* client, const QVariant& result)
    {
        if (!hasClient(client))
            return false;
        client->requestFinished(result, QVariant(1), QVariant());
        return true;
    }

    QStringList calls;
};

class CountingClient : public RequestClient
{
public:
    void requestFinished(const QVariant&, const QVariant&, const QVariant&) override { ++finished; }
    int finished = 0;
};

TEST(RequestClientTest, AttachingRegistersBothSidesOnce)
{
    LoggingServer server;
    auto client = std::make_unique<CountingClient>();
    EXPECT_FALSE(server.hasClient(client.get()));
    EXPECT_TRUE(client->attachServer(&server));
    // Attaching again succeeds too but adds no second registration: the destruction below is
    // logged once.
    EXPECT_TRUE(client->attachServer(&server));
    EXPECT_TRUE(server.hasClient(client.get()));
    EXPECT_TRUE(client->isAttachedTo(&server));

    EXPECT_TRUE(server.deliver(client.get(), QVariant(7)));
    EXPECT_EQ(client->finished, 1);

    RequestClient* gone = client.get();
    client.reset();
    EXPECT_EQ(server.calls, QStringList({"clientDestroyed 1"}));
    EXPECT_FALSE(server.hasClient(gone));
}

TEST(RequestClientTest, DestroyedClientLeavesEveryServer)
{
    LoggingServer first;
    LoggingServer second;
    RequestClient* gone = nullptr;
    {
        // The inner scope ends the client while both servers still exist, so each must be told and
        // must forget it.
        CountingClient client;
        client.attachServer(&first);
        client.attachServer(&second);
        gone = &client;
    }
    EXPECT_EQ(first.calls, QStringList({"clientDestroyed 1"}));
    EXPECT_EQ(second.calls, QStringList({"clientDestroyed 1"}));
    EXPECT_FALSE(first.hasClient(gone));
    EXPECT_FALSE(second.hasClient(gone));
}

TEST(RequestClientTest, NeverAttachedClientCallsNoServer)
{
    LoggingServer server;
    {
        CountingClient client;
        // A null server is refused with false, and the client's destructor then has nobody to
        // tell.
        EXPECT_FALSE(client.attachServer(nullptr));
    }
    EXPECT_TRUE(server.calls.isEmpty());
}

TEST(RequestClientTest, DestroyedServerIsDetachedFromItsClients)
{
    CountingClient client;
    auto server = std::make_unique<LoggingServer>();
    client.attachServer(server.get());
    const RequestServer* gone = server.get();
    server.reset();
    EXPECT_FALSE(client.isAttachedTo(gone));
    // The client's own destruction at the end of the test touches no server.
}
}  // namespace

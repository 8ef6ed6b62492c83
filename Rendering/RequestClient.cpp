/*
 * Keeps the client's half of a link recorded on both sides, so that whichever of client and server
 * is destroyed first leaves the other's set.
 */
#include "RequestClient.h"

#include "RequestServer.h"

RequestClient::RequestClient() = default;

RequestClient::~RequestClient()
{
    // A copy: removeClient may lead the server to touch the registry.
    const QSet<RequestServer*> servers = m_servers;
    for (RequestServer* server : servers)
        server->removeClient(this);
    m_servers.clear();
}

bool RequestClient::attachServer(RequestServer* server)
{
    if (!server)
        return false;
    server->addClient(this);
    m_servers.insert(server);
    return true;
}

bool RequestClient::isAttachedTo(const RequestServer* server) const
{
    // The cast only fits the pointer to the set's key type.
    return m_servers.contains(const_cast<RequestServer*>(server));
}

/*
 * Keeps the set of attached clients and answers for their items' display parameters.
 */
#include "RequestServer.h"

#include "DisplayParams.h"
#include "RequestClient.h"

RequestServer::RequestServer()
    : QObject(nullptr)
{
}

RequestServer::~RequestServer()
{
    // Edits the client's set directly: removeClient would call clientDestroyed, which is pure
    // virtual here once the derived part is gone.
    for (RequestClient* client : qAsConst(m_clients))
        client->m_servers.remove(this);
    m_clients.clear();
}

bool RequestServer::hasClient(const RequestClient* client) const
{
    return m_clients.contains(const_cast<RequestClient*>(client));
}

void RequestServer::addClient(RequestClient* client)
{
    m_clients.insert(client);
}

void RequestServer::removeClient(RequestClient* client)
{
    // hasClient still answers true during this call.
    clientDestroyed(client);
    m_clients.remove(client);
}

DisplayParams RequestServer::displayParamsFor(const std::shared_ptr<ImageMediaItem>& item) const
{
    return m_displayParamsSource ? m_displayParamsSource(item) : DisplayParams();
}

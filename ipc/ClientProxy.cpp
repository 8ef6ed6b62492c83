#include "ClientProxy.h"

#include <stdexcept>

ClientProxy::ClientProxy(const std::string& channelName, int peerProcessId) : ProxyBase(channelName, peerProcessId)
{
    // A peer id of 0 would count as running for ever.
    if (peerProcessId <= 0)
        throw std::runtime_error("Invalid peer process id");
    openPeerChannel();
    createOwnChannel(processId());
    m_peerQuit = false;
    mapSelectorToFunction(selPing, [this](msgBase* message) { processPing(message); });
}

void ClientProxy::processPing(msgBase*)
{
    sendResponse(msgPingResponse{});
}

#include "ClientProxy.h"

#include <csignal>
#include <stdexcept>

ClientProxy::ClientProxy(const std::string& channelName, int peerProcessId) : ProxyBase(channelName, peerProcessId)
{
    // A peer id of 0 would count as running for ever.
    if (peerProcessId <= 0)
        throw std::runtime_error("Invalid peer process id");
    // The application outlives a host that dies, and the host's output pipes
    // may go with it: a write to them must fail, not end the application
    // before it removed its channel.
    ::signal(SIGPIPE, SIG_IGN);
    openPeerChannel();
    createOwnChannel(processId());
    m_peerQuit = false;
    mapSelectorToFunction(selPing, [this](msgBase* message) { processPing(message); });
}

void ClientProxy::processPing(msgBase*)
{
    sendResponse(msgPingResponse{});
}

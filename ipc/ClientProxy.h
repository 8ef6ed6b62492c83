#pragma once

#include "ProxyBase.h"

// The application's side of the channel (server mode). Opens the plug-in's
// channel, creates its own and answers pings.
class ClientProxy : public ProxyBase
{
public:
    // channelName and peerProcessId come from the command line: the name must
    // be a valid channel name and the id above 0 (std::runtime_error
    // otherwise). Fails while opening the first queue when the plug-in has
    // not created its channel. From here on the process ignores SIGPIPE.
    ClientProxy(const std::string& channelName, int peerProcessId);

    // Handler of selector 0: answers msgPingResponse.
    void processPing(msgBase* message);

    bool peerQuit() const { return m_peerQuit; }

protected:
    void setPeerQuit(bool quit) { m_peerQuit = quit; }

private:
    bool m_peerQuit = false;
};

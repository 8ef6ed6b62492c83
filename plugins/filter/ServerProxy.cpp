#include "ServerProxy.h"

#include "ApplicationProcess.h"
#include "PluginLog.h"
#include "ProxyChannel.h"

#include <chrono>
#include <signal.h>
#include <stdexcept>
#include <string>

namespace hostplugin {

namespace {

using Clock = std::chrono::steady_clock;

int64_t millisecondsSince(Clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

} // namespace

ServerProxy::ServerProxy(const PluginVariant& variant, const SessionLimits& limits, const std::string& channel)
    : ProxyBase(channel, 0), m_variant(variant), m_limits(limits)
{
    // A request this plug-in has no handler for ends the call ("Unknown
    // selector in handleRequest."): the two ends are built together, so it
    // means they no longer agree.
}

ServerProxy::~ServerProxy()
{
    // An application that was neither told to quit nor detached (a failed
    // call) must not outlive the call: asked to quit while the channel
    // works, then ended.
    if (m_application > 0 && !m_detached && ApplicationProcess::running(m_application))
    {
        try
        {
            if (!isBroken())
                send(msgQuit(), selQuit);
        }
        catch (const std::exception&)
        {
        }
        if (!ApplicationProcess::awaitEnd(m_application, 2000))
        {
            ::kill(m_application, SIGTERM);
            if (!ApplicationProcess::awaitEnd(m_application, 2000))
            {
                ::kill(m_application, SIGKILL);
                ApplicationProcess::awaitEnd(m_application, 2000);
            }
        }
    }
    // An application that was killed or crashed removed nothing of its own.
    if (m_application > 0 && !ApplicationProcess::running(m_application))
        takeOverDeadPeersObjects();
}

int32_t ServerProxy::wireSelector(MessageSelector selector) const
{
    const int32_t wire = m_variant.wire(selector);
    if (wire < 0)
        throw std::logic_error("message without a number in this pair");
    return wire;
}

void ServerProxy::serveSelector(MessageSelector selector, Handler handler)
{
    const int32_t wire = m_variant.wire(selector);
    if (wire >= 0)
        mapSelectorToFunction(wire, std::move(handler));
}

bool ServerProxy::applicationRunning() const
{
    return ApplicationProcess::running(m_application);
}

void ServerProxy::ping()
{
    msgPing request;
    callRemoteFunctionAnswering<msgPing, msgPingResponse>(request, selPingResponse, m_limits.pingMs, false);
}

void ServerProxy::connect(const std::string& application)
{
    createOwnChannel(processId());
    m_application = ApplicationProcess::launch(application, channelName());
    setPeerProcessId(int(m_application));
    ping();
    openPeerChannel();
}

void ServerProxy::attach(pid_t pid)
{
    m_application = pid;
    setPeerProcessId(int(pid));
    openOwnChannel(processId());
    // Ours again: a failed call removes the channel with the session.
    ownChannel()->setOwnership(true);
    ApplicationProcess::forgetDetached(pid);
    ping();
    openPeerChannel();
}

void ServerProxy::disconnect()
{
    send(msgQuit(), selQuit);
    ApplicationProcess::awaitEnd(m_application, 5000);
    if (ApplicationProcess::running(m_application))
        ApplicationProcess::rememberDetached(m_application); // reaped at a later call or unload
    m_detached = true;
}

void ServerProxy::detach(int seconds)
{
    ownChannel()->setOwnership(false);
    msgDetaching message;
    message.value = seconds;
    send(message, selDetaching);
    ApplicationProcess::rememberDetached(m_application);
    m_detached = true;
}

void ServerProxy::serveUntilDone(const std::function<bool()>& hostAborted, const std::function<void()>& hostEvents,
                                 bool userAtWork)
{
    m_serving = true;
    auto lastRequest = Clock::now();
    auto lastCheck = Clock::now();
    bool abortTold = false;
    while (m_serving)
    {
        if (checkAndServeOneRequest(m_limits.receiveMs))
        {
            lastRequest = Clock::now();
            lastCheck = lastRequest;
        }
        else
        {
            if (millisecondsSince(lastCheck) > m_limits.livenessMs)
            {
                lastCheck = Clock::now();
                if (!applicationRunning())
                    throw std::runtime_error("The remote process is not running.");
            }
            if (!userAtWork && millisecondsSince(lastRequest) > m_limits.blockMs)
                throw std::runtime_error("The application stopped answering.");
        }
        if (!abortTold && m_serving && hostAborted())
        {
            send(msgProgressAndAbort(), selProgressAndAbort);
            abortTold = true;
        }
        hostEvents();
    }
}

} // namespace hostplugin

#pragma once

#include "PluginVariant.h"
#include "ProxyBase.h"
#include "SessionLimits.h"

#include <functional>
#include <string>
#include <sys/types.h>

namespace hostplugin {

// The plug-in's end of the channel: it starts the application (or re-joins
// one a call of this host process left waiting), checks that it answers, and
// serves its requests while the host waits. Every wait is bounded and watches
// the application: a lost or hung application ends the call with an error.
class ServerProxy : public ProxyBase
{
public:
    ServerProxy(const PluginVariant& variant, const SessionLimits& limits, const std::string& channel);
    ~ServerProxy() override;

    // Creates the own channel, starts the application and pings it.
    void connect(const std::string& application);
    // Re-joins the detached application pid on its channel (the channel
    // name given at construction).
    void attach(pid_t pid);
    // msgQuit; the application ends and is reaped (or is reaped later).
    void disconnect();
    // Leaves the channel to the application, which waits seconds for the next
    // call of this host process.
    void detach(int seconds);

    // Serves requests until stopServing() is called by a handler. Between
    // requests: the host's events, its abort (told to the application once),
    // the application's liveness. Throws std::runtime_error when the
    // application ended or, unless the user is at work in its dialog (who
    // may take as long as they like), sent no request for the block limit.
    void serveUntilDone(const std::function<bool()>& hostAborted, const std::function<void()>& hostEvents,
                        bool userAtWork = false);
    void stopServing() { m_serving = false; }

    pid_t applicationPid() const { return m_application; }
    const PluginVariant& variant() const { return m_variant; }
    bool applicationRunning() const;

    // Sends a record after writing this pair's number of selector into it.
    template <class T>
    void send(T record, MessageSelector selector)
    {
        record.enSelector = wireSelector(selector);
        sendMessage(record);
    }
    template <class Req, class Resp>
    Resp call(Req request, MessageSelector selector, MessageSelector answer)
    {
        request.enSelector = wireSelector(selector);
        return *callRemoteFunctionAnswering<Req, Resp>(request, wireSelector(answer), m_limits.blockMs, false);
    }
    void serveSelector(MessageSelector selector, Handler handler);

private:
    int32_t wireSelector(MessageSelector selector) const;
    void ping();

    const PluginVariant& m_variant;
    SessionLimits m_limits;
    pid_t m_application = 0;
    bool m_serving = false;
    bool m_detached = false;
};

} // namespace hostplugin

#pragma once

#include <QSet>
#include <QVariant>

class RequestServer;

// Mixed into every object that asks a RequestServer for renders. The client
// and its servers know each other, so that a destroyed client is detached
// from every server and never receives a result afterwards. Not thread-safe:
// clients and servers live on the main thread.
class RequestClient
{
public:
    RequestClient();
    // Tells every attached server that the client goes away (the server drops
    // its requests) and leaves their client sets.
    virtual ~RequestClient();

    RequestClient(const RequestClient&) = delete;
    RequestClient& operator=(const RequestClient&) = delete;

    // The server hands a finished request back: the result (empty when the
    // render failed), the identifier given at submission, and a QMap<int,
    // QVariant> of further facts. Identifiers the client no longer tracks are
    // ignored.
    virtual void requestFinished(const QVariant& result, const QVariant& identifier,
                                 const QVariant& information) = 0;

    // Records the server here and this client in the server; attaching twice
    // leaves one entry on each side. Always true.
    bool attachServer(RequestServer* server);

    bool isAttachedTo(const RequestServer* server) const;

private:
    friend class RequestServer;

    QSet<RequestServer*> m_servers;  // not owned
};

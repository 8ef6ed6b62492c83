#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QVariant>

#include <functional>
#include <memory>

class DisplayParams;
class ImageMediaItem;
class ProgressAbortDelegate;
class RequestClient;
struct MediaCacheRequest;

// The object that carries render requests out (the media cache). A request
// is named by its client and a QVariant identifier the client chose; two
// identifiers name the same request when they compare equal. Results are
// delivered only to clients still in the client set (hasClient), on the
// server's thread. Not thread-safe: the registry is used on the main thread.
class RequestServer : public QObject
{
    Q_OBJECT

public:
    RequestServer();
    // Detaches the clients that are still attached, so none keeps a pointer
    // to a destroyed server. They are not told otherwise.
    ~RequestServer() override;

    bool hasClient(const RequestClient* client) const;

    // Where the display parameters of an item come from: the window's items
    // model, which holds the display mode of its current item. Without a
    // source every item gets default ones.
    using DisplayParamsSource = std::function<DisplayParams(const std::shared_ptr<ImageMediaItem>&)>;
    void setDisplayParamsSource(DisplayParamsSource source) { m_displayParamsSource = std::move(source); }
    DisplayParams displayParamsFor(const std::shared_ptr<ImageMediaItem>& item) const;

    // Queues the item's render for the client. False when nothing was queued
    // (the server shuts down, or the item or its file cannot be rendered);
    // otherwise the result arrives later through requestFinished with the
    // identifier. An empty progress object is replaced by one of the server's.
    virtual bool submitRequest(const std::shared_ptr<ImageMediaItem>& item, const DisplayParams& displayParams,
                               MediaCacheRequest& request, RequestClient* client, const QVariant& identifier,
                               std::shared_ptr<ProgressAbortDelegate> progressAbort) = 0;

    // The client goes away: all work for it stops.
    virtual void clientDestroyed(RequestClient* client) = 0;
    // Running requests of the client are marked cancelled, queued ones removed.
    virtual void cancelRequests(RequestClient* client) = 0;
    // Queued requests of the client are removed; running ones go on.
    virtual void removeQueuedRequests(RequestClient* client) = 0;
    virtual void cancelRequest(RequestClient* client, const QVariant& identifier) = 0;
    // Cancels the client's requests whose identifier has the type of the first
    // kept one (the invalid type for an empty list) and equals none of them.
    virtual void cancelRequestsExcept(RequestClient* client, const QList<QVariant>& keep) = 0;
    // True while a running, not cancelled request of the client matches.
    virtual bool isRequestPending(RequestClient* client, const QVariant& identifier) = 0;
    // Moves the matching queued requests to the front and processes the queue.
    virtual void prioritizeRequest(RequestClient* client, const QVariant& identifier) = 0;

public slots:
    // Takes up the queued requests again (a client that held results back
    // lets the server go on); a server without a queue of its own has
    // nothing to do.
    virtual void callProcessQueue() {}

private:
    // Only RequestClient registers and unregisters, so that every registered
    // client is also unregistered when it is destroyed.
    friend class RequestClient;
    void addClient(RequestClient* client);
    // clientDestroyed first, then the client leaves the set.
    void removeClient(RequestClient* client);

    QSet<RequestClient*> m_clients;  // not owned
    DisplayParamsSource m_displayParamsSource;
};

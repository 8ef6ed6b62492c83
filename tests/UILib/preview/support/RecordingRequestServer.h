#pragma once

#include "BFImageBufferMetaType.h"
#include "DisplayParams.h"
#include "ImageMediaItem.h"
#include "MediaCacheJobEntry.h"
#include "MediaCacheRequest.h"
#include "RequestClient.h"
#include "RequestServer.h"

#include <QImage>
#include <QList>

// A render server that records every submission and keeps it pending until
// the test answers it; cancelled requests are no longer pending.
class RecordingRequestServer : public RequestServer
{
public:
    struct Submitted {
        RequestClient* client;
        MediaCacheRequest request;
        QVariant identifier;
        bool pending = true;
        int displayMode = 0;  // of the display parameters it was sent with
    };

    bool submitRequest(const std::shared_ptr<ImageMediaItem>&, const DisplayParams& displayParams,
                       MediaCacheRequest& request, RequestClient* client, const QVariant& identifier,
                       std::shared_ptr<ProgressAbortDelegate>) override
    {
        // As the media cache does, an accepted request gets a new number.
        request.requestNumber = MediaCacheRequest::takeRequestNumber();
        submitted.append({client, request, identifier, true, displayParams.displayMode()});
        return true;
    }
    void clientDestroyed(RequestClient* client) override { cancelRequests(client); }
    void cancelRequests(RequestClient* client) override
    {
        for (Submitted& s : submitted)
            if (s.client == client)
                s.pending = false;
    }
    void removeQueuedRequests(RequestClient* client) override { cancelRequests(client); }
    void cancelRequest(RequestClient* client, const QVariant& identifier) override
    {
        for (Submitted& s : submitted)
            if (s.client == client && s.identifier == identifier)
                s.pending = false;
    }
    void cancelRequestsExcept(RequestClient*, const QList<QVariant>&) override {}
    bool isRequestPending(RequestClient* client, const QVariant& identifier) override
    {
        for (const Submitted& s : submitted)
            if (s.client == client && s.identifier == identifier && s.pending)
                return true;
        return false;
    }
    void prioritizeRequest(RequestClient*, const QVariant&) override {}

    int pendingCount() const
    {
        int n = 0;
        for (const Submitted& s : submitted)
            n += s.pending ? 1 : 0;
        return n;
    }
    // The last pending request with that identifier, or null.
    Submitted* pending(const QVariant& identifier)
    {
        for (int i = submitted.size() - 1; i >= 0; --i)
            if (submitted[i].identifier == identifier && submitted[i].pending)
                return &submitted[i];
        return nullptr;
    }
    // A render of what the request asked for: its area's size and corner,
    // filled with colour (null colour: a failed render).
    static QImage renderFor(const MediaCacheRequest& request, const QColor& colour)
    {
        if (!colour.isValid())
            return QImage();
        QImage image(request.targetArea.Width(), request.targetArea.Height(), QImage::Format_RGB32);
        image.fill(colour);
        image.setOffset(QPoint(request.targetArea.left, request.targetArea.top));
        image.setDevicePixelRatio(request.devicePixelRatio);
        return image;
    }
    // Answers the last pending request of that identifier; false without one.
    bool answer(const QVariant& identifier, const QImage& image, const QVariant& extras = QVariant())
    {
        Submitted* s = pending(identifier);
        if (!s)
            return false;
        s->pending = false;
        s->client->requestFinished(QVariant(image), identifier, extras);
        return true;
    }
    bool answerWith(const QVariant& identifier, const QColor& colour)
    {
        Submitted* s = pending(identifier);
        return s && answer(identifier, renderFor(s->request, colour));
    }
    // Answers as the media cache answers a job that made nothing: an empty
    // raster, and why among the results.
    bool answerNothingMade(const QVariant& identifier, const QString& why)
    {
        Submitted* s = pending(identifier);
        if (!s)
            return false;
        s->pending = false;
        const QMap<int, QVariant> results{{MediaCacheJobEntry::ErrorResult, why}};
        s->client->requestFinished(QVariant::fromValue(BFImageBufferPtr()), identifier, QVariant::fromValue(results));
        return true;
    }

    QList<Submitted> submitted;
};

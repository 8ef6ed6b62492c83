/*
 * Records render requests and answers them only when told to. submitRequest stores its arguments
 * in a list and reports success without rendering, and deliver later passes an image to the stored
 * client under the stored identifier. The index given to deliver and writePath is the order of
 * submission; entries are not removed, so indexes stay valid after a delivery or a cancel.
 */
#pragma once

#include "BFImageBufferMetaType.h"
#include "DisplayParams.h"
#include "ExportJob.h"
#include "ImageMediaItem.h"
#include "MediaCacheRequest.h"
#include "RequestClient.h"
#include "RequestServer.h"

#include <QList>
#include <QVariant>

#include <cstring>
#include <memory>

// Stands in for the media cache: keeps what an exporter asks to have
// rendered; the test hands the results back.
class RecordingRenderServer : public RequestServer
{
public:
    struct Submitted
    {
        std::shared_ptr<ImageMediaItem> item;
        MediaCacheRequest request;
        DisplayParams overlays;
        QVariant identifier;
        // Not owned, and kept when clientDestroyed is called, so deliver an entry only while its
        // client is alive.
        RequestClient* client;
    };

    bool submitRequest(const std::shared_ptr<ImageMediaItem>& item, const DisplayParams& overlays,
                       MediaCacheRequest& request, RequestClient* client, const QVariant& identifier,
                       std::shared_ptr<ProgressAbortDelegate>) override
    {
        submitted.append({item, request, overlays, identifier, client});
        return true;
    }
    void clientDestroyed(RequestClient*) override {}
    void cancelRequests(RequestClient*) override { ++cancels; }
    void removeQueuedRequests(RequestClient*) override {}
    void cancelRequest(RequestClient*, const QVariant&) override {}
    void cancelRequestsExcept(RequestClient*, const QList<QVariant>&) override {}
    bool isRequestPending(RequestClient*, const QVariant&) override { return false; }
    void prioritizeRequest(RequestClient*, const QVariant&) override {}
    void callProcessQueue() override { ++queueKicks; }

    void deliver(int index, const BFImageBufferPtr& image)
    {
        const Submitted& s = submitted.at(index);
        s.client->requestFinished(QVariant::fromValue(image), s.identifier, QVariant());
    }

    // Works for requests whose identifier holds an ExportJob; with another type QVariant::value
    // yields a default-constructed job and its path.
    QString writePath(int index) const { return submitted.at(index).identifier.value<ExportJob>().writePath; }

    // An even 8-bit sRGB image.
    static BFImageBufferPtr greyImage(int width, int height)
    {
        PixelOrganization organization(ColorModelRGB, 3, false);
        organization.SetColorSpace(1000);
        auto image = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, width, height), 1, false);
        image->maxValue = 255;
        // memset fills bytes, which equals filling samples here because each sample is one byte.
        std::memset(image->data, 120, image->bufferSize);
        return image;
    }

    QList<Submitted> submitted;
    int cancels = 0;
    int queueKicks = 0;
};

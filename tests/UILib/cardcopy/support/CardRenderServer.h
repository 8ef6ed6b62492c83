#pragma once

#include "RecordingRequestServer.h"

// The recording render server, able to refuse submissions and to answer
// with no image.
class CardRenderServer : public RecordingRequestServer
{
public:
    bool refuse = false;

    bool submitRequest(const std::shared_ptr<ImageMediaItem>& item, const DisplayParams& params,
                       MediaCacheRequest& request, RequestClient* client, const QVariant& identifier,
                       std::shared_ptr<ProgressAbortDelegate> progress) override
    {
        if (refuse)
            return false;
        return RecordingRequestServer::submitRequest(item, params, request, client, identifier, progress);
    }

    bool answerEmpty(const QVariant& identifier)
    {
        Submitted* s = pending(identifier);
        if (!s)
            return false;
        s->pending = false;
        s->client->requestFinished(QVariant(), identifier, QVariant());
        return true;
    }

    // Answers every pending request with a plain picture of its size.
    int answerAll(const QColor& colour)
    {
        int answered = 0;
        for (int i = 0; i < submitted.size(); ++i)
            if (submitted[i].pending)
                answered += answerWith(submitted[i].identifier, colour) ? 1 : 0;
        return answered;
    }
};

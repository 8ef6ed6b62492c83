#pragma once

#include "FakeRequestServer.h"
#include "RenderManager.h"

#include <QImage>
#include <QList>
#include <QPair>

// Holds the server so that it is made before, and outlives, the manager.
struct FakeRenderManagerServer
{
    FakeRequestServer server;
};

// The real render manager, without items model, over a recording media cache.
class FakeRenderManager : private FakeRenderManagerServer, public RenderManager
{
public:
    using Request = FakeRequestServer::Submitted;

    FakeRenderManager();

    // Answers a request with one (layer, mask) picture pair per entry, as a
    // render of all layers.
    void succeed(int renderId, const QList<QPair<QImage, QImage>> &images);
    void succeed(int renderId, const QVariant &result);
    // The media cache answers a failed render with an empty result.
    void fail(int renderId);

    // What reached the media cache.
    QList<Request> &requests;
    QList<int> &cancelled;
};

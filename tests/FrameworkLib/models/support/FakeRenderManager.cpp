#include "FakeRenderManager.h"

#include "RenderAllLayersResult.h"

FakeRenderManager::FakeRenderManager()
    : FakeRenderManagerServer()
    , RenderManager(nullptr, &server)
    , requests(server.submitted)
    , cancelled(server.cancelled)
{
    // Earlier runs may have stored the switch off.
    setEnabled(true);
}

void FakeRenderManager::succeed(int renderId, const QList<QPair<QImage, QImage>> &images)
{
    // The media cache's answer: the images of a render of all layers.
    auto result = std::make_shared<RenderAllLayersResult>(true, 1.0);
    for (const auto &pair : images) {
        result->layerImages().append(pair.first);
        result->maskImages().append(pair.second);
    }
    server.finish(this, renderId, QVariant::fromValue(result));
}

void FakeRenderManager::succeed(int renderId, const QVariant &result)
{
    server.finish(this, renderId, result);
}

void FakeRenderManager::fail(int renderId)
{
    server.finish(this, renderId, QVariant());
}

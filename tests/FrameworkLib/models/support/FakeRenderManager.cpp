#include "FakeRenderManager.h"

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
    server.finish(this, renderId, QVariant::fromValue(images));
}

void FakeRenderManager::succeed(int renderId, const QVariant &result)
{
    server.finish(this, renderId, result);
}

void FakeRenderManager::fail(int renderId)
{
    server.finish(this, renderId, QVariant());
}

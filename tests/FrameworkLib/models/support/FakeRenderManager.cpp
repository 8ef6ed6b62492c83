#include "FakeRenderManager.h"

int FakeRenderManager::requestRender(const ImageMediaItemPtr &item, const MediaCacheRequest &request,
                                     const DisplayParams &, int renderId)
{
    const int id = renderId == -1 ? m_nextId++ : renderId;
    requests << Request{id, item, request};
    return id;
}

void FakeRenderManager::succeed(int renderId, const QList<QPair<QImage, QImage>> &images)
{
    emit renderSucceeded(renderId, QVariant::fromValue(images));
}

#pragma once

#include "RenderManager.h"

#include <QImage>
#include <QList>

// A render manager that keeps the requests and answers only when told.
class FakeRenderManager : public RenderManager
{
    Q_OBJECT

public:
    struct Request
    {
        int id;
        ImageMediaItemPtr item;
        MediaCacheRequest request;
    };

    using RenderManager::RenderManager;

    int requestRender(const ImageMediaItemPtr &item, const MediaCacheRequest &request,
                      const DisplayParams &displayParams, int renderId = -1) override;
    void cancelRender(int renderId) override { cancelled << renderId; }
    DisplayParams displayParams(const ImageMediaItemPtr &) const override { return DisplayParams(); }
    bool isPaused() const override { return paused; }

    // Answers a request with one (layer, mask) picture pair per entry.
    void succeed(int renderId, const QList<QPair<QImage, QImage>> &images);
    void fail(int renderId) { emit renderFailed(renderId); }

    QList<Request> requests;
    QList<int> cancelled;
    bool paused = false;

private:
    int m_nextId = 1;
};

#pragma once

#include "DisplayParams.h"
#include "ImageMediaItem.h"
#include "MediaCacheRequest.h"

#include <QObject>
#include <QVariant>

// The main window's render manager as its clients see it: renders requested
// of the media cache by render id, answered later by a signal on the main
// thread, never inside the request. The render manager of the render
// pipeline framework implements it.
class RenderManager : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Queues the render and answers its id at once; -1 asks for the next id
    // of the manager's own counter.
    virtual int requestRender(const ImageMediaItemPtr &item, const MediaCacheRequest &request,
                              const DisplayParams &displayParams, int renderId = -1) = 0;
    // Cancels the render unless it has finished; no signal follows for the id.
    virtual void cancelRender(int renderId) = 0;
    // The item's display parameters as the items model holds them.
    virtual DisplayParams displayParams(const ImageMediaItemPtr &item) const = 0;
    virtual bool isPaused() const = 0;

signals:
    void renderSucceeded(int renderId, const QVariant &result);
    void renderFailed(int renderId);
};

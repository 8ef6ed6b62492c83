#pragma once

#include "ColorManager.h"
#include "MediaItem.h"
#include "RequestClient.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSize>

class RequestServer;
struct MediaCacheRequest;

// Turns "draw this item as a thumbnail of that size" into a render request
// to the media cache and reports the outcome by render id. Every id gets at
// most one signal, always after render() returned. Browse grids derive from
// it and change only how a request is filled (setupRequest). Main thread.
class FileRenderer : public QObject, public RequestClient
{
    Q_OBJECT

public:
    explicit FileRenderer(RequestServer* server, QObject* parent = nullptr);
    ~FileRenderer() override;

    // Renders the item to fit within size x devicePixelRatio device pixels;
    // the ids count up from 0 per renderer.
    virtual int render(const MediaItemPtr& item, const QSize& size, ColorManager::ColorProfilePtr displayProfile,
                       qreal devicePixelRatio);
    // Withdraws a pending render; no signal follows. Unknown ids are ignored.
    void cancelRender(int renderId);

    bool isPending(int renderId) const { return pending_.contains(renderId); }
    int pendingCount() const { return pending_.size(); }

    // The "FileRendererEnabled" debug switch of this renderer only; off, it
    // answers every render with a black placeholder and asks no server.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    void requestFinished(const QVariant& result, const QVariant& identifier, const QVariant& information) override;

signals:
    void renderSucceeded(int renderId, QPixmap pixmap, QSize requestedSize);
    void renderFailed(int renderId, QSize requestedSize);

protected:
    virtual void setupRequest(MediaCacheRequest& request, const QSize& size,
                              ColorManager::ColorProfilePtr displayProfile, qreal devicePixelRatio);

private:
    struct PendingRender
    {
        qreal devicePixelRatio = 1.0;
        QSize requestedSize;
    };

    void postPlaceholder(int renderId);
    void postFailure(int renderId);

    RequestServer* server_;
    bool enabled_ = true;
    int nextRenderId_ = 0;
    QHash<int, PendingRender> pending_;
};

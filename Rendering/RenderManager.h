#pragma once

#include "DisplayParams.h"
#include "ImageMediaItem.h"
#include "MediaCacheRequest.h"
#include "RequestClient.h"

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QUuid>
#include <QVariant>
#include <QVector>

class QAbstractItemModel;
class RequestServer;

// Where user-interface components ask the media cache for renders. Every
// request gets a render id at once; the outcome follows later as
// renderSucceeded or renderFailed, never from inside requestRender. Renders
// are held back while the manager is paused or while the item's data is not
// loaded, and sent when it is resumed or the items model reports the item
// (matched by its id, since callers may hand over a snapshot) updated. Lives on the user-interface thread, like the media cache's
// deliveries.
class RenderManager : public QObject, public RequestClient
{
    Q_OBJECT

public:
    // The items model role of the item (a MediaItemPtr) and the role that
    // dataChanged carries when an item was updated in place.
    static constexpr int MediaItemRole = 257;
    static constexpr int ItemUpdatedRole = 320;

    // One render that has neither succeeded, failed nor been cancelled.
    struct PendingRender
    {
        ImageMediaItemPtr item;  // as the caller gave it
        MediaCacheRequest request;
        DisplayParams displayParams;  // detached from the caller's
        bool heldByPause = false;     // recorded while paused, not sent
        bool waitingForItem = false;  // the item was not loaded, not sent

        bool isSubmitted() const { return !heldByPause && !waitingForItem; }
    };

    // Neither pointer is owned; the server must outlive the manager. The
    // enabled switch is read from the settings ("Debug/enabled").
    RenderManager(QAbstractItemModel* model, RequestServer* mediaCache, QObject* parent = nullptr);
    // Cancels every pending render silently and stores the enabled switch.
    ~RenderManager() override;

    // renderId -1 asks for a new id; another value reuses an id that is not
    // pending. Answers the id.
    int requestRender(const ImageMediaItemPtr& item, const MediaCacheRequest& request,
                      const DisplayParams& displayParams, int renderId = -1);
    // Forgets the render and, when it was sent, asks the media cache to cancel
    // it. No signal follows for the id.
    void cancelRender(int renderId);
    // The display parameters to render the item with.
    DisplayParams displayParams(const ImageMediaItemPtr& item) const;

    bool isEnabled() const { return m_enabled; }
    bool isPaused() const { return m_paused; }
    bool isBusy() const { return !m_pendingRenders.isEmpty(); }
    RequestServer* mediaCache() const { return m_mediaCache; }
    // The pending render's record, or null.
    const PendingRender* pendingRender(int renderId) const;

    void requestFinished(const QVariant& result, const QVariant& identifier, const QVariant& information) override;

public slots:
    void setEnabled(bool enabled);
    void setPaused(bool paused);
    void onItemInvalidated(QUuid itemID);

signals:
    void renderSucceeded(int renderId, QVariant result);
    void renderFailed(int renderId);
    void busyChanged(bool busy);

private slots:
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QVector<int>& roles = QVector<int>());

private:
    int submitRender(const ImageMediaItemPtr& item, const MediaCacheRequest& request,
                     const DisplayParams& displayParams, int renderId);
    void addPendingRender(int renderId, const ImageMediaItemPtr& item, const MediaCacheRequest& request,
                          const DisplayParams& displayParams);
    void removePendingRender(int renderId);
    void resubmitRenders(const QList<int>& renderIds);
    // renderFailed on the next turn of the event loop, unless the id has been
    // cancelled by then.
    void scheduleFailure(int renderId);
    void loadSettings();
    void saveSettings() const;

    QAbstractItemModel* m_model;    // not owned
    RequestServer* m_mediaCache;    // not owned
    int m_nextRenderId = 0;
    // By id, so that visits go in ascending id order.
    QMap<int, PendingRender> m_pendingRenders;
    bool m_enabled = true;
    bool m_paused = false;
};

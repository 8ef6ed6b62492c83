#pragma once

#include "DisplayParams.h"
#include "MediaCacheRequest.h"
#include "PreviewGeometry.h"

#include <QMediaPlayer>
#include "RequestClient.h"
#include "TransformMinder.h"

#include <QBrush>
#include <QGraphicsObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class ImageMediaItem;
class MainScene;
class QGraphicsPixmapItem;
class QGraphicsVideoItem;

class QTimer;
class RequestServer;


// The image a preview scene shows: one media item, placed and scaled by the
// scene, painted from renders the item asks its server for. A view showing
// the whole image asks for one render at the displayed size; a zoomed view
// asks first for the visible part at the current scale, then for a
// view-sized render of the whole image. At most one request per pixmap is in
// flight: a redraw while one runs only marks a rerequest.
class PreviewItem : public QGraphicsObject, public RequestClient
{
    Q_OBJECT

public:
    // server: where renders come from (null: the process-wide media cache).
    PreviewItem(const std::shared_ptr<ImageMediaItem>& item, RequestServer* server, int splitMode,
                const QList<QGraphicsItem*>& toolItems, TransformMinder* transformMinder, const QPixmap& placeholder,
                double devicePixelRatio);
    ~PreviewItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void requestFinished(const QVariant& result, const QVariant& identifier, const QVariant& extras) override;

    std::shared_ptr<ImageMediaItem> mediaItem() const { return m_item; }
    bool isRenderable() const;
    QSize originalSize() const { return m_originalSize; }
    double devicePixelRatio() const { return m_devicePixelRatio; }
    const PreviewGeometry& geometry() const { return m_geometry; }

    // The single decision point on what to render.
    void redraw();
    // Placement by the scene; refused (false) beyond the scale limits.
    bool setPosAndScale(const QPointF& pos, double scale);
    // A pan: no limit test, then bounded by the scene.
    void moveTo(const QPointF& pos);
    void applyScale(double scale);
    void reloadOriginalSize();
    void setPlaceholder(const QPixmap& placeholder);

    // Rendering pauses while the scene animates; the end redraws.
    void animationStarts();
    void animationEnded();
    void prepareGeometry(const QPointF& pos, double scale);

    void setSplitMode(int mode);
    int splitMode() const { return m_splitMode; }
    void setShowOriginal(bool show);
    bool showOriginal() const { return m_showOriginal; }
    void setAuditionSettingId(const QString& id);
    void setDisplayParams(const DisplayParams& params);
    void clearDisplayParams();
    void setPlainRequested(bool plain);
    bool plainRequested() const { return m_plainRequested; }
    bool showsPlain() const { return m_showPlain; }

    void setToolItems(const QList<QGraphicsItem*>& items);
    void adoptToolItems(const QList<QGraphicsItem*>& items);
    void detachToolItems();
    void clearToolItems();
    Qt::CursorShape cursorShape() const;
    bool copyBackgroundRequest(MediaCacheRequest& target) const;
    const MediaCacheRequest& backgroundRequest() const { return m_backgroundRequest; }
    const MediaCacheRequest& detailRequest() const { return m_detailRequest; }

    // Crop and rotate hand-over.
    void beginCropRotate(bool withBackdrop, float backdropWidth);
    void positionCropBackdrop();
    void setCropPreviewPixmap(const QPixmap& pixmap);
    void restoreSavedPixmap();
    void endCropRotate();
    QGraphicsPixmapItem* cropBackdrop() const { return m_cropBackdrop; }
    bool isCropRotateMode() const { return m_cropRotateMode; }

    // Inline video.
    void setMediaPlayer(QMediaPlayer* player);
    void layoutVideoItem();
    QGraphicsVideoItem* videoItem() const { return m_videoItem; }

    // The pixmaps as they stand (for tests and the hover colour).
    QPixmap backgroundFittedPixmap() const { return m_backgroundFittedPixmap; }
    QPixmap detailPixmap() const { return m_detailPixmap; }
    // What the view shows: the detail while zoomed in on part of the image,
    // else the whole image fitted.
    QPixmap displayedPixmap() const
    {
        return m_geometry.isPartial && !m_detailPixmap.isNull() ? m_detailPixmap : m_backgroundFittedPixmap;
    }
    QPixmap originalBackgroundPixmap() const { return m_originalBackgroundPixmap; }
    QRectF detailRect() const { return m_detailRect; }
    bool hasAlpha() const { return m_hasAlpha; }
    // The last render failed: what is shown is older than the edit.
    bool renderFailed() const { return m_renderFailed; }
    // Why, as the render said (empty when it said nothing).
    QString renderFailure() const { return m_renderFailure; }
    // A move or resize still settles: its redraw is to come.
    bool geometrySettling() const;
    bool isNotificationShown() const { return m_notificationShown; }

    // Identifiers of the four renders.
    QVariant backgroundId() const;
    QVariant detailId() const;
    QVariant originalBackgroundId() const;
    QVariant originalDetailId() const;

    // Time sources, replaceable in tests: the monotonic clock (ms) of the
    // geometry throttle and the delay of the rendering notice.
    void setClock(std::function<qint64()> clock);
    void setNotificationDelay(int ms);
    static constexpr int kGeometryThrottleMs = 51;
    static constexpr int kNotificationDelayMs = 2000;
    static constexpr double kMaxScale = 50.0;
    static constexpr double kMinShownPixels = 10.0;

public slots:
    void geometryChanged();
    void setDevicePixelRatio(double ratio);
    void onDrawingToolChanged(int currentDrawingTool, int previousDrawingTool);
    // The notice's timer ran out.
    void showSpinnyNow();

signals:
    void geometryWillChange();
    void geometryUpdated();
    void moveRequested(QPointF pos);
    void hoverMoved(QPointF scenePos);
    void hoverLeft();
    void presentRenderingNotification();
    void closeRenderingNotification();
    void mainPixmapChanged();
    void backgroundFittedPixmapChanged();
    void originalSizeChanged();
    // A render failed (the shown pixmaps are older than the edit), or the
    // next one succeeded; also when a failure's reason changed.
    void renderFailedChanged(bool failed);
    // A render of the edit was sent for the background or the detail.
    void renderRequested();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    MainScene* mainScene() const;
    QRectF previewRect() const;
    DisplayParams currentDisplayParams() const;
    void fillRequest(MediaCacheRequest& request, int kind, const QSize& size, const IntRect& area,
                     const IntRect& full) const;
    void requestBackground();
    void requestDetail();
    void requestOriginalRenders();
    bool lookInCache(const MediaCacheRequest& request, QImage& found) const;
    void closeNotification();
    void startNotification();
    void recomputePixmapScale();
    void placeDetail(const QPixmap& pixmap, const QRectF& pending, QRectF& rect);
    void compositeMaskOverlay(const QVariant& extras, QImage& image);
    void updateShowPlain();
    void announceFootprint();
    // The brush and spot tools redraw their outlines at the new scale.
    void tellToolsZoomChanged();
    void setRenderFailed(bool failed, const QString& why = QString());
    void drawBackground(QPainter* painter, const QPixmap& pixmap, const QRectF& target, bool withDetail);
    void drawSplit(QPainter* painter);
    void drawAlignmentGrid(QPainter* painter, const QRectF& target);
    bool resultFits(const QImage& image, const QVariant& identifier) const;

    std::shared_ptr<ImageMediaItem> m_item;
    RequestServer* m_server = nullptr;  // not owned
    QSize m_originalSize;
    double m_devicePixelRatio = 1.0;
    QPointer<TransformMinder> m_transformMinder;
    int m_splitMode = 0;
    QList<QGraphicsItem*> m_toolItems;
    QPixmap m_backgroundFittedPixmap;
    QPixmap m_detailPixmap;
    QPixmap m_plainBackgroundPixmap;
    QPixmap m_plainDetailPixmap;
    QPixmap m_originalBackgroundPixmap;
    QPixmap m_originalDetailPixmap;
    QPixmap m_cropPreviewPixmap;
    QPixmap m_savedPixmap;
    QRectF m_detailRect;
    QRectF m_pendingDetailRect;
    QRectF m_originalDetailRect;
    QRectF m_pendingOriginalDetailRect;
    QString m_auditionSettingId;
    QBrush m_checkerBrush;
    QBrush m_transparencyGridBrush;
    MediaCacheRequest m_detailRequest;
    MediaCacheRequest m_backgroundRequest;
    PreviewGeometry m_geometry;
    // The geometry of the last render sent (invalid once cancelled as a whole).
    PreviewGeometry m_sentGeometry;
    QTimer* m_geometryTimer = nullptr;
    qint64 m_geometryClockStart = -1;
    std::function<qint64()> m_clock;
    QTimer* m_notificationTimer = nullptr;
    bool m_notificationShown = false;
    DisplayParams m_ownDisplayParams;
    bool m_hasOwnDisplayParams = false;
    int m_maskLayer = -1;
    double m_pixmapScale = 1.0;
    bool m_hasAlpha = false;
    bool m_smoothTransform = false;
    bool m_suspended = false;
    bool m_detailReceived = false;
    bool m_rerequest = false;
    bool m_backgroundSubmitted = false;
    bool m_firstPaint = true;
    bool m_allowThumbnail = true;
    bool m_thumbnailRerequested = false;
    bool m_needOriginal = false;
    bool m_showOriginal = false;
    bool m_cropRotateMode = false;
    QGraphicsPixmapItem* m_cropBackdrop = nullptr;
    QPointF m_pressScenePos;
    bool m_dragging = false;
    int m_drawingTool = 0;
    bool m_plainRequested = false;
    bool m_showPlain = false;
    bool m_renderFailed = false;
    QString m_renderFailure;
    bool m_unknownMaskModeLogged = false;
    QPointer<QMediaPlayer> m_mediaPlayer;  // not owned; may go first
    QGraphicsVideoItem* m_videoItem = nullptr;
};

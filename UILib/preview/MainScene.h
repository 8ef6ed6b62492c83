#pragma once

#include "ColorManager.h"
#include "DisplayParams.h"
#include "IntRect.h"

#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <memory>

class ImageMediaItem;
class MainView;
class PreviewItem;
class QGraphicsPixmapItem;
class QPropertyAnimation;
class RequestServer;
struct PreviewGeometry;

// The scene behind one preview view. Its rectangle is the view's pixel grid:
// the view never transforms, every zoom moves and scales the one
// PreviewItem. The scene fits, zooms and pans the item, turns wheel and
// clicks into requests, schedules redraws and remembers its zoom under
// "MainScene-<name>" in the application's settings.
class MainScene : public QGraphicsScene
{
    Q_OBJECT
    Q_PROPERTY(double zoomAnimation READ zoomAnimation WRITE setZoomAnimation)

public:
    enum SPLITMODE { NoSplit = 0, OriginalTop = 1, OriginalLeft = 2, OriginalBottom = 3, OriginalRight = 4 };
    Q_ENUM(SPLITMODE)

    static constexpr int kFitMargin = 50;
    static constexpr int kAnimationMs = 150;
    static constexpr int kZoomWheelThreshold = 5;
    static constexpr int kNavigationThreshold = 15;

    // server: where the items' renders come from (null: the media cache).
    explicit MainScene(const QString& name, QObject* parent = nullptr, RequestServer* server = nullptr);
    ~MainScene() override;

    void setMainView(MainView* view) { m_mainView = view; }
    MainView* mainView() const { return m_mainView; }

    void setMediaItem(const std::shared_ptr<ImageMediaItem>& item, const QPixmap& placeholder);
    void clearMediaItem(bool keepMode);
    std::shared_ptr<ImageMediaItem> mediaItem() const;
    void mediaItemChanged(const std::shared_ptr<ImageMediaItem>& item);
    PreviewItem* previewItem() const { return m_item; }
    bool isShowing() const { return m_showing; }
    // A redraw of the preview is due on a later turn.
    bool redrawPending() const { return m_redrawTimer.isActive(); }

    void setToolItems(const QList<QGraphicsItem*>& items);
    void clearToolItems();
    // The tools the preview item adopts, and every one that follows it.
    QList<QGraphicsItem*> toolItems() const { return m_toolItems; }
    // While limited, the preview zooms no further than one image pixel to a
    // device pixel (a tool that works on the image's pixels asks for it).
    void setZoomLimited(bool limited) { m_zoomLimited = limited; }
    bool isZoomLimited() const { return m_zoomLimited; }
    void setDisplayParams(const DisplayParams& params);
    void clearDisplayParams();
    // The display parameters the preview renders with (when set).
    const DisplayParams& displayParams() const { return m_displayParams; }
    void setSplitMode(SPLITMODE mode);
    SPLITMODE splitMode() const { return m_splitMode; }
    void setAuditionSettingId(const QString& id);
    void setFootprint(const QRectF& rect);
    double devicePixelRatio() const;
    void refreshPreview();
    void skipZoomStateRestore() { m_restorePending = false; }
    void setFitMargin(int margin) { m_fitMargin = margin; }
    int fitMargin() const { return m_fitMargin; }

    // ---- Zoom, pan, placement
    void zoomFit();
    void zoomIn(bool animate);
    void zoomOut(bool animate);
    void zoomBy(bool animate, double factor);
    void zoomAt(const QPointF& scenePos, double factor);
    void zoomToScale(bool animate, double scale);
    void zoomOneToOneAt(const QPointF& pos);
    void zoomFitFromRect(const QRect& globalRect, const QPixmap& background);
    void zoomOneToOneFromRect(const QRect& globalRect, const QPixmap& background);
    void setZoom(const QPointF& pos, double scale);
    void movePreviewTo(const QPointF& pos);
    void setViewRect(const QRect& rect);
    void relayoutPreview(bool keepCentre);
    QPointF relativeViewCenter() const;
    void rememberOneToOnePos();
    QPointF rememberedOneToOnePos() const { return m_oneToOnePos; }
    bool isInZoomFitMode() const { return m_fitMode; }
    QPointF previewPos() const;
    double previewScale() const;
    // The preview's scale over the scale that fits it in the view (1 while
    // it fits, or when nothing is shown).
    double zoomOverFit() const;
    double oneToOne() const { return 1.0 / devicePixelRatio(); }

    // ---- Pointer
    QPointF mapGlobalToScene(const QPoint& global) const;
    QPointF mapGlobalToImage(bool clip, double x, double y) const;
    // The view tells what Qt's scene wheel event does not carry: the delta
    // of whichever axis moved, and whether the platform inverted it.
    void noteWheel(int delta, bool inverted);
    // Whether the platform inverted the wheel event being delivered now.
    bool notedWheelInverted() const { return m_hasNotedWheel && m_notedWheelInverted; }

    void saveZoomState();
    void restoreZoomState();
    void writeZoomState() const;

public slots:
    void triggerRedraw();
    void sendRectangle();
    void sendZoomState();
    void setWindowColorProfile(ColorManager::ColorProfilePtr profile) { m_profile = std::move(profile); }
    ColorManager::ColorProfilePtr windowColorProfile() const { return m_profile; }
    QRect PreviewRect() const;
    QRectF footprint() const { return m_footprint; }
    void BoundPreviewToView();
    QPointF viewCenter() const;
    void recenterView(double x, double y);
    double zoomAnimation() const { return m_zoomAnimation; }
    void setZoomAnimation(double t);
    void animationStarts();
    void animationDone();
    void emitZoomedOneToone();
    void emitZoomedFit();
    void calculateFitCurrentPreviewOnScreen(double& scale, QPointF& pos, QSize imageSize) const;
    void calculateScaledAreaAndDesiredAreaForPreCaching(const ImageMediaItem& item, IntRect& fullImageScaled,
                                                        IntRect& desiredArea) const;
    void startBatch();
    void setShowOriginal(bool show);

signals:
    void zoomFitRequested();
    void zoomOneToOneRequested(QPointF pos);
    void zoomAtRequested(QPointF scenePos, double percent);
    void prevRequested();
    void nextRequested();
    void showOriginalChanged(bool showOriginal);
    void splitModeChanged(MainScene::SPLITMODE splitMode);
    void CurrentRectangleChanged(QRectF rect);
    void scaleChanged(double scale);
    void geometryWillChange();
    void geometryUpdated();
    void originalSizeChanged();
    void moveRequested(QPointF pos);
    void hoverMoved(QPointF scenePos);
    void hoverLeft();
    void presentRenderingNotification();
    void closeRenderingNotification();
    void StepZoom(double newZoom);
    void ZoomWasFit(double newZoom);
    void ZoomWasSetToOneToOne();
    void doubleClicked();
    void animationIsDone();
    void animationStepHappened();
    void mainPixmapChanged();
    void backgroundFittedPixmapChanged();
    void renderFailedChanged(bool failed);

protected slots:
    void singleClickDetector();

protected:
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private slots:
    void redrawTimeout();
    void processWheelEvent();
    void processShiftWheelEvent();

private:
    bool isDisplayable(const ImageMediaItem& item) const;
    void openTransitionStep(int step);
    void fitPlacement(double& scale, QPointF& pos) const;
    QSize croppedSize() const;
    void startZoomAnimation(bool callDone, bool oneToOneAtEnd, bool fitAtEnd);
    void zoomAnimationFinished();
    void startOverRect(const QRect& globalRect, const QPixmap& background);
    void startZoomAboutVisibleCentre(double scale);
    bool scrollToZoom() const;
    bool showOriginalInWidget() const;
    void applySavedZoom(const QPointF& pos, double scale);

    QString m_name;
    RequestServer* m_server = nullptr;
    bool m_showing = false;
    bool m_restorePending = true;
    bool m_zoomStateSaved = false;
    bool m_savedFitMode = false;
    bool m_savedHasItem = false;
    QPointF m_savedPos;
    double m_savedScale = 1;
    ColorManager::ColorProfilePtr m_profile;
    PreviewItem* m_item = nullptr;
    QGraphicsPixmapItem* m_backgroundItem = nullptr;
    QPointF m_startPos, m_endPos, m_transitionTarget;
    double m_startScale = 1, m_endScale = 1;
    bool m_oneToOneEndPreset = false;
    QPointF m_oneToOnePos{-1, -1};
    MainView* m_mainView = nullptr;
    QTimer m_redrawTimer;
    double m_zoomAnimation = 0;
    bool m_fitMode = false;
    int m_fitMargin = kFitMargin;
    QPointF m_centrePoint;
    SPLITMODE m_splitMode = NoSplit;
    QList<QGraphicsItem*> m_toolItems;
    bool m_zoomLimited = false;
    QHash<QGraphicsItem*, bool> m_savedVisibility;
    DisplayParams m_displayParams;
    bool m_hasDisplayParams = false;
    int m_zoomAccumulator = 0;
    QPointF m_zoomAnchor;
    QTimer* m_zoomTimer = nullptr;
    int m_navigationAccumulator = 0;
    QTimer* m_navigationTimer = nullptr;
    int m_notedWheelDelta = 0;
    bool m_notedWheelInverted = false;
    bool m_hasNotedWheel = false;
    bool m_singleClickPending = false;
    int m_pressCounter = 0;
    QPointF m_pressPos;
    QElapsedTimer m_pressTime;
    QPointF m_clickPos;
    bool m_animating = false;
    bool m_announceFootprint = true;
    QRectF m_footprint;
    // The zoom animation running, and what its end is to do.
    QPointer<QPropertyAnimation> m_animation;
    bool m_endCallsDone = false;
    bool m_endReportsOneToOne = false;
    bool m_endReportsFit = false;
};

/*
 * Keeps one preview item placed, redrawn and supplied with tools, display parameters and split
 * mode. A new item either takes over the scale and centre of the one it replaces or, as the first,
 * is fitted and then given the zoom stored in the settings. Redraw requests share a single-shot
 * timer, so that several in a row end in one redraw. The zoom is copied to members when the image
 * is cleared and reaches the settings in the destructor. The footprint, the visible part of the
 * image in the item's coordinates, is announced by a signal that can be silenced for one change.
 */
#include "MainScene.h"

#include "ImageMediaItem.h"
#include "MainGraphicsView.h"
#include "MainView.h"
#include "MainWidget.h"
#include "VideoPlayer.h"
#include "MediaCache.h"
#include "NativeSettings.h"
#include "PreviewGeometry.h"
#include "PreviewHooks.h"
#include "PreviewItem.h"
#include "PreviewMetaTypes.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsVideoItem>
#include <QGraphicsView>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSettings>
#include <QStyleHints>
#include <QWindow>

#include <cmath>

namespace {

// NaN, infinity, zero and negative scales are refused; kMaxScale itself still passes.
bool validSavedScale(double scale)
{
    return std::isfinite(scale) && scale > 0 && scale <= PreviewItem::kMaxScale;
}

bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

}  // namespace

MainScene::MainScene(const QString& name, QObject* parent, RequestServer* server)
    : QGraphicsScene(parent), m_name(name), m_server(server)
{
    // The object name is also the settings group: "left" gives "MainScene-left". Two scenes of one
    // name would share their stored zoom.
    setObjectName(QStringLiteral("%1-%2").arg(QStringLiteral("MainScene"), name));
    PreviewMetaTypes::registerAll();
    // Zooming and panning move the item all the time, and an index would have to be kept up to
    // date with it.
    setItemIndexMethod(QGraphicsScene::NoIndex);
    setSceneRect(0, 0, 180, 180);
    m_redrawTimer.setSingleShot(true);
    m_redrawTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_redrawTimer, &QTimer::timeout, this, &MainScene::redrawTimeout);
    QSettings settings;
    settings.beginGroup(objectName());
    const QPointF saved = settings.value(QStringLiteral("PreviousOneToOnePos"), QPointF(-1, -1)).toPointF();
    // A stored point with NaN or infinity counts as none and becomes (-1, -1), the value used when
    // nothing is stored.
    m_oneToOnePos = finitePoint(saved) ? saved : QPointF(-1, -1);
    m_zoomTimer = new QTimer(this);
    m_zoomTimer->setSingleShot(true);
    // A zero interval puts the work off to a later turn of the event loop, outside the event that
    // starts the timer.
    m_zoomTimer->setInterval(0);
    connect(m_zoomTimer, &QTimer::timeout, this, &MainScene::processWheelEvent);
    m_navigationTimer = new QTimer(this);
    m_navigationTimer->setSingleShot(true);
    m_navigationTimer->setInterval(0);
    connect(m_navigationTimer, &QTimer::timeout, this, &MainScene::processShiftWheelEvent);
}

MainScene::~MainScene()
{
    // A QGraphicsItem deletes its children along with itself, so the tools have to be off the item
    // before it is deleted below.
    if (m_item)
        m_item->clearToolItems();
    // This writes what saveZoomState last kept, not the item's zoom at this moment.
    writeZoomState();
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("PreviousOneToOnePos"), m_oneToOnePos);
    // The item says its goodbyes (hover left, notice closed) through this
    // scene's signals: it goes while the scene is whole, not later in
    // QGraphicsScene's destructor.
    if (m_item) {
        removeItem(m_item);
        delete m_item;
        m_item = nullptr;
    }
}

double MainScene::devicePixelRatio() const
{
    if (m_mainView && m_mainView->mainWidget())
        return m_mainView->mainWidget()->devicePixelRatio();
    const QList<QGraphicsView*> all = views();
    if (!all.isEmpty()) {
        // The window handle is null until the native window exists; the view's own ratio serves
        // until then.
        if (QWindow* window = all.first()->window()->windowHandle())
            return window->devicePixelRatio();
        return all.first()->devicePixelRatioF();
    }
    return 1.0;
}

// The corners are inclusive: a scene rectangle of (0, 0, 180, 180) gives right 179 and a width()
// of 180. Each edge is rounded by itself, so x 0.4 with width 10.2 gives left 0 and right 10.
QRect MainScene::PreviewRect() const
{
    const QRectF r = sceneRect();
    const int left = qRound(r.x());
    const int top = qRound(r.y());
    const int right = qRound(r.x() + r.width()) - 1;
    const int bottom = qRound(r.y() + r.height()) - 1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool MainScene::isDisplayable(const ImageMediaItem& item) const
{
    // An empty size of 0 by 0 passes; a negative side, as in the QSize(-1, -1) that mediaItem()
    // uses for no image, does not.
    const QSize size = item.croppedSize();
    return !item.id().isNull() && item.isRenderable() && size.width() >= 0 && size.height() >= 0;
}

QSize MainScene::croppedSize() const
{
    return m_item ? m_item->originalSize() : QSize();
}

// The result is not null when no item exists: the caller then gets a blank media item with a null
// id, a new one at each call.
std::shared_ptr<ImageMediaItem> MainScene::mediaItem() const
{
    if (m_item)
        return m_item->mediaItem();
    return std::make_shared<ImageMediaItem>(QUuid(), 0, 1, QSize(-1, -1));
}

// Builds and wires the new item before the old one goes. An old item hands on its scale, the
// relative point at the view's centre and its show-original state; without one, the opening steps
// fit the item and restoreZoomState may then change that.
void MainScene::setMediaItem(const std::shared_ptr<ImageMediaItem>& item, const QPixmap& placeholder)
{
    MainWidget* widget = m_mainView ? m_mainView->mainWidget() : nullptr;
    auto* fresh = new PreviewItem(item, m_server, m_splitMode, m_toolItems,
                                  widget ? widget->transformMinder() : nullptr, QPixmap(), devicePixelRatio());
    // A new item starts at scale 1 and tells nothing when it is shown at
    // that scale: the scale is told once at least for every item shown.
    bool scaleTold = false;
    // The lambda refers to a local variable, so this connection must be cut before the method
    // returns.
    const QMetaObject::Connection toldWatch
        = connect(fresh, &PreviewItem::scaleChanged, this, [&scaleTold] { scaleTold = true; });
    connect(fresh, &PreviewItem::scaleChanged, this, [this, fresh] { emit scaleChanged(fresh->scale()); });
    connect(fresh, &PreviewItem::geometryUpdated, this, &MainScene::geometryUpdated);
    connect(fresh, &PreviewItem::geometryWillChange, this, &MainScene::geometryWillChange);
    connect(fresh, &PreviewItem::originalSizeChanged, this, &MainScene::originalSizeChanged);
    connect(fresh, &PreviewItem::moveRequested, this, &MainScene::moveRequested);
    connect(fresh, &PreviewItem::hoverMoved, this, &MainScene::hoverMoved);
    connect(fresh, &PreviewItem::hoverLeft, this, &MainScene::hoverLeft);
    connect(fresh, &PreviewItem::presentRenderingNotification, this, &MainScene::presentRenderingNotification);
    connect(fresh, &PreviewItem::closeRenderingNotification, this, &MainScene::closeRenderingNotification);
    connect(fresh, &PreviewItem::mainPixmapChanged, this, &MainScene::mainPixmapChanged);
    connect(fresh, &PreviewItem::backgroundFittedPixmapChanged, this, &MainScene::backgroundFittedPixmapChanged);
    connect(fresh, &PreviewItem::renderFailedChanged, this, &MainScene::renderFailedChanged);
    if (widget) {
        // The item is the receiver here, so Qt drops these connections when it is deleted.
        connect(widget, &MainWidget::devicePixelRatioChanged, fresh, &PreviewItem::setDevicePixelRatio);
        connect(widget, &MainWidget::drawingToolChanged, fresh, &PreviewItem::onDrawingToolChanged);
    }
    if (m_hasDisplayParams)
        fresh->setDisplayParams(m_displayParams);
    // The current video plays inside the preview when that is the chosen mode.
    VideoPlayer* player = widget ? widget->videoPlayer() : nullptr;
    // The comparison uses the view's index, so the view must be given the new index before this
    // method is called.
    if (player && player->videoMode() == VideoPlayer::Inline && player->hasVideo() && m_mainView
        && player->currentVideoIndex() == m_mainView->graphicsView()->index())
        fresh->setMediaPlayer(player);

    if (m_item) {
        // These are read while m_item is still the old item, which is deleted just below.
        const double oldScale = m_item->scale();
        const QPointF relative = relativeViewCenter();
        const bool showedOriginal = m_item->showOriginal();
        removeItem(m_item);
        delete m_item;
        m_item = fresh;
        addItem(m_item);
        double scale = oldScale;
        QPointF pos;
        // In fit mode the old scale is overwritten, since fitPlacement sets both values for the
        // new image's size.
        if (m_fitMode) {
            fitPlacement(scale, pos);
        } else {
            const QRect r = PreviewRect();
            const QPointF centre((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
            const QRectF b = m_item->boundingRect();
            // Puts the same relative point of the new image at the centre. With centre x 400,
            // relative x 0.5, width 1000 and scale 0.5, x becomes 400 - 0.5 * 1000 * 0.5 = 150.
            pos = QPointF(centre.x() - relative.x() * b.width() * scale, centre.y() - relative.y() * b.height() * scale);
        }
        m_item->setPosAndScale(pos, scale);
        BoundPreviewToView();
        if (m_fitMode)
            emit ZoomWasFit(scale);
        sendRectangle();
        // Goes through the scene's method, not the item's, so that the tools are hidden and
        // showOriginalChanged is sent as well.
        if (showedOriginal)
            setShowOriginal(true);
        if (!isDisplayable(*m_item->mediaItem()))
            update();
    } else {
        m_item = fresh;
        addItem(m_item);
        openTransitionStep(0);
        openTransitionStep(1);
        restoreZoomState();
    }
    disconnect(toldWatch);
    if (!scaleTold)
        emit scaleChanged(m_item->scale());
    m_item->setPlaceholder(placeholder);
    emit mainPixmapChanged();
    emit backgroundFittedPixmapChanged();
    // A crop in progress goes on with the image now shown.
    if (!m_toolItems.isEmpty() && PreviewHooks::cropToolActive())
        PreviewHooks::restartCropTool();
}

// Step 0 computes the fitted place and prepares the item for it while it stands at scale 1 in the
// corner; step 1 moves it there, redraws and reports. Step 1 relies on m_transitionTarget and
// m_endScale from step 0, so the order is fixed.
void MainScene::openTransitionStep(int step)
{
    if (!m_item)
        return;
    if (step == 0) {
        m_item->setZValue(1);
        fitPlacement(m_endScale, m_transitionTarget);
        m_startPos = QPointF(0, 0);
        m_item->animationStarts();
        m_item->setPos(0, 0);
        m_item->applyScale(1);
        m_item->prepareGeometry(m_transitionTarget, m_endScale);
        return;
    }
    m_item->animationEnded();
    m_item->setPosAndScale(m_transitionTarget, m_endScale);
    m_item->redraw();
    // sendRectangle and setShowOriginal return at once while this is false, so it is set before
    // the layout.
    m_showing = true;
    relayoutPreview(false);
    m_item->setZValue(0);
    m_fitMode = true;
    emit ZoomWasFit(m_endScale);
    m_animating = false;
    update();
    emit animationIsDone();
}

// With keepMode just the item goes: the zoom is not saved and m_showing stays as it was, ready for
// another item.
void MainScene::clearMediaItem(bool keepMode)
{
    if (keepMode) {
        if (m_item) {
            removeItem(m_item);
            delete m_item;
            m_item = nullptr;
        }
        return;
    }
    // This must run while m_item still exists. Without an item the position and scale are not
    // kept, and writeZoomState removes the stored ones.
    saveZoomState();
    // Nothing is left to crop: the tool applies and lets go.
    if (!m_toolItems.isEmpty() && PreviewHooks::cropToolActive())
        PreviewHooks::finishCropTool();
    if (!m_item) {
        m_showing = false;
        return;
    }
    removeItem(m_item);
    // The item has left the scene but still lives, so its size can be read. The footprint becomes
    // the whole image: 6000 by 4000 gives (0, 0, 6000, 4000).
    const QSize size = m_item->mediaItem()->croppedSize();
    setFootprint(QRectF(0, 0, size.width(), size.height()));
    delete m_item;
    m_item = nullptr;
    m_showing = false;
}

void MainScene::mediaItemChanged(const std::shared_ptr<ImageMediaItem>& item)
{
    if (m_item && item && m_item->mediaItem() && m_item->mediaItem()->id() == item->id()) {
        // The next setFootprint stores its rectangle without sending CurrentRectangleChanged.
        m_announceFootprint = false;
        m_item->reloadOriginalSize();
    }
    if (m_item)
        triggerRedraw();
    // Set once more, because a setFootprint during the reload would have used the silence up.
    m_announceFootprint = false;
    relayoutPreview(false);
    BoundPreviewToView();
}

void MainScene::saveZoomState()
{
    // Kept here and written once, when the scene goes: a settings write per
    // image change would put a file write on the GUI thread.
    m_zoomStateSaved = true;
    m_savedFitMode = m_fitMode;
    m_savedHasItem = m_item != nullptr;
    if (m_item) {
        m_savedPos = m_item->pos();
        m_savedScale = m_item->scale();
    }
}

void MainScene::writeZoomState() const
{
    // If saveZoomState never ran, the stored state is left untouched.
    if (!m_zoomStateSaved)
        return;
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("isInZoomFitMode"), m_savedFitMode);
    if (m_savedHasItem) {
        settings.setValue(QStringLiteral("pos"), m_savedPos);
        settings.setValue(QStringLiteral("scale"), m_savedScale);
    } else {
        // Without these keys restoreZoomState fits the image instead of using a position that
        // belonged to an earlier one.
        settings.remove(QStringLiteral("pos"));
        settings.remove(QStringLiteral("scale"));
    }
}

// Works once per scene, on the first call; skipZoomStateRestore() uses up that one chance
// beforehand. A missing mode counts as fit mode.
void MainScene::restoreZoomState()
{
    if (!m_restorePending)
        return;
    m_restorePending = false;
    QSettings settings;
    settings.beginGroup(objectName());
    if (settings.value(QStringLiteral("isInZoomFitMode"), true).toBool()) {
        zoomFit();
        return;
    }
    if (!settings.contains(QStringLiteral("pos")) || !settings.contains(QStringLiteral("scale"))) {
        zoomFit();
        return;
    }
    const QPointF pos = settings.value(QStringLiteral("pos")).toPointF();
    bool ok = false;
    const double scale = settings.value(QStringLiteral("scale")).toDouble(&ok);
    // Runs after setMediaItem has finished. By then the item may be gone, hence the check, and
    // with the scene as context the call is dropped if the scene is deleted first. A scale that is
    // not a number travels as NaN, which validSavedScale refuses.
    QTimer::singleShot(0, this, [this, pos, scale, ok] {
        if (m_item)
            applySavedZoom(pos, ok ? scale : std::nan(""));
    });
}

// The caller must make sure that m_item is set.
void MainScene::applySavedZoom(const QPointF& pos, double scale)
{
    // A stored state from another screen or a damaged file: fit instead.
    const QRectF b = m_item->boundingRect();
    // The minimum shown size counts just below scale 1, so a tiny image at scale 1 or more keeps
    // its saved zoom.
    if (!finitePoint(pos) || !validSavedScale(scale)
        || (scale < 1 && (b.width() * scale < PreviewItem::kMinShownPixels
                          || b.height() * scale < PreviewItem::kMinShownPixels))) {
        zoomFit();
        return;
    }
    setZoom(pos, scale);
}

// ---- Redraws, display, tools

void MainScene::triggerRedraw()
{
    // A running timer is left alone, so a 50 ms batch from startBatch is not cut short by a later
    // request.
    if (m_item && !m_redrawTimer.isActive())
        m_redrawTimer.start(0);
}

void MainScene::startBatch()
{
    // Redraw requests in the next 50 ms join this one. A redraw already pending is not put off.
    if (!m_redrawTimer.isActive())
        m_redrawTimer.start(50);
}

void MainScene::redrawTimeout()
{
    if (m_item)
        m_item->redraw();
}

// Does nothing while no image is shown, while the crop tool is at work or when the state is
// already right. Otherwise the tools are hidden for the original and get their former visibility
// back afterwards.
void MainScene::setShowOriginal(bool show)
{
    if (!m_showing || !m_item)
        return;
    if ((!m_toolItems.isEmpty() && PreviewHooks::cropToolActive()) || m_item->showOriginal() == show)
        return;
    m_item->setShowOriginal(show);
    for (QGraphicsItem* tool : qAsConst(m_toolItems)) {
        if (!tool)
            continue;
        if (show) {
            // When setMediaItem swaps the image, this runs again with the tools already hidden;
            // without the check their visibility would be recorded as false and they would not
            // come back.
            if (!m_savedVisibility.contains(tool))
                m_savedVisibility.insert(tool, tool->isVisible());
            tool->setVisible(false);
        } else {
            tool->setVisible(m_savedVisibility.value(tool, false));
        }
    }
    m_item->setCursor(m_item->cursorShape());
    if (!show)
        m_savedVisibility.clear();
    emit showOriginalChanged(show);
}

void MainScene::setToolItems(const QList<QGraphicsItem*>& items)
{
    if (items != m_toolItems)
        m_toolItems = items;
    if (m_item)
        m_item->setToolItems(m_toolItems);
}

// The tools are taken out of the scene, not deleted: removeItem hands ownership back to the
// caller's side.
void MainScene::clearToolItems()
{
    if (m_item)
        m_item->detachToolItems();
    // Qt warns when asked to remove an item that is not in this scene, and detaching may have
    // taken some out already.
    for (QGraphicsItem* tool : qAsConst(m_toolItems))
        if (tool && tool->scene() == this)
            removeItem(tool);
    m_toolItems.clear();
}

void MainScene::setDisplayParams(const DisplayParams& params)
{
    m_displayParams = params;
    // Marks the parameters as really set, not just default-built; setMediaItem gives them to a new
    // item when this is true.
    m_hasDisplayParams = true;
    if (m_item)
        m_item->setDisplayParams(params);
    triggerRedraw();
}

void MainScene::clearDisplayParams()
{
    m_displayParams = DisplayParams();
    m_hasDisplayParams = false;
    if (m_item)
        m_item->clearDisplayParams();
    triggerRedraw();
}

void MainScene::setSplitMode(SPLITMODE mode)
{
    if (mode == m_splitMode)
        return;
    // With nothing shown the mode is just kept here, and setMediaItem passes it to the next item's
    // constructor.
    m_splitMode = mode;
    if (m_showing && m_item)
        m_item->setSplitMode(mode);
    emit splitModeChanged(mode);
}

void MainScene::setAuditionSettingId(const QString& id)
{
    if (m_item)
        m_item->setAuditionSettingId(id);
}

// Clearing m_announceFootprint beforehand silences exactly one call, as the flag is set again at
// the end.
void MainScene::setFootprint(const QRectF& rect)
{
    m_footprint = rect;
    if (m_announceFootprint)
        emit CurrentRectangleChanged(rect);
    m_announceFootprint = true;
}

void MainScene::sendRectangle()
{
    if (!m_showing || !m_item)
        return;
    // Maps the view into the item and clips it to the image. A 180 by 180 view over an item at (0,
    // 0) shown at half size covers 360 by 360; an image of 300 by 200 cuts that to 300 by 200.
    setFootprint(m_item->mapFromScene(QRectF(PreviewRect())).boundingRect().intersected(m_item->boundingRect()));
}

// Redraws at once, not through m_redrawTimer; a redraw already pending there still follows.
void MainScene::refreshPreview()
{
    relayoutPreview(false);
    if (m_item)
        m_item->redraw();
}

// Without a main widget the answer is yes, while showOriginalInWidget answers no.
bool MainScene::scrollToZoom() const
{
    MainWidget* widget = m_mainView ? m_mainView->mainWidget() : nullptr;
    return !widget || widget->scrollToZoom();
}

bool MainScene::showOriginalInWidget() const
{
    MainWidget* widget = m_mainView ? m_mainView->mainWidget() : nullptr;
    return widget && widget->showOriginal();
}

/*
 * Passes zoom and pan commands on to the views, relays what their scenes announce, and keeps the
 * display modes alike across them. Commands and user requests go to the views chosen by targets():
 * the linked ones together, or a single view. Announcements go the other way and pass
 * fromCurrentScene() first, so listeners hear about the current item. Both directions identify the
 * scene through sender(), so the scene slots depend on being run by a signal from a scene
 * connected in connectScene(). Display modes go to the hidden views too, which therefore have the
 * right mode when a layout shows them.
 */
#include "MainWidget.h"

#include "Analytics.h"
#include "InfoOverlay.h"
#include "MainScene.h"
#include "MainView.h"
#include "PreviewHooks.h"
#include "PreviewThumbnailList.h"
#include "ThumbnailModel.h"
#include "WindowConfiguration.h"

#include <QAction>
#include <QDebug>

// Meant to run once per scene: Qt does not merge repeated connections, so a second call would run
// each slot twice per signal.
void MainWidget::connectScene(MainScene* scene)
{
    scene->setBackgroundBrush(m_backgroundBrush);
    connect(scene, &MainScene::zoomFitRequested, this, &MainWidget::onSceneZoomFitRequested);
    connect(scene, &MainScene::zoomOneToOneRequested, this, &MainWidget::onSceneZoomOneToOneRequested);
    connect(scene, &MainScene::zoomAtRequested, this, &MainWidget::onSceneZoomAtRequested);
    connect(scene, &MainScene::prevRequested, this, &MainWidget::onScenePrevRequested);
    connect(scene, &MainScene::nextRequested, this, &MainWidget::onSceneNextRequested);
    connect(scene, &MainScene::CurrentRectangleChanged, this, &MainWidget::onSceneCurrentRectangleChanged);
    connect(scene, &MainScene::geometryWillChange, this, &MainWidget::onSceneGeometryWillChange);
    connect(scene, &MainScene::scaleChanged, this, &MainWidget::onSceneScaleChanged);
    connect(scene, &MainScene::geometryUpdated, this, &MainWidget::onSceneGeometryUpdated);
    connect(scene, &MainScene::moveRequested, this, &MainWidget::onSceneMoveRequested);
    connect(scene, &MainScene::hoverMoved, this, &MainWidget::onHoverMoved);
    connect(scene, &MainScene::hoverLeft, this, &MainWidget::onHoverLeft);
    connect(scene, &MainScene::StepZoom, this, &MainWidget::onSceneStepZoom);
    connect(scene, &MainScene::ZoomWasFit, this, &MainWidget::onSceneZoomWasFit);
    connect(scene, &MainScene::ZoomWasSetToOneToOne, this, &MainWidget::onSceneZoomWasSetToOneToOne);
    connect(scene, &MainScene::doubleClicked, this, &MainWidget::onSceneDoubleClicked);
    connect(scene, &MainScene::animationIsDone, this, &MainWidget::onSceneAnimationIsDone);
    connect(scene, &MainScene::animationStepHappened, this, &MainWidget::onSceneAnimationStepHappened);
    connect(scene, &MainScene::presentRenderingNotification, this, &MainWidget::presentRenderingNotification);
    connect(scene, &MainScene::closeRenderingNotification, this, &MainWidget::closeRenderingNotification);
    connect(scene, &MainScene::mainPixmapChanged, this, &MainWidget::mainPixmapChanged);
}

// ---- Requests of a scene: on the targets seen from the sending scene

void MainWidget::onSceneZoomFitRequested()
{
    // The rectangle is invalid (width and height -1) and the pixmap null, the same pair
    // zoomFitFromRect() passes for linked views.
    for (MainView* view : targets(senderScene()))
        view->scene()->zoomFitFromRect(QRect(0, 0, -1, -1), QPixmap());
    // Emitted once per request, however many views moved. Of the commands called from outside,
    // recenterView() emits it too, while zoomIn() and its neighbours do not.
    emit userPannedOrZoomed();
}

void MainWidget::onSceneZoomOneToOneRequested(QPointF pos)
{
    for (MainView* view : targets(senderScene()))
        view->scene()->zoomOneToOneAt(pos);
    emit userPannedOrZoomed();
}

void MainWidget::onSceneZoomAtRequested(QPointF scenePos, double percent)
{
    for (MainView* view : targets(senderScene()))
        view->scene()->zoomAt(scenePos, percent);
    emit userPannedOrZoomed();
}

void MainWidget::onSceneMoveRequested(QPointF pos)
{
    for (MainView* view : targets(senderScene()))
        view->scene()->movePreviewTo(pos);
    emit userPannedOrZoomed();
}

void MainWidget::onScenePrevRequested()
{
    // The second argument gives the direction: false goes back, true, as in
    // onSceneNextRequested(), goes forward.
    if (m_list)
        m_list->moveCurrent(Qt::Horizontal, false, false);
}

void MainWidget::onSceneNextRequested()
{
    if (m_list)
        m_list->moveCurrent(Qt::Horizontal, true, false);
}

// ---- Relays: only the current item's scene speaks for the area

void MainWidget::onSceneCurrentRectangleChanged(QRectF currentRectangle)
{
    if (fromCurrentScene())
        emit currentRectangleChanged(currentRectangle);
}

void MainWidget::onSceneGeometryWillChange()
{
    if (fromCurrentScene())
        emit currentGeometryWillChange();
}

void MainWidget::onSceneGeometryUpdated()
{
    if (fromCurrentScene())
        emit currentGeometryUpdated();
}

void MainWidget::onSceneScaleChanged(double scale)
{
    // Returns before m_currentScale is touched, so a scene showing another item cannot overwrite
    // the scale that currentDeviceScale() uses.
    if (!fromCurrentScene())
        return;
    m_currentScale = scale;
    emit currentScaleChanged(scale);
}

void MainWidget::onSceneStepZoom(double newZoom)
{
    if (fromCurrentScene())
        emit currentStepZoom(newZoom);
}

void MainWidget::onSceneZoomWasFit(double newZoom)
{
    if (fromCurrentScene())
        emit currentZoomWasFit(newZoom);
}

void MainWidget::onSceneZoomWasSetToOneToOne()
{
    if (fromCurrentScene())
        emit currentZoomWasSetToOneToOne();
}

void MainWidget::onSceneAnimationIsDone()
{
    if (fromCurrentScene())
        emit animationIsDone();
}

void MainWidget::onSceneAnimationStepHappened()
{
    if (fromCurrentScene())
        emit currentAnimationStepHappened();
}

// Null outside a slot run by a signal, or when the sender is not a MainScene; fromCurrentScene()
// then answers false.
MainScene* MainWidget::senderScene() const
{
    return qobject_cast<MainScene*>(sender());
}

// Tests the item and not the view. A scene whose view is empty is never heard, while two views
// showing the current item, as in an audition, both pass.
bool MainWidget::fromCurrentScene() const
{
    MainScene* scene = senderScene();
    MainView* view = scene ? scene->mainView() : nullptr;
    return view && view->thumbnailModel() && view->thumbnailModel()->isCurrent();
}

// With linking on and a layout other than Single, returns the views that hold an item, whichever
// scene asked. Otherwise it is the asking scene's own view, or m_toolView when fromScene is null.
// The list may be empty, in which case the callers' loops do nothing.
QList<MainView*> MainWidget::targets(MainScene* fromScene) const
{
    QList<MainView*> views;
    if (m_layout != Single && m_viewsLinked) {
        for (MainView* view : m_views) {
            if (view->thumbnailModel())
                views.append(view);
        }
        return views;
    }
    MainView* one = fromScene ? fromScene->mainView() : m_toolView.data();
    if (one)
        views.append(one);
    return views;
}

// ---- Zoom commands

void MainWidget::setZoomLimited(bool limited)
{
    // Set on the hidden views as well, unlike the zoom commands below, which go through targets().
    m_zoomLimited = limited;
    for (MainView* view : qAsConst(m_views))
        view->scene()->setZoomLimited(limited);
}

void MainWidget::zoomIn(bool animated)
{
    for (MainView* view : targets(nullptr))
        view->scene()->zoomIn(animated);
}

void MainWidget::zoomOut(bool animated)
{
    for (MainView* view : targets(nullptr))
        view->scene()->zoomOut(animated);
}

void MainWidget::zoomBy(bool animated, double factor)
{
    for (MainView* view : targets(nullptr))
        view->scene()->zoomBy(animated, factor);
}

void MainWidget::zoomFit()
{
    for (MainView* view : targets(nullptr))
        view->scene()->zoomFit();
}

void MainWidget::zoomFitFromRect(const QRect& startRect, const QPixmap& background)
{
    const QList<MainView*> views = targets(nullptr);
    // Linked views fit without the thumbnail they would grow from.
    const bool linked = views.size() > 1 || (m_layout != Single && m_viewsLinked);
    for (MainView* view : views)
        view->scene()->zoomFitFromRect(linked ? QRect(0, 0, -1, -1) : startRect, linked ? QPixmap() : background);
}

void MainWidget::zoomOneToOne(const QRect& startRect, const QPixmap& background)
{
    const QList<MainView*> views = targets(nullptr);
    const bool linked = views.size() > 1 || (m_layout != Single && m_viewsLinked);
    for (MainView* view : views)
        view->scene()->zoomOneToOneFromRect(linked ? QRect(0, 0, -1, -1) : startRect, linked ? QPixmap() : background);
}

void MainWidget::zoomOneToOneAt(const QPointF& pos)
{
    for (MainView* view : targets(nullptr))
        view->scene()->zoomOneToOneAt(pos);
}

void MainWidget::setZoom(const QPointF& pos, double scale)
{
    for (MainView* view : targets(nullptr))
        view->scene()->setZoom(pos, scale);
}

void MainWidget::zoomAt(const QPointF& scenePos, double percent)
{
    for (MainView* view : targets(nullptr))
        view->scene()->zoomAt(scenePos, percent);
}

void MainWidget::zoomToScale(bool animated, double scale)
{
    for (MainView* view : targets(nullptr))
        view->scene()->zoomToScale(animated, scale);
}

// Centres the target views that are showing on an image point. If none is, it logs a warning and
// does not emit userPannedOrZoomed(), so listeners are not told of a move that did not happen.
void MainWidget::recenterView(const QPointF& imagePoint)
{
    const QList<MainView*> views = targets(nullptr);
    bool any = false;
    for (MainView* view : views) {
        if (!view->scene()->isShowing())
            continue;
        view->scene()->recenterView(imagePoint.x(), imagePoint.y());
        any = true;
    }
    if (!any) {
        qWarning() << "MainWidget: no preview view to centre on" << imagePoint;
        return;
    }
    emit userPannedOrZoomed();
}

void MainWidget::recenterViews(double x, double y)
{
    recenterView(QPointF(x, y));
}

void MainWidget::bringIntoView(const QPointF& scenePoint)
{
    if (!m_toolView)
        return;
    MainScene* scene = m_toolView->scene();
    const QRectF rect = scene->sceneRect();
    // A point already inside the visible rectangle moves nothing.
    if (rect.contains(scenePoint))
        return;
    // Shifts the preview by the distance from the point to the centre. With the centre at (400,
    // 300) and the point at (900, 300), the preview moves 500 to the left. Linked views get the
    // same position, worked out from m_toolView.
    const QPointF pos = scene->previewPos() + (rect.center() - scenePoint);
    for (MainView* view : targets(nullptr))
        view->scene()->movePreviewTo(pos);
}

// Looks for the visible view under the global point that also holds an item. (-1, -1) means there
// is none, so callers have to check for it before using the result.
QPointF MainWidget::normalizedImagePosAt(const QPoint& global) const
{
    for (MainView* view : layoutViews()) {
        if (!view->isVisible() || !view->thumbnailModel())
            continue;
        if (!view->rect().contains(view->mapFromGlobal(global)))
            continue;
        return view->scene()->mapGlobalToImage(true, global.x(), global.y());
    }
    return QPointF(-1, -1);
}

// Asks m_toolView whatever view lies under the point. Without one the answer is (0.5, 0.5), not
// the (-1, -1) of normalizedImagePosAt().
QPointF MainWidget::mapGlobalToImage(bool clip, double x, double y) const
{
    return m_toolView ? m_toolView->scene()->mapGlobalToImage(clip, x, y) : QPointF(0.5, 0.5);
}

QPointF MainWidget::currentPreviewPos() const
{
    return m_toolView ? m_toolView->scene()->previewPos() : QPointF(0.5, 0.5);
}

double MainWidget::currentPreviewScale() const
{
    return m_toolView ? m_toolView->scene()->previewScale() : 1.0;
}

// Scale per physical pixel: a scale of 0.5 on a display with ratio 2 gives 1.0. It rests on the
// scale last announced by the current item's scene, whereas currentPreviewScale() asks the scene
// of m_toolView directly.
double MainWidget::currentDeviceScale() const
{
    return m_currentScale * devicePixelRatioF();
}

bool MainWidget::isCurrentZoomFit() const
{
    return m_toolView && m_toolView->scene()->isInZoomFitMode();
}

QPointF MainWidget::currentViewCenter() const
{
    return m_toolView ? m_toolView->scene()->viewCenter() : QPointF(0, 0);
}

void MainWidget::refreshViews()
{
    for (MainView* view : m_views)
        view->scene()->refreshPreview();
}

void MainWidget::startBatch()
{
    for (MainView* view : m_views)
        view->scene()->startBatch();
}

void MainWidget::onSceneDoubleClicked()
{
    // The secondary display keeps the preview while the main window shows
    // the grid already.
    const WindowConfiguration* configuration = windowConfiguration();
    // The configuration may be null; the double click then goes on to the grid as with a single
    // window.
    if (configuration && configuration->dualWindowsAction()->isChecked())
        return;
    // Switched off before the grid opens, so the preview does not come back still showing the
    // original.
    if (m_active && m_showOriginal)
        setShowOriginal(false);
    PreviewHooks::showGrid();
}

void MainWidget::setFitMargin(int margin)
{
    for (MainView* view : m_views)
        view->scene()->setFitMargin(margin);
}

void MainWidget::invalidateItem(const std::shared_ptr<ImageMediaItem>& item)
{
    // Goes to each view, not just the current one, since an audition has the same item in several
    // views.
    for (MainView* view : m_views)
        view->scene()->mediaItemChanged(item);
}

// ---- Display modes

void MainWidget::setViewsLinked(bool linked)
{
    if (linked == m_viewsLinked)
        return;
    m_viewsLinked = linked;
    if (!linked)
        return;
    QList<MainView*> showing;
    for (MainView* view : layoutViews()) {
        if (view->thumbnailModel())
            showing.append(view);
    }
    // The first view showing an item sets the zoom: with three showing, the second and third take
    // it over. With fewer than two the loop does not run.
    for (int i = 1; i < showing.size(); ++i)
        copyViewZoom(showing.first(), showing.at(i));
}

void MainWidget::setShowOriginal(bool showOriginal)
{
    // The tools draw over the edited image; the original would mislead them.
    if (showOriginal && PreviewHooks::inPreviewToolActive())
        return;
    if (showOriginal == m_showOriginal)
        return;
    // The member and the scenes are updated before the signal, so a listener that asks back sees
    // the new state.
    m_showOriginal = showOriginal;
    for (MainView* view : m_views)
        view->scene()->setShowOriginal(showOriginal);
    if (showOriginal)
        Analytics::track(QStringLiteral("Main Widget"), QStringLiteral("Show Original"));
    emit showOriginalChanged(showOriginal);
}

void MainWidget::toggleShowOriginal()
{
    if (m_active)
        setShowOriginal(!m_showOriginal);
}

// Also called by setLayout(), which suspends the split in layouts of several views and restores it
// in Single.
void MainWidget::setSplitMode(MainScene::SPLITMODE splitMode)
{
    if (splitMode == m_splitMode)
        return;
    m_splitMode = splitMode;
    for (MainView* view : m_views)
        view->scene()->setSplitMode(splitMode);
    emit splitModeChanged(splitMode);
}

void MainWidget::setDisplayState(InfoOverlay::DisplayState state)
{
    // The range check relies on the enum's order, with InfoOverlayShownBriefly lowest and
    // InfoOverlayHidden highest; a state added outside these two would be refused.
    if (state < InfoOverlay::InfoOverlayShownBriefly || state > InfoOverlay::InfoOverlayHidden
        || state == m_displayState)
        return;
    m_displayState = state;
    for (MainView* view : m_views) {
        // A view may have no overlay, and is then skipped.
        if (InfoOverlay* overlay = view->infoOverlay())
            overlay->setDisplayState(state);
    }
    emit displayStateChanged(state);
}

// Goes round from shown briefly to shown to hidden and back to shown briefly. The default branch
// takes the hidden state.
void MainWidget::rotateDisplayState()
{
    switch (m_displayState) {
    case InfoOverlay::InfoOverlayShownBriefly:
        setDisplayState(InfoOverlay::InfoOverlayShown);
        break;
    case InfoOverlay::InfoOverlayShown:
        setDisplayState(InfoOverlay::InfoOverlayHidden);
        break;
    default:
        setDisplayState(InfoOverlay::InfoOverlayShownBriefly);
        break;
    }
}

QString MainWidget::displayStateName() const
{
    return InfoOverlay::displayStateText(m_displayState);
}

void MainWidget::sendCurrentRectangle()
{
    // Worked out afresh from what the view shows now; it reaches the area's
    // listeners as the scene's own announcements do.
    if (m_toolView && m_toolView->scene())
        m_toolView->scene()->sendRectangle();
}

// MainScene's pointer input: the wheel's zoom and image stepping, clicks
// that toggle fit and one-to-one, the context menu, and global mapping.
#include "MainScene.h"

#include "ImageMediaItem.h"
#include "MainGraphicsView.h"
#include "MainView.h"
#include "PreviewHooks.h"
#include "PreviewItem.h"
#include "WindowUtils.h"

#include <QApplication>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsVideoItem>
#include <QStyleHints>

#include <cmath>
#include <cstdlib>

namespace {

// Turns pointer events on the scene into signals that ask for zooms, image steps and clicks. Wheel
// deltas gather in one sum for zoom and another for Shift navigation, and the two process methods
// spend them once a threshold is reached. A left press on an image, a quick release near it and a
// delayed singleClickDetector together make a click, linked by m_pressCounter and
// m_singleClickPending. The two mapping methods at the end convert global points for callers.
bool isImageItem(QGraphicsItem* item)
{
    return item && (dynamic_cast<PreviewItem*>(item) || dynamic_cast<QGraphicsVideoItem*>(item));
}

}  // namespace

// The noted delta stands in for the event's own in the next wheelEvent, which clears the flag, so
// one note serves one event.
void MainScene::noteWheel(int delta, bool inverted)
{
    m_notedWheelDelta = delta;
    m_notedWheelInverted = inverted;
    m_hasNotedWheel = true;
}

void MainScene::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    event->ignore();
    const bool noted = m_hasNotedWheel;
    m_hasNotedWheel = false;
    if (!m_showing || !m_item)
        return;
    const int delta = noted ? m_notedWheelDelta : event->delta();
    if (event->modifiers() & Qt::ShiftModifier) {
        // A multiple of 40 is scaled by the system's lines per notch: 120 with 3 lines gives 20.
        // Finer deltas are just cut to a third, so 50 gives 16.
        const int step = delta % 40 == 0 ? delta * QApplication::wheelScrollLines() / 18 : delta / 3;
        if (noted && m_notedWheelInverted)
            m_navigationAccumulator -= step;
        else
            m_navigationAccumulator += step;
        if (!m_navigationTimer->isActive())
            m_navigationTimer->start();
        return;
    }
    if (m_mainView && !scrollToZoom() && !showOriginalInWidget())
        return;
    m_zoomAccumulator += delta;
    m_zoomAnchor = event->scenePos();
    if (std::abs(m_zoomAccumulator) >= kZoomWheelThreshold && !m_zoomTimer->isActive())
        m_zoomTimer->start();
}

void MainScene::processWheelEvent()
{
    if (!m_showing || !m_item || std::abs(m_zoomAccumulator) < kZoomWheelThreshold)
        return;
    if (!isDisplayable(*m_item->mediaItem())) {
        m_zoomAccumulator = 0;
        return;
    }
    // A sum of 120 gives n = 12 and a factor of about 1.127; -120 gives about 0.886.
    const int n = std::abs(m_zoomAccumulator) / 10;
    const double percent = m_zoomAccumulator >= 0 ? std::pow(1.01, n) : std::pow(0.99, n);
    m_zoomAccumulator = 0;
    emit zoomAtRequested(m_zoomAnchor, percent);
}

void MainScene::processShiftWheelEvent()
{
    if (!m_showing || std::abs(m_navigationAccumulator) < kNavigationThreshold)
        return;
    if (m_navigationAccumulator > 0)
        emit prevRequested();
    else
        emit nextRequested();
    m_navigationAccumulator = 0;
}

void MainScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // A press other than a left one on a shown image leaves the count non-zero, which makes the
    // release and singleClickDetector refuse the click.
    ++m_pressCounter;
    QGraphicsScene::mousePressEvent(event);
    if (m_showing && event->button() == Qt::LeftButton && isImageItem(itemAt(event->scenePos(), QTransform()))) {
        m_pressCounter = 0;
        m_pressPos = event->scenePos();
        m_pressTime.start();
    }
}

void MainScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    if (m_singleClickPending || m_pressCounter != 0 || !m_item)
        return;
    if (!isImageItem(itemAt(event->scenePos(), QTransform())))
        return;
    const QPointF moved = event->scenePos() - m_pressPos;
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // With a double-click interval of 400 ms the button must be up within 200 ms, and the detector
    // then runs 200 ms later.
    if (std::abs(moved.x()) + std::abs(moved.y()) < QApplication::startDragDistance() && m_pressTime.isValid()
        && m_pressTime.elapsed() < interval / 2) {
        m_singleClickPending = true;
        QTimer::singleShot(int(0.5 * interval), this, &MainScene::singleClickDetector);
        m_clickPos = event->scenePos();
    }
}

void MainScene::singleClickDetector()
{
    if (!m_item || !m_singleClickPending || m_pressCounter != 0) {
        m_singleClickPending = false;
        m_pressCounter = 0;
        return;
    }
    if (m_item->scale() <= oneToOne() && !PreviewHooks::isFit() && !m_fitMode) {
        m_animating = true;
        emit zoomFitRequested();
    } else {
        const QPointF inItem = m_item->mapFromScene(m_clickPos);
        // Puts the clicked image point back under the pointer: a click at 300 on image x 800 with
        // pixel ratio 2 gives 300 - 400 = -100.
        const QPointF target = m_clickPos - inItem / devicePixelRatio();
        const QPointF keptPos = m_item->pos();
        const double keptScale = m_item->scale();
        const bool keptFit = m_fitMode;
        m_fitMode = false;
        // BoundPreviewToView corrects the item itself and does nothing in fit mode, so the target
        // is tried on the item with the flag off, read back, and everything restored before the
        // zoom is requested.
        m_item->setPosAndScale(target, oneToOne());
        BoundPreviewToView();
        const QPointF bounded = m_item->pos();
        m_item->setPos(keptPos);
        m_item->applyScale(keptScale);
        m_fitMode = keptFit;
        m_item->setCursor(Qt::ArrowCursor);
        emit zoomOneToOneRequested(bounded);
    }
    m_singleClickPending = false;
    m_pressCounter = 0;
}

void MainScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseDoubleClickEvent(event);
    if (!event->isAccepted() && event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void MainScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    QGraphicsScene::contextMenuEvent(event);
    // A position off every screen (a screen just unplugged) would open the
    // menu where nobody can see it.
    if (!event->isAccepted() && m_mainView)
        m_mainView->showContextMenu(nearestPointOnAScreen(event->screenPos()));
}

QPointF MainScene::mapGlobalToScene(const QPoint& global) const
{
    if (!m_mainView)
        return QPointF(0, 0);
    QGraphicsView* view = m_mainView->graphicsView();
    return view->mapToScene(view->mapFromGlobal(global));
}

// Gives the point as a fraction of the item's size, so x 1000 on a 4000 wide image is 0.25; (-1,
// -1) means no position. Without clip, points beside the image pass through as values below 0 or
// above 1.
QPointF MainScene::mapGlobalToImage(bool clip, double x, double y) const
{
    if (!m_mainView || !m_showing || !m_item)
        return QPointF(-1, -1);
    QGraphicsView* view = m_mainView->graphicsView();
    const QPoint p = view->mapFromGlobal(QPoint(qRound(x), qRound(y)));
    const QPointF u = m_item->mapFromScene(QPointF(p));
    const QRectF b = m_item->boundingRect();
    const QPointF relative(u.x() / b.width(), u.y() / b.height());
    if (clip) {
        const bool inside = QRect(0, 0, m_mainView->width(), m_mainView->height()).contains(p);
        if (!inside || relative.x() < 0 || relative.x() > 1 || relative.y() < 0 || relative.y() > 1)
            return QPointF(-1, -1);
    }
    return relative;
}

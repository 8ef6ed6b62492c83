/*
 * Turns mouse, wheel, key and resize events into zoom and scroll of the preview scene. Zoom
 * changes go through applyZoom, which asks the scene for a zoom and rebuilds the view's transform
 * from what the scene then reports; the callers move the centre afterwards and announce the new
 * geometry. Two tool values steer the mouse: chosen is what was picked, tool is what is in force
 * while a key changes it. The fit flag makes the view refit on resize until a zoom or scroll
 * clears it.
 */
#include "PreviewView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

#include "Filter.h"
#include "GeneralFilter.h"
#include "Preview.h"
#include "ToolCursors.h"

namespace amplon {

namespace {

// The reason sent with geometryChanged.
int const kGeometry = 2;
int const kFitOnShow = 3;

// A zoom-tool gesture within 5 px of its press in both directions is a
// click; one more pixel either way makes it a rectangle.
bool isDrag(QPoint const& from, QPoint const& to)
{
    return std::abs(to.x() - from.x()) > 5 || std::abs(to.y() - from.y()) > 5;
}

} // namespace

PreviewView::PreviewView(IHostAdapter* hostAdapter, Preview* scene, QWidget* parent)
    : QGraphicsView(scene, parent), host(hostAdapter), preview(scene)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // The scene paints every pixel of the viewport: filling it first as
    // well cost each frame a pass over all of it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The fit runs from the event loop rather than inside resetView, so an explicit zoom made in
    // between can still cancel it in applyZoom.
    fitTimer.setSingleShot(true);
    fitTimer.setInterval(1);
    connect(&fitTimer, &QTimer::timeout, this, &PreviewView::ZoomFit);
    antsTimer.setInterval(100);
    // The timer only asks for repaints; paintEvent itself moves the dashes on.
    connect(&antsTimer, &QTimer::timeout, viewport(), QOverload<>::of(&QWidget::update));
    antsClock.start();
    resetView();
    setFocusPolicy(Qt::NoFocus);
}

QVector<double> const& PreviewView::zoomLevels()
{
    // Kept in descending order, which levelAbove and levelBelow rely on: each returns the first
    // match of its walk.
    static QVector<double> const levels = {1,     0.6667, 0.5,    0.3333, 0.25, 0.167, 0.125, 0.0833,
                                           0.0625, 0.05,  0.04,   0.03,   0.02, 0.015, 0.01};
    return levels;
}

double PreviewView::levelAbove(double z)
{
    auto const& levels = zoomLevels();
    // Walks from the smallest level up, so the first one above z is the nearest. For z = 0.3 it
    // passes 0.25 and returns 0.3333, while levelBelow(0.3) returns 0.25.
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        if (*it > z)
            return *it;
    return 1.0;
}

double PreviewView::levelBelow(double z)
{
    for (double level : zoomLevels())
        if (level < z)
            return level;
    return 0.01;
}

double PreviewView::zoom() const
{
    return preview->zoom();
}

void PreviewView::resetView()
{
    preview->resetGeometry();
    // The filter chooses how a newly shown image starts: 3 fits it; any
    // other answer keeps the zoom it had.
    GeneralFilter const* general = GeneralFilter::instance();
    if (general && general->filter && general->filter->initialZoomMode() != kFitOnShow)
        return;
    // Set before the timer fires, so a resize that comes first already fits the image.
    fit = true;
    fitTimer.start();
}

bool PreviewView::applyZoom(double z, bool keepTranslation)
{
    // A zoom of the user's own wins over the fit still to come.
    fitTimer.stop();
    bool const changed = preview->setZoom(z);
    // Read back from the scene, which may settle on another zoom than z; the transform has to
    // match the scene's value.
    double const now = preview->zoom();
    QTransform const old = transform();
    QTransform rebuilt;
    // Translating before scaling keeps the old offset in view pixels, unscaled by the new zoom.
    if (keepTranslation)
        rebuilt.translate(old.dx(), old.dy());
    rebuilt.scale(now, now);
    setTransform(rebuilt);
    return changed;
}

void PreviewView::ZoomIn()
{
    if (!applyZoom(levelAbove(zoom()), true))
        return;
    fit = false;
    emit geometryChanged(kGeometry);
}

void PreviewView::ZoomOut()
{
    if (!applyZoom(levelBelow(zoom()), true))
        return;
    fit = false;
    emit geometryChanged(kGeometry);
}

void PreviewView::ZoomOneToOne()
{
    // The result is not checked, so the view repaints and reports its geometry even when the zoom
    // was 1 already.
    applyZoom(1.0, true);
    preview->update();
    fit = false;
    emit geometryChanged(kGeometry);
}

void PreviewView::setZoomLevel(double z)
{
    applyZoom(z, false);
    preview->update();
    fit = false;
    emit geometryChanged(kGeometry);
}

void PreviewView::ZoomFit()
{
    QRectF const scene = preview->sceneRect();
    // Nothing to divide by yet. The fit flag stays as it was, so a later resize can try again.
    if (scene.isEmpty())
        return;
    // Leaves 20 px free across, and 25 px plus the caption down. A view of 820 x 645 with a
    // caption 20 high and a scene of 1600 x 1000 gives 0.5 and 0.6; the smaller one, 0.5, shows
    // the whole image. The cap of 1.0 keeps a small image from being enlarged.
    double const zx = (width() - 20) / scene.width();
    double const zy = (height() - 25 - preview->captionSize().height()) / scene.height();
    applyZoom(std::min(1.0, std::min(zx, zy)), false);
    preview->update();
    // Has to follow applyZoom: a new transform can scroll the view, and scrollContentsBy clears
    // the flag.
    fit = true;
    emit geometryChanged(kGeometry);
}

void PreviewView::ZoomInArea(QPoint P0, QPoint P1)
{
    // Mapped before the zoom changes, because mapToScene uses the current transform.
    QPointF const s0 = mapToScene(P0), s1 = mapToScene(P1);
    // The smaller ratio keeps the whole rectangle in view: 400 x 200 scene units in a view of 800
    // x 600 give 2 and 3, so 2 is asked for. The lower bound avoids a division by zero for a
    // rectangle without width.
    double const zx = width() / std::max(1e-9, s1.x() - s0.x());
    double const zy = height() / std::max(1e-9, s1.y() - s0.y());
    applyZoom(std::min(zx, zy), false);
    centerOn(s0 + (s1 - s0) / 2);
    fit = false;
    emit geometryChanged(kGeometry);
}

void PreviewView::recenterView(double RelativeX, double RelativeY)
{
    // The arguments are fractions of the scene's size: 0.25 on a scene 2000 wide centres the view
    // on x = 500.
    QRectF const scene = preview->sceneRect();
    centerOn(RelativeX * scene.width(), RelativeY * scene.height());
    preview->GeometryHasChanged();
    fit = false;
    emit geometryChanged(kGeometry);
}

void PreviewView::useHandDrag()
{
    setDragMode(QGraphicsView::ScrollHandDrag);
    chosen = tool = HandTool;
    refreshCursor();
}

void PreviewView::useZoomTool()
{
    setDragMode(QGraphicsView::NoDrag);
    chosen = tool = ZoomInTool;
    refreshCursor();
}

void PreviewView::useInPreviewTool()
{
    setDragMode(QGraphicsView::NoDrag);
    chosen = tool = InPreviewTool;
    refreshCursor();
}

void PreviewView::spacePressed()
{
    spaceHeld = true;
    // Only tool changes; chosen keeps the picked tool for spaceReleased to bring back.
    tool = HandTool;
    refreshCursor();
}

void PreviewView::spaceReleased()
{
    spaceHeld = false;
    tool = chosen;
    refreshCursor();
}

void PreviewView::refreshCursor()
{
    // The drag mode is set before the cursor in each case, since Qt resets the viewport's cursor
    // when it leaves ScrollHandDrag.
    switch (tool)
    {
    case ZoomInTool:
        setDragMode(QGraphicsView::NoDrag);
        viewport()->setCursor(ToolCursors::For(ToolCursors::ZoomIn, viewport()->devicePixelRatioF()));
        break;
    case ZoomOutTool:
        setDragMode(QGraphicsView::NoDrag);
        viewport()->setCursor(ToolCursors::For(ToolCursors::ZoomOut, viewport()->devicePixelRatioF()));
        break;
    case HandTool:
        setDragMode(QGraphicsView::ScrollHandDrag);
        viewport()->setCursor(Qt::OpenHandCursor);
        break;
    case InPreviewTool:
        setDragMode(QGraphicsView::NoDrag);
        viewport()->setCursor(ToolCursors::For(ToolCursors::Arrow, viewport()->devicePixelRatioF()));
        break;
    default:
        break;
    }
}

void PreviewView::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat of a held key is skipped, so only the first press switches the tool.
    if (!event->isAutoRepeat())
    {
        // Alt+drag moves windows on many Linux desktops: Shift zooms out
        // as well.
        if (event->key() == Qt::Key_Alt || (event->key() == Qt::Key_Shift && chosen == ZoomInTool))
            tool = ZoomOutTool;
        else if (event->key() == Qt::Key_Control)
            tool = ZoomInTool;
    }
    refreshCursor();
}

void PreviewView::keyReleaseEvent(QKeyEvent* event)
{
    int const key = event->key();
    if (!event->isAutoRepeat() && (key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift))
    {
        if (chosen == InPreviewTool || chosen == ZoomInTool || chosen == HandTool)
            tool = chosen;
    }
    refreshCursor();
}

void PreviewView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && tool != ZoomInTool && tool != ZoomOutTool)
    {
        if (chosen == InPreviewTool)
        {
            // The scene's items get the press first. If one accepts it and grabs the mouse, the
            // gesture is that item's and the original is not shown.
            QGraphicsView::mousePressEvent(event);
            if (event->isAccepted() && scene()->mouseGrabberItem())
                return;
        }
        preview->setShowOriginal(true);
        // The base class has had this press already; going on would deliver it twice.
        if (chosen == InPreviewTool)
            return;
    }
    // This tool acts on release, in zoomOutAround.
    if (tool == ZoomOutTool)
        return;
    if (tool == ZoomInTool)
    {
        event->accept();
        if (event->button() == Qt::LeftButton)
        {
            rectangleActive = true;
            pressPoint = corner = event->pos();
            antsTimer.start();
        }
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void PreviewView::mouseMoveEvent(QMouseEvent* event)
{
    if (tool == ZoomOutTool)
        return;
    if (tool == ZoomInTool)
    {
        event->accept();
        corner = event->pos();
        if (rectangleActive && isDrag(pressPoint, corner))
            viewport()->update();
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void PreviewView::zoomOutAround(QPoint const& at)
{
    // Taken before ZoomOut changes the transform, so the clicked image point is the one brought to
    // the middle.
    QPointF const point = mapToScene(at);
    ZoomOut();
    centerOn(point);
    // ZoomOut reported the zoom before the centring; this reports the final position.
    emit geometryChanged(kGeometry);
    refreshCursor();
}

void PreviewView::mouseReleaseEvent(QMouseEvent* event)
{
    // buttons() holds what is still down after this release, so this is also true when another
    // button goes up while the left one is not held. The rectangle branch therefore checks
    // rectangleActive too.
    bool const leftUp = !(event->buttons() & Qt::LeftButton);
    // While Space is held the original stays up until Space goes.
    if (leftUp && !spaceHeld)
        preview->setShowOriginal(false);
    if (tool == ZoomOutTool && leftUp)
    {
        zoomOutAround(event->pos());
        return;
    }
    if (tool == ZoomInTool && leftUp && rectangleActive)
    {
        event->accept();
        rectangleActive = false;
        antsTimer.stop();
        // Stored first, because zoomRectangle reads it.
        corner = event->pos();
        QRect const r = zoomRectangle();
        // Measured on the clamped rectangle, so a drag lying outside the image can shrink to a
        // click. Inside it, (100,80) to (104,83) is a click and zooms one level; (100,80) to
        // (106,83) zooms to the rectangle.
        if (isDrag(r.topLeft(), r.bottomRight()))
            ZoomInArea(r.topLeft(), r.bottomRight());
        else
        {
            QPointF const point = mapToScene(r.topLeft());
            ZoomIn();
            centerOn(point);
            emit geometryChanged(kGeometry);
        }
        viewport()->update();
        refreshCursor();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void PreviewView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this in place of the second press, so with ZoomInTool no rectangle starts and the
    // release after it does not zoom again.
    if (tool == ZoomInTool || tool == ZoomOutTool)
        return;
    QGraphicsView::mouseDoubleClickEvent(event);
}

QRect PreviewView::zoomRectangle() const
{
    // The image's outline in viewport pixels limits the rectangle, and min and max allow a drag in
    // any direction. With bounds from 50 to 449, a press at x = 500 dragged to 200 gives 200 to
    // 449.
    QRect const bounds = mapFromScene(preview->sceneRect()).boundingRect();
    auto clampX = [&](int x) { return std::clamp(x, bounds.left(), bounds.right()); };
    auto clampY = [&](int y) { return std::clamp(y, bounds.top(), bounds.bottom()); };
    return QRect(QPoint(clampX(std::min(pressPoint.x(), corner.x())), clampY(std::min(pressPoint.y(), corner.y()))),
                 QPoint(clampX(std::max(pressPoint.x(), corner.x())), clampY(std::max(pressPoint.y(), corner.y()))));
}

void PreviewView::wheelEvent(QWheelEvent* event)
{
    QPoint const at = event->position().toPoint();
    // Wheel steps at most 200 ms apart form one gesture and share its anchor, so rounding and
    // small pointer moves do not let the image drift.
    if (!wheelClock.isValid() || wheelClock.elapsed() > 200)
        anchor = mapToScene(at);
    wheelClock.restart();
    QPointF const middle = mapToScene(QPoint((viewport()->width() - 1) / 2, (viewport()->height() - 1) / 2));
    // The factors are reciprocal: one step up undoes one step down.
    double const factor = event->angleDelta().y() < 0 ? 0.9 : 1.0 / 0.9;
    event->ignore();
    if (!applyZoom(zoom() * factor, true))
        return;
    QPointF const now = mapToScene(at);
    // Shifts the centre so that the anchor lies under the pointer again. With the middle at 500,
    // the anchor at 700 and the zoom going from 1 to 0.9, the pointer's 200 px become 222.2 units
    // and now is 722.2; centring on 477.8 puts 700 back under it.
    centerOn(middle - (now - anchor));
    fit = false;
    emit geometryChanged(kGeometry);
}

void PreviewView::paintEvent(QPaintEvent* event)
{
    QGraphicsView::paintEvent(event);
    if (!rectangleActive)
        return;
    QPainter painter(viewport());
    QRect const r = zoomRectangle();
    qint64 const now = antsClock.elapsed();
    // Timed by the clock, not by paints, so the extra repaints of a mouse move do not speed the
    // dashes up.
    if (now >= nextDashStep)
    {
        dashPhase = (dashPhase + 1) % 8;
        nextDashStep = now + 100;
    }
    // White dashes in the black gaps, both moving on with the phase.
    for (auto const& [colour, dash] :
         {std::make_pair(QColor(Qt::black), 7 - dashPhase), std::make_pair(QColor(Qt::white), 11 - dashPhase)})
    {
        QPen pen(colour, 0, Qt::CustomDashLine, Qt::SquareCap, Qt::BevelJoin);
        pen.setCosmetic(true);
        // Four on and four off repeat every 8 units, which is why the phase wraps at 8 without a
        // jump; the two offsets differ by 4, half a period.
        pen.setDashPattern({4, 4});
        pen.setDashOffset(dash);
        painter.setPen(pen);
        painter.drawRect(r);
    }
}

void PreviewView::resizeEvent(QResizeEvent* event)
{
    if (fit)
        ZoomFit();
    emit geometryChanged(kGeometry);
    preview->GeometryHasChanged();
    QGraphicsView::resizeEvent(event);
}

void PreviewView::contextMenuEvent(QContextMenuEvent* event)
{
    if (contextMenu)
        contextMenu->exec(event->globalPos());
}

// Files and links are taken whether or not anyone acts on them here: a
// plain text or picture drag is refused.
void PreviewView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

// Answers here instead of in the base class, which would pass the move on to the scene's items.
void PreviewView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void PreviewView::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls())
    {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit droppedData(event->mimeData()->urls());
}

void PreviewView::enterEvent(QEvent* event)
{
    // The event lives only as long as this call, so a receiver must use it directly and not
    // through a queued connection.
    emit previewEntered(event);
}

void PreviewView::leaveEvent(QEvent* event)
{
    emit previewLeft(event);
}

void PreviewView::scrollContentsBy(int dx, int dy)
{
    preview->GeometryHasChanged();
    QGraphicsView::scrollContentsBy(dx, dy);
    // Scrolling by hand, by scroll bar or through centerOn ends the fit, so the next resize keeps
    // the zoom.
    fit = false;
    emit geometryChanged(kGeometry);
}

} // namespace amplon

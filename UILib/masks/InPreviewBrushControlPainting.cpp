// Painting with the brush control: strokes from the pointer, the brush
// cursor, the wheel and the modifier keys.
#include "InPreviewBrushControl.h"

#include "Analytics.h"
#include "BrushManager.h"
#include "BrushPin.h"
#include "BrushResponseCurve.h"
#include "BrushStroke.h"
#include "DrawingTool.h"
#include "DoubleSliderControl.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "IntSliderControl.h"
#include "GraphicsBrushCursorItem.h"
#include "InPreviewRegionsControl.h"
#include "MainScene.h"
#include "PolygonPreviewControl.h"
#include "SegmentationModel.h"
#include "MainView.h"
#include "MediaItemsModel.h"
#include "PreviewItem.h"

#include <QCursor>
#include <QAction>
#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QItemSelectionModel>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QtMath>

namespace {

// The key of a layer's stroke list: finishStroke writes it, onSettingSelectedInVisualBrowser reads
// it.
const int kStrokes = fourCharCode("BRst");

// Moves a point by a fixed distance along the line to another: from (0, 0) to (30, 40) with step 5
// the length is 50, which gives (3, 4). Two equal points return the start instead of dividing by
// zero. The step is not clipped to the length, so callers loop only while the distance is greater
// than the step.
QPointF towards(const QPointF& from, const QPointF& to, double step)
{
    const QLineF line(from, to);
    const double length = line.length();
    return length > 0 ? from + (to - from) * (step / length) : from;
}

bool finite(const QPointF& p)
{
    return qIsFinite(p.x()) && qIsFinite(p.y());
}

} // namespace

bool InPreviewBrushControl::showsOriginal() const
{
    // An unset hook counts as not showing the original.
    return hooks.showsOriginal && hooks.showsOriginal();
}

void InPreviewBrushControl::setStrokeInProgress(bool inProgress)
{
    // A repeated false is silent, but a repeated true is announced again, so each new stroke is
    // signalled even if the last one was never ended.
    if (strokeInProgress == inProgress && !inProgress)
        return;
    strokeInProgress = inProgress;
    emit strokeInProgressChanged(inProgress);
}

// Ignored presses go on to whatever lies beneath. An accepted press makes this item the mouse
// grabber, so the moves and the release of the stroke come here too.
void InPreviewBrushControl::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (hooks.clickGuardActive && hooks.clickGuardActive()) {
        event->ignore();
        return;
    }
    // buttons() holds everything pressed at the moment, so a left press with the middle button
    // already down paints nothing. button() below is the one that caused this event.
    if (showsOriginal() || (event->buttons() & Qt::MiddleButton)) {
        QWidget::clearFocus();
        event->ignore();
        return;
    }
    event->accept();
    if (event->button() == Qt::LeftButton && brushSubPanel->isChecked())
        startStroke(event);
}

// Opens a stroke at the pointer: checks the geometry, prepares pin and mask on the first stroke of
// a constraint, turns the brush settings into stored units, then adds the stroke and marks it in
// progress. extendStroke and finishStroke rely on the spacing, lastPoint and axisLock set here.
void InPreviewBrushControl::startStroke(QGraphicsSceneMouseEvent* event)
{
    const QPointF p = event->pos();
    const QSize size = imagePixelSize();
    const int w = size.width();
    const int h = size.height();
    const QGraphicsItem* parent = parentItem();
    const QRectF inScene = parent ? parent->mapRectToScene(parent->boundingRect()) : QRectF();
    const double diagonal = qSqrt(inScene.width() * inScene.width() + inScene.height() * inScene.height());
    // No image under the control (nothing shown yet): a stroke would divide
    // by nothing and store points that are not numbers.
    if (w <= 0 || h <= 0 || !(diagonal > 0))
        return;
    // Points are stored as fractions of the image, so they do not depend on its pixel size: (500,
    // 250) on a 1000 by 500 image becomes (0.5, 0.5).
    const QPointF q(p.x() / w, p.y() / h);
    if (!finite(q))
        return;
    cursor->setPos(p);
    QGraphicsItem::update();
    const int k = currentConstraintId();
    // True only while the current constraint has no brush stroke yet. The pin and the tip belong
    // to that first stroke; later strokes skip all this.
    if (strokes.indexOfLast(Stroke::BrushKind, k) == -1) {
        Analytics::track(QStringLiteral("Toolbar"), QStringLiteral("Mask Brushing Started"));
        // Erasing on an empty mask starts from a full one.
        if (strokes.isEmpty())
            strokes.setInverted(brushes->eraser());
        // The pin list may be shorter than the layer index. For layer 2 and an empty list three
        // empty tables are added, so the index below exists.
        const int layer = params.currentLayerIndex();
        while (layerPins.size() <= layer)
            layerPins << QHash<int, BrushPin*>();
        // A pin left from earlier is reused and moved to the new starting point, so a constraint
        // keeps one pin per layer.
        BrushPin* pin = layerPins[layer].value(k);
        if (!pin) {
            pin = makePin(layer, k);
            layerPins[layer].insert(k, pin);
        }
        pin->setPos(p);
        pin->setShown(true);
        updateOverlayVisibility();
        // Defaults are stripped from a copy, leaving params untouched. If nothing remains on the
        // layer, painting would have no visible effect, which is what the tip is for.
        MediaParams meaningful = params;
        meaningful.removeDefaultValues();
        if (!meaningful.currentLayer().hasAdjustments() && hooks.showTip)
            hooks.showTip(QStringLiteral("NeutralBrush"));
    }
    // Looked up before the new stroke is added, so it still names the stroke that a Shift-click
    // continues from.
    const int previous = strokes.indexOfLast(Stroke::BrushKind, k);
    // The slider values pass through the response curves and are stored as whole percentages: a
    // curve result of 0.35 becomes 35.
    const int feathering = qRound(100.0f * float(BrushResponseCurve::feathering().map(brushes->feathering())));
    const int flow = qRound(100.0f * float(BrushResponseCurve::flow().map(brushes->pressure())));
    // The width is kept as a share of the preview's diagonal, so it holds at any zoom: a diameter
    // of 50 against a diagonal of 1000 is 0.05.
    const double width = brushDiameterInPreview(brushes->width()) / diagonal;
    BrushStroke stroke(brushes->eraser(), feathering, flow, q, k, width);
    // Kept for the whole stroke, as extendStroke places its points by the same distance. The loops
    // run only with a spacing above zero, since a zero step would never end them.
    spacing = strokeSpacing(w, h, width, flow);
    // Shift-click: a straight stroke from where the last one ended.
    if ((event->modifiers() & Qt::ShiftModifier) && previous != -1 && spacing > 0) {
        const auto* last = static_cast<const BrushStroke*>(strokes.strokes().at(previous));
        if (!last->points().isEmpty()) {
            QPointF a(last->points().last().x() * w, last->points().last().y() * h);
            // Walks from the old end to the click. With 35 pixels between them and a spacing of
            // 10, points fall at 10, 20 and 30, and the last 5 pixels get none.
            while (QLineF(a, p).length() > spacing) {
                a = towards(a, p, spacing);
                stroke.addPoint(QPointF(a.x() / w, a.y() / h));
            }
        }
    }
    strokes.addStroke(stroke);
    // The drag goes on from the press point, also after a Shift-click.
    lastPoint = p;
    // -1 means no axis chosen yet, 1 a horizontal lock and 2 a vertical one.
    axisLock = -1;
    setStrokeInProgress(true);
    emitStrokes(false);
}

void InPreviewBrushControl::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (showsOriginal()) {
        QWidget::clearFocus();
        event->ignore();
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && brushSubPanel->isChecked())
        extendStroke(event);
}

// Adds evenly spaced points between the last one placed and the pointer, however far apart the
// move events are. With Shift held the pointer is first projected onto a horizontal or vertical
// line through the stroke's first point.
void InPreviewBrushControl::extendStroke(QGraphicsSceneMouseEvent* event)
{
    // A press that startStroke turned down, for example with no image, leaves the flag false, and
    // its drag is dropped.
    if (!strokeInProgress)
        return;
    if (!cursor->isVisible())
        updateCursorVisibility();
    // Moves between two timer ticks only overwrite the position. The timer is started only when
    // idle, so a steady run of moves cannot keep putting the cursor off.
    pendingCursorPos = event->pos();
    if (!cursorUpdateTimer->isActive())
        cursorUpdateTimer->start();
    const QSize size = imagePixelSize();
    const int w = size.width();
    const int h = size.height();
    const int i = strokes.indexOfLast(Stroke::BrushKind, currentConstraintId());
    if (i != -1 && w > 0 && h > 0 && spacing > 0) {
        // The index was looked up for BrushKind, so the cast holds. Points go straight into the
        // stroke inside the list.
        auto* stroke = static_cast<BrushStroke*>(strokes.strokes()[i]);
        const QPointF e = event->pos();
        QPointF t = e;
        if ((event->modifiers() & Qt::ShiftModifier) && !stroke->points().isEmpty()) {
            const QPointF a(stroke->points().first().x() * w, stroke->points().first().y() * h);
            if (axisLock == 1)
                t = QPointF(e.x(), a.y());
            else if (axisLock == -1) {
                // The axis waits until the pointer is two spacings from the start: with a spacing
                // of 5, anything under 10 pixels adds no point and sends nothing.
                if (QLineF(a, e).length() < 2 * spacing)
                    return;
                // The longer side wins: an offset of (12, 4) locks horizontally and holds y at the
                // start, while equal sides lock vertically. The choice lasts until the stroke
                // ends, even if Shift is let go and pressed again.
                if (qAbs(e.x() - a.x()) > qAbs(e.y() - a.y())) {
                    axisLock = 1;
                    t = QPointF(e.x(), a.y());
                } else {
                    axisLock = 2;
                    t = QPointF(a.x(), e.y());
                }
            } else
                t = QPointF(a.x(), e.y());
        }
        // lastPoint moves by whole spacings only, so the remainder carries over. With a spacing of
        // 10, a move of 25 adds points at 10 and 20, and the 5 left count towards the next move.
        while (QLineF(lastPoint, t).length() > spacing) {
            lastPoint = towards(lastPoint, t, spacing);
            const QPointF q(lastPoint.x() / w, lastPoint.y() / h);
            if (finite(q))
                stroke->addPoint(q);
        }
    }
    emitStrokes(false);
}

void InPreviewBrushControl::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && brushSubPanel->isChecked())
        finishStroke();
}

// Closes the stroke as one undo step. The list is written to params before it is sent, and the
// drag state is reset so nothing leaks into the next stroke.
void InPreviewBrushControl::finishStroke()
{
    // A release without its press (the press fell on a popup, say) adds
    // no step.
    if (!strokeInProgress)
        return;
    setStrokeInProgress(false);
    // A position still waiting for the timer is applied at once, so the brush circle rests where
    // the button was released.
    if (cursorUpdateTimer->isActive()) {
        cursorUpdateTimer->stop();
        cursor->setPos(pendingCursorPos);
    }
    params.setValue(params.currentLayerIndex(), kStrokes, QVariant::fromValue(strokes));
    emitStrokes(true, tr("%1;;%2").arg(tr("Brushing"), tr("Stroke Added")));
    lastPoint = QPointF();
    axisLock = -1;
}

// Used when a layer switch or a loss of focus cuts a stroke short. Points already placed stay in
// the list, but params is not written and no undo step is sent.
void InPreviewBrushControl::endStrokeWithoutStep()
{
    if (!strokeInProgress)
        return;
    setStrokeInProgress(false);
    lastPoint = QPointF();
    axisLock = -1;
}

void InPreviewBrushControl::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // A double click never starts a second stroke.
    event->accept();
}

// Chooses between three states of the pointer: no brush at all, the open hand while the preview
// serves something else, or the brush circle in place of the system cursor.
void InPreviewBrushControl::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    if (!QWidget::isEnabled() || !brushSubPanel->isChecked()) {
        QGraphicsItem::unsetCursor();
        cursor->hide();
        cursor->setFilled(false);
        return;
    }
    if (showsOriginal() || (hooks.pixelPicking && hooks.pixelPicking())) {
        // The preview belongs to the before view or to the eyedropper.
        QGraphicsItem::setCursor(Qt::OpenHandCursor);
        cursor->hide();
        QWidget::clearFocus();
        event->ignore();
        return;
    }
    QGraphicsItem::setCursor(Qt::BlankCursor);
    cursor->show();
    previewEntered();
    pendingCursorPos = event->pos();
    if (!cursorUpdateTimer->isActive())
        cursorUpdateTimer->start();
    // Catches Alt that was already down when the pointer arrived. The altEraser flag is shared
    // with eventFilter, so one hold flips the eraser only once. Alt together with another modifier
    // does not count here.
    if (event->modifiers() == Qt::AltModifier && !altEraser) {
        brushes->toggleEraser();
        altEraser = true;
    }
}

void InPreviewBrushControl::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    // The waiting position is applied before hiding, so the timer does not move the cursor
    // afterwards.
    if (cursorUpdateTimer->isActive()) {
        cursorUpdateTimer->stop();
        cursor->setPos(pendingCursorPos);
    }
    cursor->hide();
    cursor->setFilled(false);
    QGraphicsItem::update();
}

void InPreviewBrushControl::previewEntered()
{
    // Stopped before the early return: pinsHovered can still be true while the leave timer runs,
    // and coming back must cancel it.
    pinHoverTimer->stop();
    if (pinsHovered)
        return;
    pinsHovered = true;
    updateOverlayVisibility();
}

void InPreviewBrushControl::updateHover()
{
    // A menu over the preview closed: the pointer may have left meanwhile.
    MainView* main = scene ? scene->mainView() : nullptr;
    if (!main)
        return;
    // Inside the view counts as entering. Outside, the timer is started only if idle, so repeated
    // calls do not push the leave back.
    if (main->rect().contains(main->mapFromGlobal(QCursor::pos())))
        previewEntered();
    else if (pinsHovered && !pinHoverTimer->isActive())
        pinHoverTimer->start();
}

void InPreviewBrushControl::updateCursorPos()
{
    cursor->setPos(pendingCursorPos);
}

void InPreviewBrushControl::onGeometryWillChange()
{
    updateCursorVisibility();
}

// Works out from the real pointer position whether the brush circle should show, for changes that
// come without a hover event. Only the first view of the scene is asked.
void InPreviewBrushControl::updateCursorVisibility()
{
    if (!isActive() || !parentItem() || !QGraphicsItem::scene())
        return;
    const QList<QGraphicsView*> views = QGraphicsItem::scene()->views();
    if (views.isEmpty())
        return;
    QGraphicsView* view = views.first();
    const QPoint inView = view->viewport()->mapFromGlobal(QCursor::pos());
    const bool wanted = view->viewport()->rect().contains(inView) && QGraphicsItem::isVisible() && brushSubPanel->isChecked();
    if (wanted == cursor->isVisible())
        return;
    if (wanted) {
        QGraphicsItem::setCursor(Qt::BlankCursor);
        cursor->show();
        // The pointer goes from viewport to scene to the parent item's coordinates.
        cursor->setPos(parentItem()->mapFromScene(view->mapToScene(inView)));
    } else
        cursor->hide();
}

// Returns true when the wheel has been used up and must not go on to the view. Plain turns change
// the width, Shift the feathering, Control the flow, and both together the width in tenths.
bool InPreviewBrushControl::handleWheel(int delta, bool inverted, Qt::KeyboardModifiers modifiers)
{
    if (!brushSubPanel->isChecked())
        return false;
    // Swallowed during a stroke, so neither the brush nor the view changes under it.
    if (strokeInProgress)
        return true;
    if (!wheelSizing || !QGraphicsItem::isEnabled() || showsOriginal() || delta == 0)
        return false;
    // The device's own inversion (natural scrolling) is undone, so the wheel
    // means the same on every desktop.
    const int n = wheelSteps(delta, QApplication::wheelScrollLines(), inverted);
    const Qt::KeyboardModifiers m = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    // Three steps change the width by 0.3 here and by 3 without modifiers.
    if (m == (Qt::ShiftModifier | Qt::ControlModifier))
        stepWidth(n / 10.0);
    else if (m == Qt::ShiftModifier) {
        // A turn too small for a whole step still counts as one upwards. Results stay within 0 to
        // 100: 98 plus 3 gives 100, and a value already at the limit is not set again.
        const int next = qBound(0, brushes->feathering() + (n ? n : 1), 100);
        if (next != brushes->feathering())
            brushes->setFeathering(next);
    } else if (m == Qt::ControlModifier) {
        const int next = qBound(0, brushes->pressure() + (n ? n : 1), 100);
        if (next != brushes->pressure())
            brushes->setPressure(next);
    } else
        stepWidth(n);
    return true;
}

// One filter serves several watched objects: the scene, the viewports of its views, the main view
// and the window. Returning true stops the event there; most branches only observe and return
// false.
bool InPreviewBrushControl::eventFilter(QObject* object, QEvent* event)
{
    if (scene && object == scene.data()) {
        // A context menu in the middle of a stroke would take the mouse away from it.
        if (event->type() == QEvent::GraphicsSceneContextMenu && strokeInProgress)
            return true;
        return false;
    }
    // Wheel events are taken at the views, where the device's inversion is
    // still known.
    // The pointer on a view of the preview: the overlays that show while it
    // is there come at once (a press counts, where no move came before).
    if (scene && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress
                  || event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        for (QGraphicsView* view : scene->views())
            if (object == view->viewport()) {
                // Leaving only starts the timer, and previewEntered stops it, so a short trip
                // outside does not end the hover state. The event itself is not consumed.
                if (event->type() == QEvent::Leave)
                    pinHoverTimer->start();
                else
                    previewEntered();
            }
    }
    if (event->type() == QEvent::Wheel && scene) {
        for (QGraphicsView* view : scene->views())
            if (object == view->viewport()) {
                auto* wheel = static_cast<QWheelEvent*>(event);
                // X11 delivers a wheel turned with Alt held as a sideways
                // turn; the selection's Alt widths take it as the wheel.
                int turn = wheel->angleDelta().y();
                if (turn == 0 && (wheel->modifiers() & Qt::AltModifier))
                    turn = wheel->angleDelta().x();
                // Over the selection the wheel sets widths, not the brush.
                if (selectionSubPanel->isChecked() && polygons && polygons->QGraphicsItem::isVisible() && turn != 0) {
                    // Selection widths are tried before the brush, and the position is mapped into
                    // the selection's own coordinates.
                    const int steps = wheelSteps(turn, QApplication::wheelScrollLines(), wheel->inverted());
                    const QPointF at = polygons->mapFromScene(view->mapToScene(wheel->position().toPoint()));
                    return polygons->wheelTurned(steps, wheel->modifiers(), at);
                }
                // Only the upright turn reaches the brush; a purely sideways one arrives as 0, and
                // handleWheel lets it through.
                return handleWheel(wheel->angleDelta().y(), wheel->inverted(), wheel->modifiers());
            }
    }
    // Losing focus ends the stroke without an undo step, as its release may never arrive.
    if (scene && scene->mainView() && object == scene->mainView()) {
        if (event->type() == QEvent::FocusOut)
            endStrokeWithoutStep();
        else if (event->type() == QEvent::Enter)
            previewEntered();
        else if (event->type() == QEvent::Leave)
            pinHoverTimer->start();
        return false;
    }
    if (object == hooks.window.data()) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool pressed = event->type() == QEvent::KeyPress;
            // Held keys repeat on X11 as press/release pairs: only the first
            // press and the last release count.
            if (key->isAutoRepeat())
                return key->key() == Qt::Key_M && key->modifiers() == Qt::NoModifier;
            // Alt flips the eraser while held and flips it back on release. The flag makes sure a
            // release undoes only a flip made by Alt, and the event still travels on.
            if (key->key() == Qt::Key_Alt && brushSubPanel->isChecked()) {
                if (pressed && !altEraser) {
                    brushes->toggleEraser();
                    altEraser = true;
                } else if (!pressed && altEraser) {
                    brushes->toggleEraser();
                    altEraser = false;
                }
                return false;
            }
            if (key->key() == Qt::Key_M && key->modifiers() == Qt::NoModifier) {
                // Holding M shows the mask and letting go hides it. If the mask was already
                // switched on, the press changes nothing but the release still turns it off.
                if (pressed != showMask->isChecked())
                    showMask->trigger();
                return true;
            }
            if (key->key() == Qt::Key_Control)
                cursor->setFilled(pressed);
            // Delete reaches the mask through the window's "Delete" context,
            // which the control holds while its panel is open.
            QWidget* focus = QApplication::focusWidget();
            // Arrows pressed in a text or number field belong to its caret. inherits goes by class
            // name and also matches derived widgets.
            const bool typing = focus
                && (focus->inherits("QLineEdit") || focus->inherits("QAbstractSpinBox")
                    || focus->inherits("QTextEdit") || focus->inherits("QPlainTextEdit"));
            const bool gradientActive = gradientSubPanel->isChecked() && regionActive;
            // The arrows move the active region (Shift: ten times as far;
            // Alt turns it), one undo step a second after the last.
            const int k = key->key();
            if (pressed && gradientActive && !typing
                && (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down)) {
                regions->nudgeActiveRegion(k, key->modifiers());
                return true;
            }
            return false;
        }
        // With the window inactive the release of Alt may go elsewhere, so the eraser is flipped
        // back here.
        case QEvent::WindowDeactivate:
            if (altEraser) {
                brushes->toggleEraser();
                altEraser = false;
            }
            return false;
        default:
            return false;
        }
    }
    return InPreviewParameterControl::eventFilter(object, event);
}

// Also called with an unchanged width when the zoom or the scene changes, because the circle's
// diameter depends on both the width and the preview.
void InPreviewBrushControl::onWidthChanged(double width)
{
    if (sizeSlider)
        sizeSlider->setValueQuietly(width);
    cursor->setDiameter(brushDiameterInPreview(width));
}

void InPreviewBrushControl::onFeatheringChanged(int feathering)
{
    if (featheringSlider)
        featheringSlider->setValueQuietly(feathering);
    cursor->setFeathering(feathering);
}

void InPreviewBrushControl::onPressureChanged(int pressure)
{
    if (flowSlider)
        flowSlider->setValueQuietly(pressure);
    cursor->setPressure(pressure);
}

// Keeps the two tool buttons opposite to each other and the cursor and palette in step with them.
void InPreviewBrushControl::onEraserChanged(bool eraser)
{
    brushToolButton->setChecked(!eraser);
    eraserToolButton->setChecked(eraser);
    cursor->setEraser(eraser);
    if (palette)
        palette->setTool(eraser ? DrawingTool::EraserTool : DrawingTool::BrushTool);
}

void InPreviewBrushControl::onSceneRectChanged()
{
    onWidthChanged(brushes->width());
}

// Prepares the control for a photo whose current layer has an empty but inverted stroke list, that
// is, a full mask with nothing erased yet.
void InPreviewBrushControl::onSettingSelectedInVisualBrowser()
{
    if (!brushPanelActive.load() || !itemModel || !itemModel->selectionModel())
        return;
    const QModelIndex current = itemModel->selectionModel()->currentIndex();
    // An invalid index gives a null item, and so does the cast for an item of another kind; both
    // end at the check below.
    const auto item =
        std::dynamic_pointer_cast<ImageMediaItem>(current.isValid() ? itemModel->mediaItem(current) : MediaItemPtr());
    if (!item)
        return;
    const MediaParams edit = item->params();
    const StrokeList list = StrokeList::fromVariant(edit.value(kStrokes, edit.currentLayerIndex()));
    // Goes on only when the list is both empty and inverted.
    if (!list.isEmpty() || !list.isInverted())
        return;
    brushes->forceEraser();
    // Called directly, so the buttons and cursor match the brush whether or not forceEraser
    // changed anything.
    onEraserChanged(brushes->eraser());
    strokes = StrokeList(true);
    regionStrokes.clear();
}

void InPreviewBrushControl::previewZoomChanged()
{
    if (isActive() && brushes)
        onWidthChanged(brushes->width());
}

void InPreviewBrushControl::onShowOriginalActivatedChanged(bool showOriginalActivated)
{
    if (!isActive())
        return;
    if (showOriginalActivated)
        cursor->hide();
    else
        updateCursorVisibility();
}

// Shows the brush in the middle of the first view while a slider is held, since the pointer is on
// the panel and not on the preview. For the flow slider the circle is filled.
void InPreviewBrushControl::onBrushSliderPressed(bool flow)
{
    QGraphicsScene* itemScene = QGraphicsItem::scene();
    if (!itemScene || itemScene->views().isEmpty() || !parentItem())
        return;
    QGraphicsView* view = itemScene->views().first();
    const QPointF middle = view->mapToScene(view->viewport()->rect().center());
    cursor->setPos(parentItem()->mapFromScene(middle));
    cursor->setFilled(flow);
    cursor->show();
}

void InPreviewBrushControl::onBrushSliderReleased()
{
    cursor->hide();
    cursor->setFilled(false);
}

// A wheel turn over a slider has no release, so the timer stands in for one. The first turn shows
// the brush, and each further turn only restarts the wait.
void InPreviewBrushControl::onProcessedWheelEvent(bool flow)
{
    if (wheelDoneTimer->isActive()) {
        wheelDoneTimer->start();
        return;
    }
    onBrushSliderPressed(flow);
    wheelDoneTimer->start();
}

void InPreviewBrushControl::onWheelEventDone()
{
    onBrushSliderReleased();
}

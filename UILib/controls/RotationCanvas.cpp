/*
 * Shows an angle as a dial and lets the mouse turn it in whole degrees, counter-clockwise from the
 * right. A press starts a drag and makes the canvas an event filter for the whole application;
 * from then on eventFilter follows the moves and decides when the drag ends. Each update emits
 * newRotation, and the end of a drag sends one undo step after the last angle.
 */
#include "RotationCanvas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
// The full-precision value: with a rounded one, straight right and straight
// down truncate to 359 and 269.
constexpr double kPi = 3.14159265358979323846;
}

RotationCanvas::RotationCanvas(const QVariant& key, QWidget* parent) : QWidget(parent), key_(key)
{
    setMinimumSize(55, 55);
    setMaximumSize(55, 55);
}

RotationCanvas::~RotationCanvas()
{
    if (dragging_)
        qApp->removeEventFilter(this);
}

bool RotationCanvas::angleAt(const QPointF& reference, const QPointF& cursor, int& angle)
{
    // The centre itself has no direction, so the caller keeps the old angle.
    if (cursor == reference)
        return false;
    // Swapping the x difference and adding pi moves the result to 0..360: up gives 90, left 180,
    // down 270. Straight right gives atan2(0, negative) = pi, so 360 and not 0.
    angle = int((std::atan2(cursor.y() - reference.y(), reference.x() - cursor.x()) + kPi) * 180.0 / kPi);
    return true;
}

QPoint RotationCanvas::referencePoint() const
{
    return QPoint((width() - 1) / 2, (height() - 1) / 2);
}

void RotationCanvas::updateAngleFromCursor()
{
    int angle = 0;
    // The global cursor position is used because filtered events may belong to other widgets, with
    // coordinates of their own.
    if (!angleAt(mapToGlobal(referencePoint()), QCursor::pos(), angle))
        return;
    angle_ = angle;
    update();
    emit newRotation(angle);
}

void RotationCanvas::mousePressEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    // The dial is only 55 pixels wide: the filter keeps the drag going outside it and catches
    // Escape without keyboard focus.
    qApp->installEventFilter(this);
    updateAngleFromCursor();
}

void RotationCanvas::endDrag(bool withUndoStep)
{
    dragging_ = false;
    qApp->removeEventFilter(this);
    if (withUndoStep) {
        updateAngleFromCursor();
        emit sendUndoStep(key_);
    }
}

bool RotationCanvas::eventFilter(QObject*, QEvent* event)
{
    if (!dragging_)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        updateAngleFromCursor();
        return true;
    case QEvent::MouseButtonRelease:
        // The release of any mouse button ends the drag.
        endDrag(true);
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        // The angle reached so far stays, with its undo step.
        endDrag(true);
        return true;
    case QEvent::ApplicationDeactivate:
        endDrag(true);
        // Not consumed, so the application still sees its own deactivation.
        return false;
    default:
        return false;
    }
}

void RotationCanvas::preparePainter(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = !parentWidget() || parentWidget()->isEnabled();
    QPen pen(QColor(enabled ? "#e0e0e0" : "#999999"), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
}

QPointF RotationCanvas::direction() const
{
    const float theta = float(angle_) * 0.017453292f;
    // Screen y grows downwards, hence the negated angle: 90 gives (0, -1), which is up.
    return QPointF(std::cos(-theta), std::sin(-theta));
}

void RotationCanvas::drawKnob(QPainter& painter, const QPointF& end)
{
    painter.setBrush(QBrush(Qt::black));
    painter.drawEllipse(QRectF(end.x() - 4, end.y() - 4, 8, 8));
    painter.setBrush(QBrush(Qt::black));
    painter.drawEllipse(QRectF(end.x() - 3.5, end.y() - 3.5, 7, 7));
}

void RotationCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preparePainter(painter);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // At 55 pixels the radius is 27 - 10 = 17; the margin of 10 holds the knob, which reaches 4
    // past the circle plus its outline.
    const int radius = width() / 2 - 10;
    painter.drawEllipse(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius));
    const QPointF end = centre + radius * direction();
    painter.drawLine(centre, end);
    drawKnob(painter, end);
}

/*
 * Turns mouse and wheel input on the handles into requests and does not move a value by itself. A
 * drag or a wheel turn emits valueChangeRequested; the owner answers through setValue, which
 * stores the value, repaints and emits valueChanged. A press sets two targets: dragged_, which
 * lasts until the release, and wheelTarget_, which lasts until the pointer leaves. Subclasses
 * supply the geometry, the ranges and the wheel unit.
 */
#include "QuadHandleWidget.h"

#include "WheelGuard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>
#include <limits>

QuadHandleWidget::QuadHandleWidget(QWidget* parent) : QWidget(parent), wheelTimer_(new QTimer(this))
{
    qRegisterMetaType<QuadValues::Handle>();
    // WholeRange and NoHandle get no entry, which is why value() gives NaN for them and setValue
    // can test with contains().
    for (QuadHandle handle : { QuadValues::LeftFeather, QuadValues::Left, QuadValues::Right, QuadValues::RightFeather })
        values_.insert(handle, 0.0);
    wheelTimer_->setSingleShot(true);
    // A zero interval fires once the event loop is reached again, so wheel events that arrive
    // together become one request.
    wheelTimer_->setInterval(0);
    connect(wheelTimer_, &QTimer::timeout, this, &QuadHandleWidget::processWheelEvent);
    // Without tracking, no moves would arrive while all buttons are up, and the hover cursor would
    // not follow.
    setMouseTracking(true);
}

double QuadHandleWidget::value(QuadHandle handle) const
{
    if (!values_.contains(handle))
        return std::numeric_limits<double>::quiet_NaN();
    return values_.value(handle);
}

QuadValues QuadHandleWidget::quadValues() const
{
    return { values_.value(QuadValues::LeftFeather), values_.value(QuadValues::Left),
             values_.value(QuadValues::Right), values_.value(QuadValues::RightFeather) };
}

void QuadHandleWidget::setValue(QuadValues::Handle handle, double value)
{
    // The range as a whole is represented by its left edge, as in a drag or a wheel turn.
    if (handle == QuadValues::WholeRange)
        handle = QuadValues::Left;
    if (!values_.contains(handle) || !std::isfinite(value))
        return;
    // Brought into range before the comparison, so a value that lands on the stored one emits
    // nothing. That also ends the loop when a slot of valueChanged sets the same value again.
    value = shownValue(handle, value);
    if (value == values_.value(handle))
        return;
    values_.insert(handle, value);
    emit valueChanged(handle, value);
    update();
}

void QuadHandleWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QuadHandle hit = handleAt(event->localPos());
    // Set on a miss too: a press beside the handles takes the wheel away from the last one.
    wheelTarget_ = hit;
    armed_ = hit != QuadValues::NoHandle;
    if (!armed_)
        return;
    setCursor(Qt::ClosedHandCursor);
    dragged_ = hit;
    // Keeps the handle from jumping to the pointer: with 40 stored and a press at 42 the offset is
    // 2, so a move to 52 passes 50 to requestedValue.
    grabOffset_ = valueAtPoint(event->localPos())
        - values_.value(hit == QuadValues::WholeRange ? QuadValues::Left : hit);
    dragStarted_ = false;
}

void QuadHandleWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton) {
        updateHoverCursor(event->localPos());
        return;
    }
    if (!(event->buttons() & Qt::LeftButton) || dragged_ == QuadValues::NoHandle)
        return;
    const auto handle = QuadHandle(dragged_);
    // The drag begins here and not at the press, so a plain click only arms the wheel.
    if (!dragStarted_) {
        dragStarted_ = true;
        emit dragStarted(handle, event->modifiers());
    }
    // The false asks for no undo step with each move; dragFinished marks the end of the whole
    // drag.
    emit valueChangeRequested(handle, requestedValue(handle, valueAtPoint(event->localPos()) - grabOffset_),
                              event->modifiers(), false);
}

void QuadHandleWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Taken and cleared before the early return, so a double-click cannot cancel a later drag.
    const bool doubled = doubleClicked_;
    doubleClicked_ = false;
    if (dragged_ == QuadValues::NoHandle)
        return;
    if (dragStarted_) {
        dragStarted_ = false;
        if (doubled)
            emit dragCancelled(QuadHandle(dragged_));
        else
            emit dragFinished(QuadHandle(dragged_));
    }
    updateHoverCursor(event->localPos());
    dragged_ = QuadValues::NoHandle;
    grabOffset_ = 0.0;
}

void QuadHandleWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    doubleClicked_ = true;
    emit doubleClicked(handleAt(event->localPos()));
}

void QuadHandleWidget::wheelEvent(QWheelEvent* event)
{
    // A turn that goes on scrolling the panel is never the handle's.
    if (!armed_ || !underMouse() || WheelGuard::continuesScroll()) {
        event->ignore();
        return;
    }
    WheelGuard::noteTaken();
    int amount = event->angleDelta().y();
    // With Alt held, Qt can report a vertical turn as a horizontal one.
    if (amount == 0 && event->modifiers() == Qt::AltModifier)
        amount = event->angleDelta().x();
    // A notch of 120 at three scroll lines gives 3 steps, one unit. Finer amounts, as touchpads
    // send, are divided by 3: 50 gives 16.
    const int steps = amount % 40 == 0 ? amount * QApplication::wheelScrollLines() / 120 : amount / 3;
    // Natural scrolling reaches us as already inverted deltas.
    wheelAccumulator_ += event->inverted() ? -steps : steps;
    wheelModifiers_ = int(event->modifiers());
    // A running timer is not restarted, so steady turning cannot put the request off.
    if (!wheelTimer_->isActive())
        wheelTimer_->start();
    event->accept();
}

void QuadHandleWidget::processWheelEvent()
{
    if (wheelAccumulator_ == 0) {
        wheelModifiers_ = 0;
        return;
    }
    // One or two steps stay in the accumulator and count towards the next turn.
    if (!isEnabled() || wheelTarget_ == QuadValues::NoHandle || std::abs(wheelAccumulator_) < 3)
        return;
    // Division truncates towards zero: 7 steps make 2 groups and leave 1, and -7 make -2 and leave
    // -1.
    const int groups = wheelAccumulator_ / 3;
    double delta = groups * wheelUnit();
    // Tested for equality, so Shift or Alt together with another modifier leaves the delta
    // unscaled.
    if (wheelModifiers_ == Qt::ShiftModifier)
        delta *= 10;
    else if (wheelModifiers_ == Qt::AltModifier)
        delta /= 10;
    const bool whole = wheelTarget_ == QuadValues::WholeRange;
    const QuadHandle target = whole ? QuadValues::Left : QuadHandle(wheelTarget_);
    wheelAccumulator_ -= 3 * groups;
    wheelModifiers_ = 0;
    // The wheel over the range moves it whole: its left edge, shifted.
    emit valueChangeRequested(target, values_.value(target) + delta, whole ? Qt::ShiftModifier : Qt::NoModifier,
                              true);
}

// Once the pointer has left, the wheel needs a new press on a handle; dragged_ is not touched
// here.
void QuadHandleWidget::leaveEvent(QEvent* event)
{
    clearFocus();
    armed_ = false;
    wheelTarget_ = QuadValues::NoHandle;
    QWidget::leaveEvent(event);
}

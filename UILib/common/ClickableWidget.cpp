/*
 * Translates mouse events into clicks, modifier clicks and drag starts. A press stores its
 * position, moves measure their distance from it, and the release clears it and picks the signal
 * from the modifiers. A double click sets a flag so that its closing release is not taken for
 * another click.
 */
#include "ClickableWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <cmath>

ClickableWidget::ClickableWidget(QWidget* parent) : QWidget(parent) {}

void ClickableWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressPosition_ = event->localPos();
    dragStarted_ = false;
    if (event->modifiers() == Qt::NoModifier)
        emit pressed();
}

void ClickableWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier && modifiers != Qt::AltModifier)
        return;
    // The release before a double click has cleared the position, so moving after a double click
    // starts no drag; dragStarted_ limits each press to one signal.
    if (pressPosition_.isNull() || dragStarted_)
        return;
    const QPointF moved = event->localPos() - pressPosition_;
    // Distance is the sum of both axes: with a start distance of 10, a move of (6, -4) is enough.
    if (std::abs(moved.x()) + std::abs(moved.y()) >= QApplication::startDragDistance()) {
        dragStarted_ = true;
        emit dragStarted(modifiers);
    }
}

void ClickableWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const bool endsDoubleClick = doubleClickPending_;
    doubleClickPending_ = false;
    if (event->button() != Qt::LeftButton)
        return;
    dragStarted_ = false;
    pressPosition_ = QPointF();
    if (!rect().contains(event->pos()) || endsDoubleClick)
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Control is tested before Shift, so Ctrl+Shift toggles. A release with Alt alone reports
    // nothing.
    if (modifiers == Qt::NoModifier) {
        emit released();
        emit clicked();
    } else if (modifiers & Qt::ControlModifier) {
        emit toggleClicked();
    } else if (modifiers & Qt::ShiftModifier) {
        emit extendClicked();
    }
}

void ClickableWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    doubleClickPending_ = true;
    emit doubleClicked();
}

void ClickableWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

/*
 * Adapts mouse events of a plain widget to a StarRatingPicker and forwards the picker's signals.
 * Moves give the picker its position, and left presses and releases then act on it; other buttons
 * are ignored so that the parent widget can have them.
 */
#include "StarRatingWidget.h"

#include "StarRatingPicker.h"

#include <QMouseEvent>
#include <QPainter>

StarRatingWidget::StarRatingWidget(QWidget* parent) : QWidget(parent), picker_(new StarRatingPicker(this))
{
    picker_->setObjectName(QStringLiteral("starRatingPicker"));
    // Without tracking, moves arrive only while a button is down, so stars would not light on
    // hover and a press would find no current position.
    setAttribute(Qt::WA_MouseTracking);
    setFixedSize(100, 20);
    connect(picker_, &StarRatingPicker::starRatingChanged, this, &StarRatingWidget::starRatingChanged);
    connect(picker_, &StarRatingPicker::clicked, this, &StarRatingWidget::clicked);
    connect(picker_, &StarRatingPicker::needsUpdate, this, qOverload<>(&QWidget::update));
}

int StarRatingWidget::starRating() const
{
    return picker_->starRating();
}

void StarRatingWidget::setStarRating(int starRating)
{
    picker_->setStarRating(starRating);
}

void StarRatingWidget::setReadOnly(bool readOnly)
{
    picker_->setReadOnly(readOnly);
}

void StarRatingWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        picker_->press();
    else
        event->ignore();
}

void StarRatingWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        picker_->release();
    else
        event->ignore();
}

void StarRatingWidget::mouseMoveEvent(QMouseEvent* event)
{
    picker_->hoverAt(qRound(event->localPos().x()));
}

void StarRatingWidget::leaveEvent(QEvent*)
{
    picker_->leave();
}

void StarRatingWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    picker_->paint(&painter);
}

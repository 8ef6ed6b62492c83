/*
 * Turns raw left-button mouse events into the label's signals. A double click arrives as press,
 * release, double click, release, so the double-click handler leaves a flag that the next release
 * consumes.
 */
#include "ClickableLabel.h"

#include <QMouseEvent>

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) {}

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier)
        emit pressed();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Read and cleared before any test, so that a release of any button ends the double click.
    const bool endsDoubleClick = doubleClickPending_;
    doubleClickPending_ = false;
    if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier)
        return;
    if (!rect().contains(event->pos()))
        return;
    emit released();
    // The second release still reports released, but not another clicked.
    if (!endsDoubleClick)
        emit clicked();
}

void ClickableLabel::mouseDoubleClickEvent(QMouseEvent*)
{
    doubleClickPending_ = true;
    emit doubleClicked();
}

/*
 * Shows one colour and turns a left click into a colour choice. A press arms the swatch and the
 * release opens the dialog through pickColor, which stores and announces an accepted colour.
 * Setting the colour from code only repaints.
 */
#include "ColorControlSwatch.h"

#include "BFColorDialog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

ColorControlSwatch::ColorControlSwatch(QWidget* parent) : QWidget(parent)
{
    setFixedSize(32, 24);
}

void ColorControlSwatch::setColor(const BFColor& colour)
{
    color_ = colour;
    update();
}

void ColorControlSwatch::pickColor()
{
    if (dialogOpen_)
        return;
    // A modal dialog runs its own event loop, so another call can arrive before this one returns;
    // the flag turns it away.
    dialogOpen_ = true;
    bool accepted = false;
    BFColor chosen = color_;
    if (chooser_) {
        QColor picked = color_.toQColor();
        accepted = chooser_(QApplication::activeWindow(), picked);
        chosen = BFColor(picked);
    } else {
        BFColorDialog dialog(color_, QApplication::activeWindow());
        chosen = dialog.getColor();
        accepted = !dialog.wasRejected();
    }
    dialogOpen_ = false;
    if (!accepted)
        return;
    color_ = chosen;
    emit ColorPicked(color_);
    update();
}

void ColorControlSwatch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
}

void ColorControlSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressed_)
        pickColor();
    pressed_ = false;
}

void ColorControlSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(isEnabled() ? QColor(Qt::black) : QColor("#999999"), 1));
    // At 32 x 24 the one-pixel outline covers columns 0 to 31, and the fill columns 2 to 29,
    // leaving a one-pixel gap.
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
    if (isEnabled())
        painter.fillRect(QRect(QPoint(2, 2), QPoint(width() - 3, height() - 3)), color_.toQColor());
}

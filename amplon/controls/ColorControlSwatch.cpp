/*
 * Shows a colour and, on a left click, has the current ColourHost pick another. setColor() changes
 * it silently; only a picked colour is announced through ColorPicked.
 */
#include "ColorControlSwatch.h"

#include <QMouseEvent>
#include <QPainter>

#include "ColourHost.h"

namespace amplon {

ColorControlSwatch::ColorControlSwatch(QWidget* parent) : QWidget(parent)
{
    setFixedSize(32, 24);
}

void ColorControlSwatch::setColor(ParameterColour const& c)
{
    colour = c;
    update();
}

void ColorControlSwatch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed = true;
}

void ColorControlSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    // The press must have begun on this swatch. pickerOpen refuses a second picker, since a dialog
    // may run its own event loop and deliver clicks here meanwhile.
    if (event->button() == Qt::LeftButton && pressed && !pickerOpen)
    {
        pickerOpen = true;
        // The picker works on a copy, so a cancelled pick leaves the shown colour alone.
        ParameterColour chosen = colour;
        bool const picked = ColourHost::current().pick(chosen);
        pickerOpen = false;
        if (picked)
        {
            colour = chosen;
            emit ColorPicked(colour);
            update();
        }
    }
    pressed = false;
}

void ColorControlSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(isEnabled() ? Qt::black : Qt::lightGray);
    painter.drawRect(0, 0, width() - 2, height() - 2);
    if (isEnabled())
        painter.fillRect(QRect(QPoint(2, 2), QPoint(width() - 3, height() - 3)), colour.toQColor());
}

} // namespace amplon

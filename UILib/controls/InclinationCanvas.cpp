/*
 * Draws the quarter dial with its corner 12 pixels in from the left and bottom edges, then the
 * pointer and its knob.
 */
#include "InclinationCanvas.h"

#include <QPainter>

QPoint InclinationCanvas::referencePoint() const
{
    return QPoint(12, height() - 13);
}

void InclinationCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preparePainter(painter);
    const int sx = width() - 24;
    const int sy = height() - 24;
    const QPointF pivot(12, sy + 12);
    // The box is twice the quarter's size and centred on the pivot; angles count in sixteenths of
    // a degree, so 1440 is 90 degrees.
    painter.drawPie(QRectF(12 - sx, 12, 2 * sx, 2 * sy), 0, 1440);
    const QPointF end = pivot + sx * direction();
    painter.drawLine(pivot, end);
    drawKnob(painter, end);
}

/*
 * Draws the label's text seven times: six lighter copies shifted by one pixel, then the text in
 * its true colour, last so that it lies on top.
 */
#include "EngravedLabel.h"

#include <QPainter>

EngravedLabel::EngravedLabel(QWidget* parent) : QLabel(parent) {}

void EngravedLabel::paintEvent(QPaintEvent* event)
{
    // QFrame's painting stands in for QLabel's, which would draw the text itself as well.
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = palette().color(QPalette::WindowText);
    const QRect area = contentsRect();
    const int flags = int(alignment());
    const auto drawAt = [&](const QColor& pen, std::initializer_list<QPoint> offsets) {
        painter.setPen(pen);
        for (const QPoint& offset : offsets)
            painter.drawText(area.translated(offset), flags, text());
    };
    drawAt(colour.lighter(900), { QPoint(0, 1), QPoint(1, 1), QPoint(1, 0) });
    drawAt(colour.lighter(500), { QPoint(-1, 0), QPoint(-1, -1), QPoint(0, -1) });
    drawAt(colour, { QPoint(0, 0) });
}

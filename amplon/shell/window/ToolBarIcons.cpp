#include "ToolBarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace amplon {

namespace {

using Drawing = std::function<void(QPainter&)>;

// Each drawing works on a 24 x 24 square.
QPixmap Draw(Drawing const& drawing, QColor const& ink, int scale)
{
    QPixmap pixmap(24 * scale, 24 * scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    drawing(painter);
    painter.end();
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QIcon Make(Drawing const& drawing)
{
    QIcon icon;
    for (int scale : {1, 2})
    {
        icon.addPixmap(Draw(drawing, QColor(96, 96, 96), scale), QIcon::Normal);
        icon.addPixmap(Draw(drawing, QColor(20, 90, 190), scale), QIcon::Active);
        icon.addPixmap(Draw(drawing, QColor(20, 90, 190), scale), QIcon::Normal, QIcon::On);
        icon.addPixmap(Draw(drawing, QColor(170, 170, 170), scale), QIcon::Disabled);
    }
    return icon;
}

void Magnifier(QPainter& p, int sign)
{
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    QPen pen = p.pen();
    pen.setWidthF(3);
    p.setPen(pen);
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    pen.setWidthF(1.8);
    p.setPen(pen);
    if (sign != 0)
        p.drawLine(QPointF(7, 10), QPointF(13, 10));
    if (sign > 0)
        p.drawLine(QPointF(10, 7), QPointF(10, 13));
}

void HandShape(QPainter& p)
{
    // Four fingers, a thumb and the palm as one outline.
    QPainterPath path;
    path.moveTo(6, 13);
    // Each finger 3 wide, up to its rounded tip and down to the palm.
    double const tips[] = {8, 5, 4.5, 6};
    for (int i = 0; i < 4; ++i)
    {
        double const x = 6 + 3 * i;
        path.lineTo(x, tips[i]);
        path.arcTo(x, tips[i] - 1.5, 3, 3, 180, -180);
        path.lineTo(x + 3, i < 3 ? 12 : 14);
    }
    path.lineTo(20, 11.5);
    path.arcTo(19.5, 10, 3, 3, 160, -160);
    path.lineTo(18, 19);
    path.quadTo(16, 22, 12, 22);
    path.quadTo(7, 22, 6, 17);
    path.closeSubpath();
    p.drawPath(path);
}

void Adjustment(QPainter& p)
{
    // A frame with handles at its corners and edges: what the tool moves.
    p.drawRect(QRectF(5, 6, 14, 12));
    p.setBrush(p.pen().color());
    for (QPointF const& at : {QPointF(5, 6), QPointF(19, 6), QPointF(5, 18), QPointF(19, 18), QPointF(12, 6),
                              QPointF(12, 18), QPointF(5, 12), QPointF(19, 12)})
        p.drawRect(QRectF(at - QPointF(1.5, 1.5), QSizeF(3, 3)));
}

void Question(QPainter& p)
{
    p.drawEllipse(QPointF(12, 12), 9, 9);
    QPainterPath hook;
    hook.moveTo(9, 9.5);
    hook.cubicTo(9, 5.5, 15.5, 5.5, 15, 9.5);
    hook.cubicTo(14.7, 11.5, 12, 11.5, 12, 14);
    p.drawPath(hook);
    p.setBrush(p.pen().color());
    p.drawEllipse(QPointF(12, 17), 1, 1);
}

void AllImages(QPainter& p)
{
    // Four thumbnails of a batch, every one marked as chosen.
    for (QPointF const& at : {QPointF(4, 4), QPointF(13, 4), QPointF(4, 13), QPointF(13, 13)})
    {
        QRectF const cell(at, QSizeF(7, 7));
        p.drawRect(cell);
        p.drawPolyline(QPolygonF({cell.topLeft() + QPointF(1.5, 3.8), cell.topLeft() + QPointF(3, 5.3),
                                  cell.topLeft() + QPointF(5.6, 1.8)}));
    }
}

void UploadArrow(QPainter& p)
{
    // An arrow rising out of a tray.
    p.drawLine(QPointF(12, 16), QPointF(12, 4));
    p.drawPolyline(QPolygonF({QPointF(7.5, 8.5), QPointF(12, 4), QPointF(16.5, 8.5)}));
    p.drawPolyline(QPolygonF({QPointF(4, 14), QPointF(4, 20), QPointF(20, 20), QPointF(20, 14)}));
}

void Split(QPainter& p, int mode)
{
    QRectF const frame(3, 4, 18, 16);
    p.drawRect(frame);
    if (mode <= 0 || mode > 4)
        return;
    bool const sideBySide = mode == 1 || mode == 3;
    // A is the original, shaded; B the result, left white.
    bool const aFirst = mode == 1 || mode == 4;
    QRectF first = frame, second = frame;
    if (sideBySide)
    {
        first.setRight(frame.center().x());
        second.setLeft(frame.center().x());
    }
    else
    {
        first.setBottom(frame.center().y());
        second.setTop(frame.center().y());
    }
    QColor shade = p.pen().color();
    shade.setAlpha(110);
    p.fillRect(aFirst ? first : second, shade);
    if (sideBySide)
        p.drawLine(QPointF(frame.center().x(), frame.top()), QPointF(frame.center().x(), frame.bottom()));
    else
        p.drawLine(QPointF(frame.left(), frame.center().y()), QPointF(frame.right(), frame.center().y()));
}

} // namespace

QIcon ToolBarIcons::icon(Kind kind)
{
    switch (kind)
    {
    case Hand:
        return Make(HandShape);
    case Zoom:
        return Make([](QPainter& p) { Magnifier(p, 0); });
    case ZoomIn:
        return Make([](QPainter& p) { Magnifier(p, 1); });
    case ZoomOut:
        return Make([](QPainter& p) { Magnifier(p, -1); });
    case InPreview:
        return Make(Adjustment);
    case Help:
        return Make(Question);
    case SelectAll:
        return Make(AllImages);
    case Upload:
        return Make(UploadArrow);
    }
    return QIcon();
}

QIcon ToolBarIcons::arrow(Qt::ArrowType direction)
{
    return Make([direction](QPainter& p) {
        // A filled triangle in the middle, turned to its side.
        p.translate(12, 12);
        p.rotate(direction == Qt::LeftArrow ? 180 : direction == Qt::UpArrow ? 270 : direction == Qt::DownArrow ? 90 : 0);
        p.setBrush(p.pen().color());
        p.drawPolygon(QPolygonF({QPointF(-4, -7), QPointF(5, 0), QPointF(-4, 7)}));
    });
}

QIcon ToolBarIcons::splitIcon(int mode)
{
    return Make([mode](QPainter& p) { Split(p, mode); });
}

} // namespace amplon

#include "ToolCursors.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QString>

#include <cmath>

namespace amplon {

namespace {

int logicalSide(ToolCursors::Shape shape)
{
    return shape == ToolCursors::Arrow ? 17 : 16;
}

void drawMagnifier(QPainter& p, bool plus)
{
    QPointF const centre(6.5, 5.5);
    qreal const radius = 4.5;
    QPainterPath handle;
    handle.moveTo(centre + QPointF(radius, radius) * 0.72);
    handle.lineTo(14.5, 13.5);
    p.setPen(QPen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(handle);
    p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(handle);

    // The lens is filled white so the sign reads over any picture.
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(centre.x() - 2.5, centre.y()), QPointF(centre.x() + 2.5, centre.y()));
    if (plus)
        p.drawLine(QPointF(centre.x(), centre.y() - 2.5), QPointF(centre.x(), centre.y() + 2.5));
}

// The tip sits at the pixmap's centre, where such a cursor's point lies
// when no hot spot is given.
void drawArrow(QPainter& p)
{
    QPolygonF const outline(QVector<QPointF>{{0.0, 0.0}, {0.0, 7.0}, {1.8, 5.4}, {3.1, 7.8}, {4.3, 7.2}, {3.1, 4.9}, {5.4, 4.9}});
    QPainterPath arrow;
    arrow.addPolygon(outline.translated(8.5, 8.5));
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::black);
    p.drawPath(arrow);
}

QPixmap draw(ToolCursors::Shape shape, qreal ratio)
{
    int const side = qRound(logicalSide(shape) * ratio);
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (shape == ToolCursors::Arrow)
        drawArrow(p);
    else
        drawMagnifier(p, shape == ToolCursors::ZoomIn);
    return pixmap;
}

// X11 takes the hot spot in the image's own pixels, whatever ratio the
// pixmap carries; Wayland converts it itself.
bool hotSpotInImagePixels()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

QPixmap ToolCursors::Pixmap(Shape shape, qreal ratio)
{
    // Qt's cache, not a static of its own: its pixmaps go with the
    // application, not after it.
    QString const key = QStringLiteral("amplon-tool-cursor-%1-%2").arg(int(shape)).arg(ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap))
    {
        pixmap = draw(shape, ratio);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

QPoint ToolCursors::LogicalHotSpot(Shape shape)
{
    if (shape == Arrow)
        return QPoint(8, 8);
    return QPoint(6, 5);
}

QCursor ToolCursors::For(Shape shape, qreal ratio)
{
    QPixmap const pixmap = Pixmap(shape, ratio);
    QPoint spot = LogicalHotSpot(shape);
    if (hotSpotInImagePixels())
        spot = shape == Arrow ? QPoint(pixmap.width() / 2, pixmap.height() / 2)
                              : QPoint(qRound(spot.x() * ratio), qRound(spot.y() * ratio));
    return QCursor(pixmap, spot.x(), spot.y());
}

} // namespace amplon

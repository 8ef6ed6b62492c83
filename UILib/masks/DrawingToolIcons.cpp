#include "DrawingTool.h"

#include "PaintedIconEngine.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>

#include <cmath>

// The tools' pictures are drawn here rather than shipped as image files: one
// outline per tool, in the palette's colours, sharp at every size and scale.
namespace {

// The shapes are laid out on a 20 x 20 grid.
constexpr double kGrid = 20.0;

QPainterPath markerStroke()
{
    QPainterPath path(QPointF(3.5, 15));
    path.cubicTo(QPointF(5.5, 7), QPointF(9, 16.5), QPointF(11.5, 10));
    path.cubicTo(QPointF(13.5, 5), QPointF(15.5, 9), QPointF(17, 5.5));
    return path;
}

QPainterPath polygonOutline(QVector<QPointF>* corners)
{
    const QVector<QPointF> points { { 10, 2.5 }, { 17.5, 8 }, { 14.5, 17 }, { 5.5, 17 }, { 2.5, 8 } };
    if (corners)
        *corners = points;
    QPainterPath path(points.first());
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    path.closeSubpath();
    return path;
}

// A small plus or minus in a corner: what the tool adds to or takes from the selection.
void paintSign(QPainter& p, const QPointF& centre, bool plus, const QColor& colour)
{
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(centre - QPointF(2.5, 0), centre + QPointF(2.5, 0));
    if (plus)
        p.drawLine(centre - QPointF(0, 2.5), centre + QPointF(0, 2.5));
}

void paintBrush(QPainter& p, const QColor& colour)
{
    p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16.5, 3), QPointF(11, 8.5));
    QPainterPath tip(QPointF(10.5, 8));
    tip.cubicTo(QPointF(13, 10.5), QPointF(10.5, 14.5), QPointF(7.5, 15.5));
    tip.cubicTo(QPointF(5.5, 16.2), QPointF(4, 17), QPointF(3, 17.5));
    tip.cubicTo(QPointF(3.5, 15), QPointF(4, 12), QPointF(6.5, 10.3));
    tip.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(tip);
}

void paintGlyph(QPainter& p, int tool, const QColor& colour)
{
    p.setBrush(Qt::NoBrush);
    const QPen outline(colour, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (tool) {
    case DrawingTool::BrushTool:
    case DrawingTool::DifferenceTool:
        paintBrush(p, colour);
        break;
    case DrawingTool::EraserTool: {
        p.save();
        p.translate(10, 9.5);
        p.rotate(-40);
        p.setPen(outline);
        p.drawRoundedRect(QRectF(-7, -3.5, 14, 7), 1.2, 1.2);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(-7, -3.5, 5.5, 7), 1.2, 1.2);
        p.restore();
        p.setPen(outline);
        p.drawLine(QPointF(4, 17.5), QPointF(16.5, 17.5));
        break;
    }
    case DrawingTool::RadialTool:
        p.setPen(outline);
        p.drawEllipse(QRectF(2, 3.5, 16, 13));
        p.setPen(QPen(colour, 1.0, Qt::DotLine, Qt::RoundCap));
        p.drawEllipse(QRectF(6, 6.75, 8, 6.5));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(10, 10), 1.4, 1.4);
        break;
    case DrawingTool::PlanarTool:
        p.setPen(QPen(colour, 1.0, Qt::DashLine, Qt::FlatCap));
        p.drawLine(QPointF(2.5, 4.5), QPointF(17.5, 4.5));
        p.drawLine(QPointF(2.5, 15.5), QPointF(17.5, 15.5));
        p.setPen(outline);
        p.drawLine(QPointF(2.5, 10), QPointF(17.5, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(10, 10), 1.8, 1.8);
        break;
    case DrawingTool::HalfPlanarTool: {
        p.setPen(outline);
        p.drawLine(QPointF(2.5, 6), QPointF(17.5, 6));
        // The effect fades out on one side of the line only.
        QColor faded = colour;
        for (int i = 0; i < 3; ++i) {
            faded.setAlphaF(colour.alphaF() * (0.8 - 0.25 * i));
            p.setPen(QPen(faded, 1.2, Qt::SolidLine, Qt::FlatCap));
            const double y = 9.5 + 3.3 * i;
            p.drawLine(QPointF(2.5, y), QPointF(17.5, y));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(10, 6), 1.8, 1.8);
        break;
    }
    case DrawingTool::PolygonIncludeTool:
    case DrawingTool::PolygonExcludeTool: {
        QVector<QPointF> corners;
        p.setPen(outline);
        p.drawPath(polygonOutline(&corners));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (const QPointF& corner : qAsConst(corners))
            p.drawEllipse(corner, 1.7, 1.7);
        paintSign(p, QPointF(10, 10.5), tool == DrawingTool::PolygonIncludeTool, colour);
        break;
    }
    case DrawingTool::MarkerIncludeTool:
    case DrawingTool::MarkerExcludeTool:
        p.setPen(QPen(colour, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(markerStroke());
        paintSign(p, QPointF(5, 4.5), tool == DrawingTool::MarkerIncludeTool, colour);
        break;
    case DrawingTool::MarkerBorderTool: {
        // The marker's edge only: it follows a border rather than covering.
        QPainterPathStroker stroker;
        stroker.setWidth(4.2);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        p.setPen(QPen(colour, 1.1));
        p.drawPath(stroker.createStroke(markerStroke()).simplified());
        break;
    }
    case DrawingTool::LassoTool: {
        p.setPen(outline);
        p.drawEllipse(QRectF(3, 2.5, 14, 9));
        QPainterPath tail(QPointF(6, 10.5));
        tail.cubicTo(QPointF(8.5, 13), QPointF(4.5, 14.5), QPointF(6.5, 17.5));
        p.drawPath(tail);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(6.2, 10.6), 1.4, 1.4);
        break;
    }
    default:
        break;
    }
}

QPixmap glyphPixmap(int tool, int size, const QColor& colour)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kGrid, size / kGrid);
    paintGlyph(p, tool, colour);
    return pixmap;
}

} // namespace

QIcon DrawingTool::toolIcon(int tool)
{
    if (tool < BrushTool || tool > LassoTool)
        return QIcon();
    // The palette's colours: a resting tool in grey, under the pointer
    // lighter, the chosen one in the action colour. The difference brush
    // has no chosen picture of its own.
    const bool hasOnState = tool != DifferenceTool;
    const auto paint = [tool, hasOnState](int side, QIcon::Mode mode, QIcon::State state) {
        QColor colour(0xa7, 0xa7, 0xa7);
        if (mode == QIcon::Disabled)
            colour = QColor(0x64, 0x64, 0x64);
        else if (state == QIcon::On && hasOnState)
            colour = QColor(0x98, 0xdc, 0xfb);
        else if (mode == QIcon::Active)
            colour = QColor(0xd8, 0xd8, 0xd8);
        return glyphPixmap(tool, side, colour);
    };
    // Painted when a size is first shown: a window starts with a dozen of
    // these icons, most of them never seen at most sizes.
    return QIcon(new PaintedIconEngine(paint, { QSize(16, 16), QSize(20, 20), QSize(24, 24), QSize(32, 32),
                                                 QSize(40, 40), QSize(48, 48) }));
}

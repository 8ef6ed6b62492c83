/*
 * Paints a brush cursor centred on the item's origin, so that placing the item places the brush.
 * The setters store their value and ask for a repaint; the two that change the size go through
 * updateBounds(), which recomputes the rectangle that the scene asks for and that paint() checks
 * first. The circles and the centre sign are drawn with a halo pen and a line pen, whose colours
 * are fetched once from the style.
 */
#include "GraphicsBrushCursorItem.h"

#include "StyleManager.h"

#include <QPainter>

namespace {

// Looked up once: the style does not change while the program runs.
const QColor& lineColour()
{
    static const QColor colour = [] {
        // Without a StyleManager, or with a name it does not know, white is used. The result is
        // fixed at the first call, so the style has to be set up before the first paint.
        const QColor c = StyleManager::instance() ? StyleManager::instance()->color(QStringLiteral("Text")) : QColor();
        return c.isValid() ? c : QColor(Qt::white);
    }();
    return colour;
}

const QColor& haloColour()
{
    static const QColor colour = [] {
        const QColor c =
            StyleManager::instance() ? StyleManager::instance()->color(QStringLiteral("COLOR8")) : QColor();
        return c.isValid() ? c : QColor(Qt::black);
    }();
    return colour;
}

} // namespace

GraphicsBrushCursorItem::GraphicsBrushCursorItem(QGraphicsItem* parent) : QGraphicsItem(parent)
{
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
}

QRectF GraphicsBrushCursorItem::boundingRect() const
{
    return bounds;
}

void GraphicsBrushCursorItem::updateBounds()
{
    // The scene has to hear of a geometry change before boundingRect() returns something new.
    prepareGeometryChange();
    // Diameter 100 with feathering 50 gives an outer circle of 150 and bounds 152 wide.
    const float outer = innerDiameter * (float(featheringPercent) * 0.01f + 1.0f);
    const float s = outer + 2.0f;
    bounds = QRectF(-s / 2.0, -s / 2.0, s, s);
    update();
}

void GraphicsBrushCursorItem::setDiameter(float diameter)
{
    innerDiameter = diameter;
    updateBounds();
}

void GraphicsBrushCursorItem::setFeathering(int feathering)
{
    featheringPercent = feathering;
    updateBounds();
}

void GraphicsBrushCursorItem::setPressure(int pressure)
{
    pressurePercent = pressure;
    if (filled)
        update();
}

void GraphicsBrushCursorItem::setEraser(bool isEraser)
{
    eraser = isEraser;
    update();
}

void GraphicsBrushCursorItem::setMarker(bool isMarker)
{
    marker = isMarker;
    update();
}

void GraphicsBrushCursorItem::setFilled(bool isFilled)
{
    filled = isFilled;
    update();
}

void GraphicsBrushCursorItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The bounds are empty until a diameter or feathering has been set.
    if (bounds.width() <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen line(lineColour(), 1.4);
    QPen halo(haloColour(), 1.4);
    const double d = innerDiameter;
    const QRectF inner(-d / 2, -d / 2, d, d);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(halo);
    painter->drawEllipse(inner.adjusted(-1, -1, 1, 1));
    painter->setPen(line);
    if (filled) {
        QColor fill = lineColour();
        // A flow of 50 gives 50 * 255 / 100 = 127, about half opaque.
        fill.setAlpha(fillAlpha(pressurePercent));
        painter->setBrush(fill);
    }
    painter->drawEllipse(inner);
    // Otherwise the feather circles below would be filled too.
    painter->setBrush(Qt::NoBrush);
    if (featheringPercent > 0) {
        const double outer = float(d * (featheringPercent * 0.01 + 1));
        const QRectF rect(-outer / 2, -outer / 2, outer, outer);
        line.setWidthF(0.7);
        halo.setWidthF(0.7);
        painter->setPen(halo);
        painter->drawEllipse(rect.adjusted(-1, -1, 1, 1));
        painter->setPen(line);
        painter->drawEllipse(rect);
    }
    line.setWidthF(1.0);
    halo.setWidthF(3.0);
    if (marker) {
        line.setColor(Qt::black);
        QColor fill = lineColour();
        fill.setAlpha(153);
        painter->setBrush(fill);
        painter->setPen(line);
        painter->drawEllipse(QRectF(-7, -7, 14, 14));
    }
    // The wide halo goes first so that the thin line lies on top of it.
    for (const QPen& pen : { halo, line }) {
        painter->setPen(pen);
        painter->drawLine(QPointF(-3, 0), QPointF(3, 0));
        if (!eraser)
            painter->drawLine(QPointF(0, -3), QPointF(0, 3));
    }
}

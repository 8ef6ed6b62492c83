/*
 * Derives a full set of overlay pens and brushes from one base colour, so callers build the set
 * once and pick from it while drawing. Two helpers then adapt copies of a finished pen or brush,
 * for dash length and for transparency. Both return their input unchanged when it isn't of the
 * kind they handle.
 */
#include "RegionOverlayStyle.h"

#include <QLinearGradient>

#include <algorithm>

namespace {

QPen linePen(const QColor& colour, bool dashed)
{
    // A cosmetic pen keeps its width whatever the painter's scale. Setting a dash pattern also
    // switches the pen from solid to custom dash style.
    QPen pen(colour, 0);
    pen.setCosmetic(true);
    if (dashed)
        pen.setDashPattern({ 10, 10 });
    return pen;
}

QBrush handleGradient(const QColor& top, const QColor& bottom)
{
    // Object bounding mode maps 0..1 to the filled shape's own height, so one brush suits handles
    // of different sizes.
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return QBrush(gradient);
}

} // namespace

RegionOverlayStyle RegionOverlayStyle::build(const QColor& base)
{
    // Base (255, 200, 101) gives base80 (204, 160, 80), base40 (102, 80, 40) and base50 (127, 100,
    // 50). The base's alpha is dropped, so every shade is opaque.
    const QColor base80(int(base.red() * 0.8), int(base.green() * 0.8), int(base.blue() * 0.8));
    const QColor base40(base80.red() / 2, base80.green() / 2, base80.blue() / 2);
    const QColor base50(base.red() / 2, base.green() / 2, base.blue() / 2);
    const QColor full(base.red(), base.green(), base.blue());
    RegionOverlayStyle style;
    style.outlinePen = linePen(base80, false);
    style.outlinePenHot = linePen(full, false);
    style.outlineUnderPen = linePen(base40, false);
    style.outlineUnderPenHot = linePen(base50, false);
    style.featherPen = linePen(base80, true);
    style.featherPenHot = linePen(full, true);
    style.featherUnderPen = linePen(base40, true);
    style.featherUnderPenHot = linePen(base50, true);
    style.handlePen = QPen(Qt::black, 1);
    style.handlePen.setCosmetic(true);
    style.handlePen.setCapStyle(Qt::RoundCap);
    style.handleBrush = handleGradient(base80, base40);
    style.handleBrushHot = handleGradient(full, base50);
    return style;
}

QPen RegionOverlayStyle::dashScaledPen(const QPen& pen, double factor)
{
    QVector<qreal> dashes = pen.dashPattern();
    // Setting a pattern on a solid pen would make it dashed, and a zero factor would divide by
    // zero.
    if (pen.style() == Qt::SolidLine || dashes.isEmpty() || factor <= 0)
        return pen;
    // With factor 4 a 10, 10 pattern becomes 2.5, 2.5; with factor 20 it would be 0.5 and is held
    // at 1.
    for (qreal& dash : dashes)
        dash = std::max<qreal>(1.0, dash / factor);
    QPen scaled = pen;
    scaled.setDashPattern(dashes);
    return scaled;
}

QBrush RegionOverlayStyle::gradientWithAlpha(const QBrush& gradient, double alpha)
{
    const QGradient* source = gradient.gradient();
    if (!source || source->type() != QGradient::LinearGradient)
        return gradient;
    // The type check above makes this cast valid. Copying keeps the end points and coordinate
    // mode, so only the stops change.
    QLinearGradient faded(*static_cast<const QLinearGradient*>(source));
    QGradientStops stops = faded.stops();
    for (QGradientStop& stop : stops)
        stop.second.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    faded.setStops(stops);
    return QBrush(faded);
}

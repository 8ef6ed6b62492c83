#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>

// The pens and brushes the gradient regions are drawn with, made once from
// the control's colour (base) and three shades of it: base80 (each channel
// times 0.8), base40 (base80 halved) and base50 (base halved), channels cut
// to integers. Outlines and feathers are one device pixel wide, the feathers
// dashed 10, 10; a shade "under" each line keeps it visible on any image,
// and the "hot" set marks what the pointer is over.
struct RegionOverlayStyle
{
    QPen outlinePen;
    QPen outlinePenHot;
    QPen outlineUnderPen;
    QPen outlineUnderPenHot;
    QPen featherPen;
    QPen featherPenHot;
    QPen featherUnderPen;
    QPen featherUnderPenHot;
    QPen handlePen;
    QBrush handleBrush;
    QBrush handleBrushHot;

    static RegionOverlayStyle build(const QColor& base);
    // The pen with every dash entry divided by factor, entries below 1 raised to 1.
    static QPen dashScaledPen(const QPen& pen, double factor);
    // The gradient brush with every stop's alpha replaced by alpha (0..1).
    static QBrush gradientWithAlpha(const QBrush& gradient, double alpha);
};

#pragma once

#include "BFColor.h"
#include "IntRect.h"
#include "Vector2.h"

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

// Conversions between the imaging types and Qt's, and the text forms of
// points and rectangles. IntRect's right and bottom lie one past the last
// pixel, QRect's on it.

IntRect toIntRect(QRect const& rect);
// Round trips with toIntRect: x2 = right - 1, y2 = bottom - 1.
QRect toQRect(IntRect const& rect);
QPoint toQPoint(Vector2<int> const& point);
Vector2<int> toVector2(QPoint const& point);
QPointF toQPointF(Vector2<double> const& point);
QPointF toQPointF(Vector2<float> const& point);
// Through the colour's 8-bit RGB: 16-bit components v x 257, full alpha.
QColor toQColor(BFColor const& colour);
BFColor toBFColor(QColor const& colour);

// "(x,y)"; real coordinates with six significant digits.
QString pointToText(QPoint const& point);
QString pointToText(Vector2<int> const& point);
QString pointToText(QPointF const& point);
// "{left,top,right,bottom}", "{x1,y1,x2,y2}" and "{x,y,x+width,y+height}".
QString rectToText(IntRect const& rect);
QString rectToText(QRect const& rect);
QString rectToText(QRectF const& rect);
// Reads "(x,y)"; any other text, or numbers that do not parse, give (0,0).
QPointF pointFromText(QString const& text);

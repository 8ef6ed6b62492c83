#pragma once

#include <QPointF>
#include <QString>

// The text form of a point, "(x,y)", each number with six significant digits.
QString pointToString(const QPointF &point);
// Reads "(x,y)"; any other text, or numbers that do not parse, give (0,0).
QPointF pointFromString(const QString &text);

#pragma once

#include <QPointF>
#include <QString>

// A point from a text of two numbers separated by blanks ("0.3 0.7"); the
// centre (0.5, 0.5) for an empty text or one that holds no two numbers.
QPointF parsePointText(const QString &text);

#pragma once

#include <QPointF>
#include <QString>

// A point from a text of two numbers separated by blanks ("0.3 0.7"): a part
// that is no finite number counts as 0; an empty text, or one of another
// number of parts, is the centre (0.5, 0.5).
QPointF parsePointText(const QString &text);

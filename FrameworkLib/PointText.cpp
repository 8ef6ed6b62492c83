/*
 * Writes points as text and reads them back.
 */
#include "PointText.h"

#include <QRegularExpression>
#include <QStringList>

QString pointToString(const QPointF &point)
{
    return QStringLiteral("(%1,%2)").arg(point.x()).arg(point.y());
}

QPointF pointFromString(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[(),]"));
    const QStringList parts = text.split(separators);
    // The three separators of "(3,4)" cut it into four parts: empty, "3", "4", empty. More or
    // fewer separators give another count and so the zero point.
    if (parts.size() != 4)
        return QPointF();
    bool xOk = false;
    bool yOk = false;
    const double x = parts.at(1).toDouble(&xOk);
    const double y = parts.at(2).toDouble(&yOk);
    if (!xOk || !yOk)
        return QPointF();
    return QPointF(x, y);
}

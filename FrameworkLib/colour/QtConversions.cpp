/*
 * Converts points, rectangles and colours between the imaging types and Qt's, and writes or reads
 * their text forms. The functions keep no state of their own. Rectangle conversions shift the
 * right and bottom edges by one, while the text functions print whichever edges their argument's
 * type uses.
 */
#include "QtConversions.h"

#include <QRegularExpression>
#include <QStringList>

namespace
{

QString realText(double v)
{
    // QString::number writes a dot as the decimal point whatever the locale, so the comma stays
    // free as the separator. 1234567.0 becomes 1.23457e+06.
    return QString::number(v, 'g', 6);
}

}  // namespace

IntRect toIntRect(QRect const& rect)
{
    // Columns 0 to 9 become left 0, right 10; a default QRect, whose right and bottom are -1,
    // becomes 0,0,0,0.
    return IntRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1);
}

QRect toQRect(IntRect const& rect)
{
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

QPoint toQPoint(Vector2<int> const& point)
{
    return QPoint(point.x, point.y);
}

Vector2<int> toVector2(QPoint const& point)
{
    return Vector2<int>(point.x(), point.y());
}

QPointF toQPointF(Vector2<double> const& point)
{
    return QPointF(point.x, point.y);
}

QPointF toQPointF(Vector2<float> const& point)
{
    return QPointF(double(point.x), double(point.y));
}

QColor toQColor(BFColor const& colour)
{
    unsigned char r = 0, g = 0, b = 0;
    colour.getRGB(r, g, b);
    return QColor::fromRgb(r, g, b);
}

BFColor toBFColor(QColor const& colour)
{
    BFColor result;
    // Alpha is not passed on, so a translucent colour comes back opaque from toQColor.
    result.setRGB(colour.red(), colour.green(), colour.blue());
    return result;
}

QString pointToText(QPoint const& point)
{
    return QStringLiteral("(%1,%2)").arg(point.x()).arg(point.y());
}

QString pointToText(Vector2<int> const& point)
{
    return QStringLiteral("(%1,%2)").arg(point.x).arg(point.y);
}

QString pointToText(QPointF const& point)
{
    return QStringLiteral("(%1,%2)").arg(realText(point.x()), realText(point.y()));
}

QString rectToText(IntRect const& rect)
{
    return QStringLiteral("{%1,%2,%3,%4}").arg(rect.left).arg(rect.top).arg(rect.right).arg(rect.bottom);
}

QString rectToText(QRect const& rect)
{
    return QStringLiteral("{%1,%2,%3,%4}").arg(rect.left()).arg(rect.top()).arg(rect.right()).arg(rect.bottom());
}

QString rectToText(QRectF const& rect)
{
    return QStringLiteral("{%1,%2,%3,%4}")
        .arg(realText(rect.x()), realText(rect.y()), realText(rect.x() + rect.width()),
             realText(rect.y() + rect.height()));
}

QPointF pointFromText(QString const& text)
{
    static QRegularExpression const separators(QStringLiteral("[(,)]"));
    QStringList const parts = text.split(separators);
    // "(3,4)" splits into four parts, the first and last of them empty, so the numbers sit at 1
    // and 2.
    if (parts.size() != 4)
        return QPointF();
    bool xOk = false;
    bool yOk = false;
    double const x = parts.at(1).toDouble(&xOk);
    double const y = parts.at(2).toDouble(&yOk);
    if (!xOk || !yOk)
        return QPointF();
    return QPointF(x, y);
}

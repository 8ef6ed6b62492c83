/*
 * Holds a brush stroke as points in fractions of the image area, a width in fractions of its
 * diagonal, and feathering and pressure in whole percent. The text from toString has the nested
 * array shape that fromJson reads, with the percentages written as fractions, while
 * fromLegacyString reads an older bracketed form. Both readers replace the point list as their
 * last step, after the parameters. Pixel sizes appear only in the bounding methods, which scale by
 * the area they are given.
 */
#include "BrushStroke.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// A percentage read from its fraction: rounded, then 0 below 1 and 100 above 100.
qint32 percentFromFraction(double fraction)
{
    const double percent = std::floor(fraction * 100.0 + 0.5);
    // Written as a negated comparison so that a NaN also ends here as 0. For other input, 0.256
    // gives 26, 0.004 gives 0 and 1.7 gives 100.
    if (!(percent >= 1.0))
        return 0;
    if (percent > 100.0)
        return 100;
    return qint32(percent);
}

QString fraction(float value)
{
    return QString::number(double(value), 'f', 9);
}

// Parts of a point list: pairs of numbers; an odd count gives no points.
QPolygonF pointsFromParts(const QStringList &parts)
{
    QPolygonF points;
    if (parts.isEmpty() || parts.size() % 2 != 0)
        return points;
    points.reserve(parts.size() / 2);
    // A part that is no number reads as 0, so "1,2,x,4" gives the points (1,2) and (0,4).
    for (int i = 0; i < parts.size(); i += 2)
        points.append(QPointF(parts.at(i).toDouble(), parts.at(i + 1).toDouble()));
    return points;
}

qint32 truncatedInt(float value)
{
    // Only a NaN differs from itself; it has to be caught here because clamp would pass it on to
    // the cast, which is undefined for it.
    if (!(value == value))
        return 0;
    return qint32(std::clamp(double(value), double(std::numeric_limits<qint32>::min()),
                             double(std::numeric_limits<qint32>::max())));
}

bool fuzzyEqual(double a, double b)
{
    // Near zero a relative tolerance would shrink to nothing, so an absolute one is used: 0 and
    // 1e-13 are equal. Otherwise the values may differ by 1e-12 of the smaller magnitude.
    if (qFuzzyIsNull(a) || qFuzzyIsNull(b))
        return std::fabs(a - b) <= 1e-12;
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}
} // namespace

BrushStroke::BrushStroke(bool erasing, int feathering, int pressure, const QPointF &firstPoint,
                         qint32 podIndex, double width)
    : m_width(float(width))
    , m_feathering(feathering)
    , m_pressure(pressure)
{
    setErasing(erasing);
    setPodIndex(podIndex);
    m_points.append(firstPoint);
}

BrushStroke::BrushStroke(const QPolygonF &points)
    : m_points(points)
{
}

BrushStroke::BrushStroke(const QString &legacyText)
{
    fromLegacyString(legacyText);
}

void BrushStroke::setFeathering(float feathering)
{
    m_feathering = truncatedInt(feathering);
}

void BrushStroke::setPressure(float pressure)
{
    m_pressure = truncatedInt(pressure);
}

DoubleRect BrushStroke::boundingDoubleRect(const IntRect &area) const
{
    const QRectF r = boundingRect(area);
    return DoubleRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

void BrushStroke::fromLegacyString(const QString &text)
{
    if (text.isEmpty())
        return;
    const int close = text.indexOf(QLatin1Char(')'));
    // Covers both a missing bracket (-1) and one at the very start; the stroke is left unchanged
    // in either case.
    if (close < 1)
        return;
    const QStringList values = text.mid(1, close - 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A shorter list is accepted: each value that is absent leaves its member as it was.
    if (values.size() > 0)
        setErasing(values.at(0).toInt() != 0);
    if (values.size() > 1)
        m_width = values.at(1).toFloat();
    if (values.size() > 2)
        m_feathering = values.at(2).toInt();
    if (values.size() > 3)
        m_pressure = values.at(3).toInt();
    // Cleared before the length test, so a text with parameters but no point list ends with no
    // points rather than the former ones.
    m_points.clear();
    // The character after ")" and the last one enclose the point list.
    const int first = close + 2;
    // For "(1,0.1)[0.2,0.3]" the bracket is at 6, so first is 8 and length is 16 - 1 - 8 = 7,
    // which cuts out "0.2,0.3".
    const int length = text.size() - 1 - first;
    if (length > 0)
        m_points = pointsFromParts(text.mid(first, length).split(QLatin1Char(','), Qt::SkipEmptyParts));
}

bool BrushStroke::samePoints(const QPolygonF &a, const QPolygonF &b, int count)
{
    // The count may be smaller than both lists, in which case only their leading points are
    // compared.
    if (count > a.size() || count > b.size())
        return false;
    for (int i = 0; i < count; ++i) {
        if (!fuzzyEqual(a.at(i).x(), b.at(i).x()) || !fuzzyEqual(a.at(i).y(), b.at(i).y()))
            return false;
    }
    return true;
}

void BrushStroke::translate(const QPointF &offset)
{
    m_points.translate(offset);
}

QRectF BrushStroke::boundingRect(const IntRect &area) const
{
    const float w = float(area.right - area.left);
    const float h = float(area.bottom - area.top);
    double minX = std::numeric_limits<float>::max();
    double minY = std::numeric_limits<float>::max();
    double maxX = -std::numeric_limits<float>::max();
    double maxY = -std::numeric_limits<float>::max();
    for (const QPointF &point : m_points) {
        minX = std::min(minX, point.x() * w);
        maxX = std::max(maxX, point.x() * w);
        minY = std::min(minY, point.y() * h);
        maxY = std::max(maxY, point.y() * h);
    }
    // In a 300 by 400 area the diagonal is 500, so a width of 0.1 gives a radius of 25. Feathering
    // of 50 adds a ring of 25 * 0.5025, about 12.6, for a margin of about 37.6. Even feathering 0
    // adds half a percent of the radius, and 100 doubles it. A negative width counts as 0, so the
    // margin never shrinks the box.
    const float radius = std::max(0.0f, std::sqrt(w * w + h * h) * m_width * 0.5f);
    const float ring = std::max(0.0f, radius * (float(m_feathering) * 0.01f * 0.995f + 0.005f));
    const float margin = radius + ring;
    return QRectF(QPointF(minX - margin, minY - margin), QPointF(maxX + margin, maxY + margin));
}

IntRect BrushStroke::boundingIntRect(const IntRect &area) const
{
    return roundedOut(boundingRect(area));
}

QByteArray BrushStroke::toLocal8Bit() const
{
    QByteArray bytes;
    {
        // The inner scope ends the stream, which works on the array through its own buffer, before
        // the points are appended to the array directly.
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << isErasing() << m_width << m_feathering << m_pressure << podIndex();
    }
    // The points go in as raw memory in the host's byte order, unlike the streamed fields, and no
    // point count is written ahead of them.
    bytes.append(reinterpret_cast<const char *>(m_points.constData()),
                 int(m_points.size() * sizeof(QPointF)));
    return bytes;
}

QString BrushStroke::toString() const
{
    // An erasing stroke of width 0.25, feathering 50 and pressure 100 with one point gives
    // [[[1,0.250000000,0.500000000,1.000000000]],["0.25,0.5"]].
    QString text = QStringLiteral("[[[%1,%2,%3,%4")
                       .arg(isErasing() ? 1 : 0)
                       .arg(fraction(m_width),
                            fraction(float(m_feathering) * 0.01f),
                            fraction(float(m_pressure) * 0.01f));
    // Index 0 is left out, giving the four-parameter form that fromJson accepts as well.
    if (podIndex() != 0)
        text += QLatin1Char(',') + QString::number(podIndex());
    text += QStringLiteral("]],[\"");
    QStringList numbers;
    numbers.reserve(m_points.size() * 2);
    for (const QPointF &point : m_points) {
        // Six significant digits are kept, so 0.12345678 is written as 0.123457 and may not
        // compare equal after being read back.
        numbers << QString::number(point.x(), 'g', 6) << QString::number(point.y(), 'g', 6);
    }
    text += numbers.join(QLatin1Char(',')) + QStringLiteral("\"]]");
    return text;
}

void BrushStroke::fromJson(const QJsonValue &value)
{
    QJsonArray array;
    if (value.isString()) {
        const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8());
        if (!document.isArray())
            return;
        array = document.array();
    } else {
        array = value.toArray();
    }
    if (array.size() != 2 || !array.at(0).isArray())
        return;
    // QJsonArray::at gives an undefined value beyond the end, which turns into an empty array, so
    // missing levels fail the size test below. All checks precede the first assignment, and
    // rejected input therefore changes nothing.
    const QJsonArray parameters = array.at(0).toArray().at(0).toArray();
    if (parameters.size() != 4 && parameters.size() != 5)
        return;

    setErasing(parameters.at(0).toDouble() != 0);
    m_width = float(parameters.at(1).toDouble());
    m_feathering = percentFromFraction(parameters.at(2).toDouble());
    m_pressure = percentFromFraction(parameters.at(3).toDouble());
    if (parameters.size() == 5)
        setPodIndex(Stroke::wholeNumber(parameters.at(4)));

    // The parameters are already replaced here, so a missing or odd-length point list leaves the
    // new parameters with no points.
    m_points = pointsFromParts(array.at(1).toArray().at(0).toString().split(
        QLatin1Char(','), Qt::SkipEmptyParts));
}

bool BrushStroke::operator==(const BrushStroke &other) const
{
    // Points are compared with the tolerance of fuzzyEqual, but the width must match exactly.
    return m_points.size() == other.m_points.size()
        && samePoints(m_points, other.m_points, m_points.size()) && m_width == other.m_width
        && m_feathering == other.m_feathering && m_pressure == other.m_pressure
        && isErasing() == other.isErasing() && podIndex() == other.podIndex();
}

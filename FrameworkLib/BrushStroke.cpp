/*
 * Keeps a brush stroke as points in fractions of an image's size, with width, feathering and
 * pressure, and turns it into bounds, bytes or JSON-style text. toString() and fromJson() share
 * one layout: a nested parameter list, then one string of comma-separated coordinates. Feathering
 * and pressure are whole percentages in memory but fractions in that text, so the helpers at the
 * top convert between the two.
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
    // Written as a negated test so that NaN also ends as 0. For example 0.256 becomes 26 and 0.004
    // becomes 0.
    if (!(percent >= 1.0))
        return 0;
    if (percent > 100.0)
        return 100;
    return qint32(percent);
}

// Anything that is not a whole number within the qint32 range becomes 0; the range test must come
// before the cast, which is undefined for values that do not fit.
qint32 wholeNumber(const QJsonValue &value)
{
    const double number = value.toDouble();
    if (number != std::trunc(number) || number < std::numeric_limits<qint32>::min()
        || number > std::numeric_limits<qint32>::max())
        return 0;
    return qint32(number);
}

QString fraction(float value)
{
    return QString::number(double(value), 'f', 9);
}
} // namespace

BrushStroke::BrushStroke(const QPolygonF &points)
    : m_points(points)
{
}

void BrushStroke::translate(const QPointF &offset)
{
    m_points.translate(offset);
}

// The result is measured from the area's corner, since only its width and height enter. With no
// points the minimum stays above the maximum and the rectangle is inverted.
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
    // Width is a fraction of the image diagonal. In a 400x300 area the diagonal is 500, so width
    // 0.1 gives radius 25; feathering 100 adds a ring of 25, feathering 0 one of 0.125.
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
        // The inner scope ends the stream before more bytes are appended to the same array.
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << isErasing() << m_width << m_feathering << m_pressure << podIndex();
    }
    // Points go in as raw memory in the host's byte order, unlike the streamed fields, and without
    // a count.
    bytes.append(reinterpret_cast<const char *>(m_points.constData()),
                 int(m_points.size() * sizeof(QPointF)));
    return bytes;
}

QString BrushStroke::toString() const
{
    QString text = QStringLiteral("[[[%1,%2,%3,%4")
                       .arg(isErasing() ? 1 : 0)
                       .arg(fraction(m_width),
                            fraction(float(m_feathering) * 0.01f),
                            fraction(float(m_pressure) * 0.01f));
    // The fifth parameter is written only when it is not 0, which is why fromJson() accepts four
    // or five.
    if (podIndex() != 0)
        text += QLatin1Char(',') + QString::number(podIndex());
    text += QStringLiteral("]],[\"");
    QStringList numbers;
    numbers.reserve(m_points.size() * 2);
    for (const QPointF &point : m_points) {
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
    const QJsonArray parameters = array.at(0).toArray().at(0).toArray();
    if (parameters.size() != 4 && parameters.size() != 5)
        return;

    // Up to here a malformed value leaves the stroke untouched. From here on it is overwritten,
    // and an empty or odd coordinate list leaves it with new parameters and no points.
    setErasing(parameters.at(0).toDouble() != 0);
    m_width = float(parameters.at(1).toDouble());
    m_feathering = percentFromFraction(parameters.at(2).toDouble());
    m_pressure = percentFromFraction(parameters.at(3).toDouble());
    if (parameters.size() == 5)
        setPodIndex(wholeNumber(parameters.at(4)));

    m_points.clear();
    const QStringList parts = array.at(1).toArray().at(0).toString().split(
        QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() % 2 != 0)
        return;
    m_points.reserve(parts.size() / 2);
    for (int i = 0; i < parts.size(); i += 2)
        m_points.append(QPointF(parts.at(i).toDouble(), parts.at(i + 1).toDouble()));
}

bool BrushStroke::operator==(const BrushStroke &other) const
{
    return m_points == other.m_points && m_width == other.m_width
        && m_feathering == other.m_feathering && m_pressure == other.m_pressure
        && isErasing() == other.isErasing() && podIndex() == other.podIndex();
}

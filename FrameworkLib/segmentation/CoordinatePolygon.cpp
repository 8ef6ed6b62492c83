/*
 * Keeps the points and settings of a mark, maps points between normalised and rectangle
 * coordinates, turns and mirrors them, and writes and reads the JSON form. The editing methods
 * here drop the cached outline, except that an append extends it instead. Copying, comparison and
 * the JSON form cover the same set of values, and reset and isDefault build on the first two, so a
 * new field has to be added to copyValues, operator==, toJson and fromJson together.
 */
#include "CoordinatePolygon.h"

#include "LogToConsole.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {
// A stored number: non-numbers and numbers beyond the double range keep the fallback.
double finiteNumber(const QJsonValue &value, double fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    return std::isfinite(number) ? number : fallback;
}

// With y pointing down, the middle of the top edge (0, -1) moves to (-1, 0), the middle of the
// left edge. Coordinates are normalised per axis, so the image's aspect ratio plays no part.
QPointF turnedLeft(const QPointF &p)
{
    return QPointF(p.y(), -p.x());
}

// The inverse of turnedLeft: the middle of the top edge (0, -1) moves to (1, 0), the middle of the
// right edge.
QPointF turnedRight(const QPointF &p)
{
    return QPointF(-p.y(), p.x());
}

QPointF mirroredX(const QPointF &p)
{
    return QPointF(-p.x(), p.y());
}

QPointF mirroredY(const QPointF &p)
{
    return QPointF(p.x(), -p.y());
}
} // namespace

CoordinatePolygon::CoordinatePolygon(QObject *parent)
    : QObject(parent)
{
}

CoordinatePolygon::CoordinatePolygon(const CoordinatePolygon &other)
    : QObject(nullptr)
{
    // The new object's cache keeps its initial invalid state, so no outline of the other mark is
    // taken over.
    copyValues(other);
}

CoordinatePolygon &CoordinatePolygon::operator=(const CoordinatePolygon &other)
{
    // Assigning a mark to itself would otherwise throw away a cache that still fits.
    if (this != &other) {
        copyValues(other);
        // A fresh cache also releases the stored pieces, whereas invalidateOutline only clears the
        // valid flag.
        m_cache = OutlineCache();
    }
    return *this;
}

CoordinatePolygon::~CoordinatePolygon() = default;

void CoordinatePolygon::copyValues(const CoordinatePolygon &other)
{
    m_coordinates = other.m_coordinates;
    m_baseWidth = other.m_baseWidth;
    m_type = other.m_type;
    m_regionType = other.m_regionType;
    m_complete = other.m_complete;
    m_include = other.m_include;
    m_subType = other.m_subType;
    m_borderPaddingWidth = other.m_borderPaddingWidth;
    m_identifier = other.m_identifier;
}

void CoordinatePolygon::reset()
{
    // The defaults come from a newly built object, so the member initialisers in the class are
    // their only source.
    copyValues(CoordinatePolygon());
    m_cache = OutlineCache();
}

bool CoordinatePolygon::isDefault() const
{
    return *this == CoordinatePolygon();
}

void CoordinatePolygon::setBaseWidth(double width)
{
    m_baseWidth = width;
    invalidateOutline();
}

void CoordinatePolygon::setType(int type)
{
    m_type = type;
    invalidateOutline();
}

void CoordinatePolygon::setSubType(int subType)
{
    m_subType = subType;
    invalidateOutline();
}

void CoordinatePolygon::setBorderPaddingWidth(double width)
{
    m_borderPaddingWidth = width;
    invalidateOutline();
}

void CoordinatePolygon::appendCoordinate(const CoordinateData &data)
{
    m_coordinates.append(data);
    // extendOutline takes no argument, so it can see the new point only once the point is in the
    // list.
    extendOutline();
}

void CoordinatePolygon::insertCoordinate(int index, const CoordinateData &data)
{
    // Inserting at the end takes the append path, so the cached outline is extended rather than
    // dropped.
    if (index == m_coordinates.size()) {
        appendCoordinate(data);
        return;
    }
    m_coordinates.insert(index, data);
    invalidateOutline();
}

void CoordinatePolygon::setCoordinate(int index, const CoordinateData &data)
{
    if (index < 0 || index >= m_coordinates.size())
        return;
    m_coordinates[index] = data;
    invalidateOutline();
}

void CoordinatePolygon::removeCoordinate(int index)
{
    if (index < 0 || index >= m_coordinates.size())
        return;
    m_coordinates.removeAt(index);
    invalidateOutline();
}

QPointF CoordinatePolygon::fromNormalized(const QRectF &rect, const QPointF &point)
{
    const double halfWidth = rect.width() / 2;
    const double halfHeight = rect.height() / 2;
    // For a rectangle with x 100 and width 200, an x of -1 maps to 100, 0.5 to 200 + 50 = 250 and
    // 1 to 300.
    return QPointF(rect.x() + halfWidth + point.x() * halfWidth, rect.y() + halfHeight + point.y() * halfHeight);
}

QPointF CoordinatePolygon::toNormalized(const QRectF &rect, const QPointF &point)
{
    const double halfWidth = rect.width() / 2;
    const double halfHeight = rect.height() / 2;
    // Undoes fromNormalized: in a rectangle with x 100 and width 200, 250 gives (250 - 100 - 100)
    // / 100 = 0.5.
    return QPointF((point.x() - rect.x() - halfWidth) / halfWidth, (point.y() - rect.y() - halfHeight) / halfHeight);
}

// Overwrites the positions in place and leaves the width factors as they are. A second call on the
// same list would map the already mapped points again.
void CoordinatePolygon::fromNormalized(QList<CoordinateData> &list, const QRectF &rect)
{
    for (CoordinateData &data : list)
        data._coordinate = fromNormalized(rect, data._coordinate);
}

QList<QPointF> CoordinatePolygon::points() const
{
    QList<QPointF> result;
    result.reserve(m_coordinates.size());
    for (const CoordinateData &data : m_coordinates)
        result.append(data._coordinate);
    return result;
}

QList<QPointF> CoordinatePolygon::points(const QRectF &rect) const
{
    QList<QPointF> result;
    result.reserve(m_coordinates.size());
    for (const CoordinateData &data : m_coordinates)
        result.append(fromNormalized(rect, data._coordinate));
    return result;
}

QPolygonF CoordinatePolygon::polygonF(const QRectF &rect) const
{
    QPolygonF result;
    // Without this return, first() below would be called on an empty polygon.
    if (m_coordinates.isEmpty())
        return result;
    result.reserve(m_coordinates.size() + 1);
    for (const CoordinateData &data : m_coordinates)
        result.append(fromNormalized(rect, data._coordinate));
    result.append(result.first());
    return result;
}

// The map must take normalised coordinates to normalised coordinates, as the result is stored
// back. Width factors and grouping stay unchanged.
void CoordinatePolygon::mapCoordinates(QPointF (*map)(const QPointF &))
{
    for (CoordinateData &data : m_coordinates)
        data._coordinate = map(data._coordinate);
    invalidateOutline();
}

void CoordinatePolygon::rotateLeft()
{
    mapCoordinates(turnedLeft);
}

void CoordinatePolygon::rotateRight()
{
    mapCoordinates(turnedRight);
}

void CoordinatePolygon::flipHorizontal()
{
    mapCoordinates(mirroredX);
}

void CoordinatePolygon::flipVertical()
{
    mapCoordinates(mirroredY);
}

bool CoordinatePolygon::operator==(const CoordinatePolygon &other) const
{
    // The point lists are compared last, after the cheap single values. Positions compare fuzzily,
    // so two equal marks need not hold identical numbers.
    return m_type == other.m_type && m_regionType == other.m_regionType && m_complete == other.m_complete
        && m_include == other.m_include && m_subType == other.m_subType
        && m_borderPaddingWidth == other.m_borderPaddingWidth && m_identifier == other.m_identifier
        && m_baseWidth == other.m_baseWidth && m_coordinates == other.m_coordinates;
}

QString CoordinatePolygon::displayName() const
{
    const QString kind = m_type != PolygonType ? tr("Marker") : tr("Polygon");
    return QStringLiteral("%1 %2").arg(kind).arg(m_identifier);
}

QString CoordinatePolygon::detailedName() const
{
    QString qualifier;
    // A difference region takes precedence over the kind of mark. After that, a polygon is named
    // by m_include and a marker by m_subType; the two are independent, so setInclude does not
    // change a marker's name.
    if (m_regionType == DifferenceRegion) {
        qualifier = tr("Difference");
    } else if (m_type == PolygonType) {
        qualifier = m_include ? tr("Include") : tr("Exclude");
    } else {
        switch (m_subType) {
        case Border:
            qualifier = tr("Border");
            break;
        case Include:
            qualifier = tr("Include");
            break;
        case Exclude:
            qualifier = tr("Exclude");
            break;
        case Lasso:
            qualifier = tr("Lasso");
            break;
        // A subtype outside the enum leaves the qualifier empty.
        default:
            break;
        }
    }
    const QString kind = m_type != PolygonType ? tr("Marker") : tr("Polygon");
    // An include marker with identifier 3 reads "Include Marker 3" when untranslated.
    return QStringLiteral("%1 %2 %3").arg(qualifier, kind).arg(m_identifier);
}

void CoordinatePolygon::toJson(QJsonObject &object) const
{
    QJsonArray coordinates;
    for (const CoordinateData &data : m_coordinates) {
        // A point is stored as x, y and width, for example [0.1, -0.2, 1]. The fourth element is
        // written only for grouped points, and fromJson reads its absence as not grouped.
        QJsonArray point{data._coordinate.x(), data._coordinate.y(), data._width};
        if (data._isGrouped)
            point.append(true);
        coordinates.append(point);
    }
    // insert replaces a value already stored under the same key; other keys in object are kept.
    object.insert(QStringLiteral("coordinates"), coordinates);
    object.insert(QStringLiteral("baseWidth"), m_baseWidth);
    object.insert(QStringLiteral("type"), m_type);
    object.insert(QStringLiteral("regionType"), m_regionType);
    object.insert(QStringLiteral("polygonComplete"), m_complete);
    object.insert(QStringLiteral("polygonInclude"), m_include);
    object.insert(QStringLiteral("markerSubType"), m_subType);
    object.insert(QStringLiteral("borderPaddingWidth"), m_borderPaddingWidth);
    object.insert(QStringLiteral("identifier"), m_identifier);
}

void CoordinatePolygon::fromJson(const QJsonObject &object, int coordinateLimit)
{
    // Must come first: the members then hold the defaults that serve as fallbacks below, even if
    // this mark was in use before.
    reset();
    // A missing key or a value that is not an array gives an empty array and so a mark without
    // points.
    const QJsonArray coordinates = object.value(QStringLiteral("coordinates")).toArray();
    // The limit ends up in 0..100000: a negative argument takes no points and a larger one is cut
    // down. Points past the limit are dropped from the end.
    const int limit = std::max(0, std::min(coordinateLimit, int(maximumCoordinates)));
    if (coordinates.size() > limit)
        LogToConsole(QStringLiteral("CoordinatePolygon::fromJson: %1 of %2 points kept").arg(limit).arg(coordinates.size()));
    const int count = std::min(coordinates.size(), limit);
    m_coordinates.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QJsonArray point = coordinates.at(i).toArray();
        // A malformed entry is not skipped but becomes a point with default values, so the indexes
        // still match the stored array. An entry of [0.5], for example, gives the centre (0, 0)
        // with width 1.
        CoordinateData data;
        if (point.size() >= 2)
            data._coordinate = QPointF(finiteNumber(point.at(0), 0.0), finiteNumber(point.at(1), 0.0));
        if (point.size() >= 3)
            data._width = finiteNumber(point.at(2), 1.0);
        if (point.size() >= 4)
            data._isGrouped = point.at(3).toBool(false);
        m_coordinates.append(data);
    }
    m_baseWidth = finiteNumber(object.value(QStringLiteral("baseWidth")), m_baseWidth);
    // toInt returns its fallback for a number with a fraction as well as for a value that is not a
    // number, so 1.5 keeps the default type.
    m_type = object.value(QStringLiteral("type")).toInt(m_type);
    m_regionType = object.value(QStringLiteral("regionType")).toInt(m_regionType);
    m_complete = object.value(QStringLiteral("polygonComplete")).toBool(m_complete);
    m_include = object.value(QStringLiteral("polygonInclude")).toBool(m_include);
    m_subType = object.value(QStringLiteral("markerSubType")).toInt(m_subType);
    m_borderPaddingWidth = finiteNumber(object.value(QStringLiteral("borderPaddingWidth")), m_borderPaddingWidth);
    m_identifier = object.value(QStringLiteral("identifier")).toInt(m_identifier);
}

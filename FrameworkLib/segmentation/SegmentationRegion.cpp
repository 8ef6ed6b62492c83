/*
 * Owns an ordered list of marks plus mask settings, and converts both to and from JSON. Marks are
 * held as raw pointers, so copying makes new marks, and removal, reset and destruction delete
 * them. Order matters: the first mark decides the bounding rectangle's special case, and
 * comparison goes position by position. Construction, copying and loading all pass through a state
 * in which the old marks are gone and a new QUuid is set, before the wanted values are filled in.
 */
#include "SegmentationRegion.h"

#include "CoordinatePolygon.h"
#include "LogToConsole.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

SegmentationRegion::SegmentationRegion(int podIndex)
    : m_uuid(QUuid::createUuid())
{
    setPodIndex(podIndex);
}

// The base is built with its defaults because copyFrom carries the erasing flag and the pod index
// over through their setters.
SegmentationRegion::SegmentationRegion(const SegmentationRegion &other)
    : Stroke()
{
    copyFrom(other);
}

SegmentationRegion &SegmentationRegion::operator=(const SegmentationRegion &other)
{
    // Copying onto itself would lose the marks, since copyFrom clears this region's list before it
    // reads the other one.
    if (this != &other)
        copyFrom(other);
    return *this;
}

SegmentationRegion::~SegmentationRegion()
{
    clearPolygons();
}

void SegmentationRegion::copyFrom(const SegmentationRegion &other)
{
    reset();
    setErasing(other.isErasing());
    setPodIndex(other.podIndex());
    // Replaces the QUuid that reset has just made, so the copy compares equal to its source.
    m_uuid = other.m_uuid;
    m_nextIdentifier = other.m_nextIdentifier;
    m_enabled = other.m_enabled;
    m_matting = other.m_matting;
    m_expand = other.m_expand;
    m_opacity = other.m_opacity;
    m_polygons.reserve(other.m_polygons.size());
    for (const CoordinatePolygon *polygon : other.m_polygons)
        m_polygons.append(new CoordinatePolygon(*polygon));
}

// The numbering can restart at 1 because the marks go too. The new QUuid makes the region unequal
// to copies taken earlier.
void SegmentationRegion::reset()
{
    setErasing(false);
    setPodIndex(0);
    m_uuid = QUuid::createUuid();
    m_nextIdentifier = 1;
    m_enabled = true;
    m_matting = 1;
    m_expand = 0.0;
    m_opacity = 100;
    clearPolygons();
}

// Compares marks by value and in order, not by pointer. Identity counts as well: two regions built
// separately with the same settings differ by their QUuid. The size check comes first so that the
// loop can index both lists.
bool SegmentationRegion::operator==(const SegmentationRegion &other) const
{
    if (isErasing() != other.isErasing() || podIndex() != other.podIndex() || m_uuid != other.m_uuid
        || m_nextIdentifier != other.m_nextIdentifier || m_enabled != other.m_enabled
        || m_matting != other.m_matting || m_expand != other.m_expand || m_opacity != other.m_opacity
        || m_polygons.size() != other.m_polygons.size())
        return false;
    for (int i = 0; i < m_polygons.size(); ++i) {
        if (*m_polygons.at(i) != *other.m_polygons.at(i))
            return false;
    }
    return true;
}

CoordinatePolygon *SegmentationRegion::addPolygon(int type)
{
    auto *polygon = new CoordinatePolygon;
    polygon->setIdentifier(m_nextIdentifier++);
    polygon->setType(type);
    polygon->setBaseWidth(type != CoordinatePolygon::PolygonType ? 2.0 : 1.0);
    m_polygons.append(polygon);
    // The region keeps ownership; the pointer is valid until the mark is removed or the list is
    // cleared.
    return polygon;
}

void SegmentationRegion::appendPolygon(CoordinatePolygon *polygon)
{
    if (!polygon)
        return;
    if (polygon->identifier() == 0)
        polygon->setIdentifier(m_nextIdentifier++);
    // From here the list alone decides the mark's lifetime, so it goes in without a parent.
    polygon->setParent(nullptr);
    m_polygons.append(polygon);
}

void SegmentationRegion::removePolygon(int index)
{
    if (index < 0 || index >= m_polygons.size())
        return;
    // Later marks move down by one, so indexes held by a caller must be taken again.
    delete m_polygons.takeAt(index);
}

void SegmentationRegion::clearPolygons()
{
    qDeleteAll(m_polygons);
    m_polygons.clear();
}

int SegmentationRegion::lassoMarkerIndex() const
{
    for (int i = 0; i < m_polygons.size(); ++i) {
        const CoordinatePolygon *polygon = m_polygons.at(i);
        if (polygon->type() == CoordinatePolygon::MarkerType && polygon->subType() == CoordinatePolygon::Lasso)
            return i;
    }
    return -1;
}

void SegmentationRegion::rotateLeft()
{
    // qAsConst keeps the loop from detaching the list, which would copy it if it were shared.
    for (CoordinatePolygon *polygon : qAsConst(m_polygons))
        polygon->rotateLeft();
}

void SegmentationRegion::rotateRight()
{
    for (CoordinatePolygon *polygon : qAsConst(m_polygons))
        polygon->rotateRight();
}

void SegmentationRegion::flipHorizontal()
{
    for (CoordinatePolygon *polygon : qAsConst(m_polygons))
        polygon->flipHorizontal();
}

void SegmentationRegion::flipVertical()
{
    for (CoordinatePolygon *polygon : qAsConst(m_polygons))
        polygon->flipVertical();
}

void SegmentationRegion::applyTransform(const QTransform &)
{
}

QRectF SegmentationRegion::boundingRect(const IntRect &area) const
{
    // The area's right and bottom edges are inclusive, hence the + 1: left 0 and right 99 give a
    // width of 100. Converting to double first avoids integer overflow.
    const QRectF whole(area.left, area.top, double(area.right) - area.left + 1, double(area.bottom) - area.top + 1);
    if (!m_polygons.isEmpty()) {
        const CoordinatePolygon *first = m_polygons.first();
        const bool excludingPolygon = first->type() == CoordinatePolygon::PolygonType && !first->isInclude();
        const bool excludeMarker = first->type() == CoordinatePolygon::MarkerType
            && first->subType() == CoordinatePolygon::Exclude;
        // When the first mark excludes, the region reaches over the whole area and the marks' own
        // boxes say nothing about its extent. Later excluding marks do not trigger this.
        if (excludingPolygon || excludeMarker)
            return whole;
    }
    // Starts from an inverted rectangle, with the near corner at bottom right and the far one at
    // top left, so that each mark's box can only widen it.
    QPointF position(area.right, area.bottom);
    QPointF far(area.left, area.top);
    for (const CoordinatePolygon *polygon : m_polygons) {
        const QRectF box = polygon->boundingRect(whole);
        position = QPointF(std::min(position.x(), box.x()), std::min(position.y(), box.y()));
        far = QPointF(std::max(far.x(), box.x() + box.width()), std::max(far.y(), box.y() + box.height()));
    }
    // Without marks the rectangle is still inverted or empty, and a 1 x 1 one at the middle is
    // returned instead: left 0 and right 99 give x = 49. The qint64 sums cannot overflow.
    if (!(far.x() - position.x() > 0) || !(far.y() - position.y() > 0)) {
        const qint64 middleX = (qint64(area.left) + area.right) / 2;
        const qint64 middleY = (qint64(area.top) + area.bottom) / 2;
        return QRectF(double(middleX), double(middleY), 1, 1);
    }
    return QRectF(position, far);
}

QString SegmentationRegion::toString() const
{
    QJsonArray polygons;
    for (const CoordinatePolygon *polygon : m_polygons) {
        QJsonObject object;
        polygon->toJson(object);
        polygons.append(object);
    }
    QJsonObject region;
    region.insert(QStringLiteral("type"), SegmentationKind);
    region.insert(QStringLiteral("podIndex"), podIndex());
    region.insert(QStringLiteral("erasing"), isErasing());
    region.insert(QStringLiteral("nextIdentifier"), m_nextIdentifier);
    region.insert(QStringLiteral("enabled"), m_enabled);
    region.insert(QStringLiteral("matting"), m_matting);
    region.insert(QStringLiteral("expand"), m_expand);
    region.insert(QStringLiteral("opacity"), m_opacity);
    region.insert(QStringLiteral("uuid"), m_uuid.toString());
    region.insert(QStringLiteral("polygons"), polygons);
    const QByteArray text = QJsonDocument(region).toJson(QJsonDocument::Compact);
    return text.isEmpty() ? QString() : QString::fromUtf8(text);
}

// An object without a type is accepted, as the default is this kind. Fields that are missing or of
// the wrong JSON type keep the values reset has set, so nothing of the former content remains.
void SegmentationRegion::fromJson(const QJsonObject &object)
{
    if (object.value(QStringLiteral("type")).toInt(SegmentationKind) != SegmentationKind)
        return;
    // The reset gives the region a fresh QUuid, kept when the stored one is missing or bad.
    reset();
    setPodIndex(object.value(QStringLiteral("podIndex")).toInt(podIndex()));
    setErasing(object.value(QStringLiteral("erasing")).toBool(isErasing()));
    m_nextIdentifier = object.value(QStringLiteral("nextIdentifier")).toInt(m_nextIdentifier);
    m_enabled = object.value(QStringLiteral("enabled")).toBool(m_enabled);
    m_matting = object.value(QStringLiteral("matting")).toInt(m_matting);
    m_opacity = object.value(QStringLiteral("opacity")).toInt(m_opacity);
    const double expand = object.value(QStringLiteral("expand")).toDouble(m_expand);
    // A stored 20 becomes 11 and -20 becomes -11; a value that is not finite leaves the default 0.
    if (std::isfinite(expand))
        m_expand = std::max(-maximumExpand, std::min(maximumExpand, expand));
    const QUuid uuid = QUuid::fromString(object.value(QStringLiteral("uuid")).toString());
    if (!uuid.isNull())
        m_uuid = uuid;

    const QJsonArray polygons = object.value(QStringLiteral("polygons")).toArray();
    if (polygons.size() > maximumPolygons)
        LogToConsole(QStringLiteral("SegmentationRegion::fromJson: %1 of %2 marks kept").arg(maximumPolygons).arg(polygons.size()));
    // Marks past the limit are dropped from the end: of 1200 stored marks the first 1000 are read.
    const int count = std::min(polygons.size(), int(maximumPolygons));
    int coordinatesLeft = maximumCoordinates;
    qint64 highestIdentifier = 0;
    for (int i = 0; i < count; ++i) {
        auto *polygon = new CoordinatePolygon;
        polygon->fromJson(polygons.at(i).toObject(), coordinatesLeft);
        // All marks draw on one allowance: after a first mark with 600000 coordinates, the second
        // is offered 400000.
        coordinatesLeft -= polygon->coordinateCount();
        highestIdentifier = std::max(highestIdentifier, qint64(polygon->identifier()));
        m_polygons.append(polygon);
    }
    // New marks must not take a number a stored mark already has.
    const qint64 next = std::min(highestIdentifier + 1, qint64(std::numeric_limits<int>::max()));
    // With a stored next number of 3 and a highest mark number of 7, the next mark gets 8. The
    // result is at least 1, so 0 stays free to mean "not numbered" in appendPolygon.
    m_nextIdentifier = int(std::max(qint64(m_nextIdentifier), next));
}

/*
 * Holds a layer's strokes as owned heap objects and reads, writes, compares and moves them.
 * Strokes enter as clones made by addStroke or as newly built brush strokes, and code that needs a
 * concrete class tests type() before its static_cast. Transform, changeOrientation and
 * createDeltaList fill a temporary list and hand it to takeStrokesOf, which frees the old strokes;
 * applyPreviewTransform and remapTransform instead edit the strokes in place through moveStrokes.
 * Once installEditServices has run, the edit's parameter services reach the text, byte, remap and
 * turn code through the functions it registers.
 */
#include "StrokeList.h"

#include "BrushStroke.h"
#include "CoordinatePolygon.h"
#include "EditParameterKeys.h"
#include "FillMaskSolid.h"
#include "MediaParams.h"
#include "MediaParamsServices.h"
#include "OrientationTransforms.h"
#include "PlanarRegion.h"
#include "RadialRegion.h"
#include "SegmentationRegion.h"
#include "TransformParameters.h"
#include "Transformer.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Pi / 180 cut to eight significant digits; region angles are kept in radians while transform
// rotations come in degrees, so 90 degrees becomes about 1.570796.
constexpr double kRadiansPerDegree = 0.017453292;

// The three kinds handled through RadialRegion. A kind added here must derive from that class,
// because callers cast on the strength of this test alone.
bool isRegion(int kind)
{
    return kind == Stroke::RadialKind || kind == Stroke::PlanarKind || kind == Stroke::HalfPlanarKind;
}

// A range test, so it relies on the kinds being numbered without gaps from RadialKind to
// SegmentationKind. A kind numbered after SegmentationKind would be skipped by invert, toByteArray
// and boundingRect until this changes.
bool isKnownKind(int kind)
{
    return kind >= Stroke::RadialKind && kind <= Stroke::SegmentationKind;
}

// Equal by what the kind compares; strokes of other kinds count as equal.
bool sameStroke(const Stroke &a, const Stroke &b)
{
    // Must come first: the casts below look only at a's type and are valid for b only when both
    // types match.
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Stroke::RadialKind:
    case Stroke::PlanarKind:
    case Stroke::HalfPlanarKind:
        return static_cast<const RadialRegion &>(a) == static_cast<const RadialRegion &>(b);
    case Stroke::BrushKind:
        return static_cast<const BrushStroke &>(a) == static_cast<const BrushStroke &>(b);
    case Stroke::FillKind:
        return static_cast<const FillMaskSolid &>(a).density() == static_cast<const FillMaskSolid &>(b).density();
    case Stroke::SegmentationKind:
        return static_cast<const SegmentationRegion &>(a) == static_cast<const SegmentationRegion &>(b);
    default:
        return true;
    }
}

// A brush stroke with the values of another and other points.
BrushStroke *brushLike(const BrushStroke &brush, const QPolygonF &points, double width)
{
    // The caller owns the result. A value added to BrushStroke has to be copied here as well, or
    // transforms, turns and deltas would drop it.
    auto *stroke = new BrushStroke(points);
    stroke->setErasing(brush.isErasing());
    stroke->setFeathering(brush.feathering());
    stroke->setPressure(brush.pressure());
    stroke->setPodIndex(brush.podIndex());
    stroke->setWidth(width);
    return stroke;
}

// Builds one region's JSON element with its trailing comma. With opacity 0.5 and number 2, an
// element ending in "] ends in 0.5 2"] afterwards.
QString regionElement(const RadialRegion &region)
{
    QString element = QStringLiteral("[%1],").arg(region.toString());
    // The opacity and the number go inside the quotes, in that order.
    const QString marker = QStringLiteral("\"]");
    int at = element.indexOf(marker);
    // Six significant digits hide the noise of widening a float to double: 0.1f is written as 0.1.
    if (at >= 0)
        element.insert(at, QLatin1Char(' ') + QString::number(double(region.opacity), 'g', 6));
    // Searched again because the first insertion pushed the closing quote to the right; the old
    // position would put the number before the opacity.
    at = element.indexOf(marker);
    if (at >= 0)
        element.insert(at, QLatin1Char(' ') + QString::number(region.regionNumber));
    return element;
}

// Taking QSizeF makes integer sizes convert first, so the squares are floating point. A side of
// 50000 squares to 2.5e9, which would overflow a 32-bit int.
double diagonalOf(const QSizeF &size)
{
    return std::sqrt(size.width() * size.width() + size.height() * size.height());
}

// Guards the divisions by a diagonal, a width or a height in the frame changes; both sides must be
// positive.
bool usable(const QSize &size)
{
    return size.width() > 0 && size.height() > 0;
}

// Converts between normalized points and pixels. In a frame 4000 wide, x 0.5 times 4000 gives
// 2000, and the factor 1 / 4000 leads back to 0.5.
QPolygonF scaled(const QPolygonF &points, double sx, double sy)
{
    QPolygonF out;
    out.reserve(points.size());
    for (const QPointF &p : points)
        out.append(QPointF(p.x() * sx, p.y() * sy));
    return out;
}

// Moves every stroke from pixels of a frame of size `from` through map into
// pixels of a frame of size `to`; regions also scale and turn.
template <typename Map>
void moveStrokes(QList<Stroke *> &strokes, const QSize &from, const QSize &to, double scale, double angleDegrees,
                 const Map &map)
{
    // Both frames must have positive sides, which the callers check. Strokes are changed in place,
    // and a fill is left alone because it has no position.
    const IntRect fromArea(0, 0, from.width(), from.height());
    const IntRect toArea(0, 0, to.width(), to.height());
    for (Stroke *stroke : strokes) {
        const int kind = stroke->type();
        if (isRegion(kind)) {
            auto *region = static_cast<RadialRegion *>(stroke);
            // The map works on whole polygons, so the single centre travels as a polygon of one
            // point.
            QPolygonF centre;
            centre.append(region->centerInImage(fromArea));
            map(centre);
            region->setCenterFromImagePoint(centre.first(), toArea);
            region->scaleSize(scale);
            // The angle is turned against the given rotation and stays in radians: with 90
            // degrees, an angle of 2.0 becomes about 0.43.
            region->setAngle(float(region->angle - angleDegrees * kRadiansPerDegree));
        } else if (kind == Stroke::BrushKind) {
            auto *brush = static_cast<BrushStroke *>(stroke);
            brush->setWidth(brush->width() * scale);
            // Brush points are stored as fractions of the frame but the map expects pixels, so
            // they are scaled up by the old frame, mapped, and scaled down by the new one.
            QPolygonF points = scaled(brush->points(), from.width(), from.height());
            map(points);
            brush->setPoints(scaled(points, 1.0 / to.width(), 1.0 / to.height()));
        } else if (kind == Stroke::SegmentationKind) {
            const QRectF fromRect(0, 0, from.width(), from.height());
            const QRectF toRect(0, 0, to.width(), to.height());
            for (CoordinatePolygon *polygon : static_cast<SegmentationRegion *>(stroke)->polygons()) {
                // The width factor is held between 0.1 and 10 whatever the scale: a width of 4 at
                // scale 3 would be 12 and is stored as 10.
                polygon->setBaseWidth(std::clamp(polygon->baseWidth() * scale, 0.1, 10.0));
                const QList<QPointF> listed = polygon->points(fromRect);
                // The map takes a QPolygonF, so the listed points are copied into one before they
                // are moved.
                QPolygonF points(QVector<QPointF>(listed.begin(), listed.end()));
                map(points);
                // Stops at the shorter of the two counts, so neither the mapped points nor the
                // coordinates are indexed past their end.
                for (int i = 0; i < points.size() && i < polygon->coordinateCount(); ++i) {
                    // Reads the whole record, changes only its position and writes it back, which
                    // keeps the record's other values.
                    CoordinateData data = polygon->coordinateAt(i);
                    data._coordinate = CoordinatePolygon::toNormalized(toRect, points.at(i));
                    polygon->setCoordinate(i, data);
                }
            }
        }
    }
}

} // namespace

StrokeList::StrokeList(bool inverted)
    : m_inverted(inverted)
{
}

// Each stroke is cloned, because both lists will delete their own pointers. A stroke that cannot
// be cloned is left out of the copy.
StrokeList::StrokeList(const StrokeList &other)
    : m_inverted(other.m_inverted)
    , m_constraints(other.m_constraints)
{
    for (const Stroke *stroke : other.m_strokes)
        addStroke(*stroke);
}

StrokeList &StrokeList::operator=(const StrokeList &other)
{
    if (this == &other)
        return *this;
    // The clones are made before anything of this list is deleted. After the swap the temporary
    // holds no strokes, so its destructor frees nothing that is still in use.
    StrokeList copy(other);
    takeStrokesOf(copy);
    m_inverted = other.m_inverted;
    m_constraints = other.m_constraints;
    return *this;
}

StrokeList::~StrokeList()
{
    deleteStrokes();
}

void StrokeList::deleteStrokes()
{
    qDeleteAll(m_strokes);
    m_strokes.clear();
}

// Frees this list's strokes, then swaps in the other's, which ends up empty. Flag and constraints
// stay as they are, so a caller that wants them must copy them. Passing the list itself would
// empty it.
void StrokeList::takeStrokesOf(StrokeList &other)
{
    deleteStrokes();
    m_strokes.swap(other.m_strokes);
}

void StrokeList::addStroke(const Stroke &stroke)
{
    if (Stroke *copy = cloneStroke(stroke))
        m_strokes.append(copy);
}

void StrokeList::replaceStroke(int index, const Stroke &stroke)
{
    if (index < 0 || index >= m_strokes.size())
        return;
    // Cloned before the old stroke is deleted, so the argument may be the very stroke being
    // replaced; if cloning fails, the old one stays.
    Stroke *copy = cloneStroke(stroke);
    if (!copy)
        return;
    delete m_strokes.at(index);
    m_strokes[index] = copy;
}

void StrokeList::removeStroke(int index)
{
    if (index < 0 || index >= m_strokes.size())
        return;
    // takeAt removes the pointer from the list and delete frees the stroke; removing the entry
    // alone would leak it.
    delete m_strokes.takeAt(index);
}

int StrokeList::indexOfFirst(int kind, int podIndex) const
{
    for (int i = 0; i < m_strokes.size(); ++i) {
        if (m_strokes.at(i)->type() == kind && (podIndex == -1 || m_strokes.at(i)->podIndex() == podIndex))
            return i;
    }
    return -1;
}

int StrokeList::indexOfLast(int kind, int podIndex) const
{
    for (int i = m_strokes.size() - 1; i >= 0; --i) {
        if (m_strokes.at(i)->type() == kind && (podIndex == -1 || m_strokes.at(i)->podIndex() == podIndex))
            return i;
    }
    return -1;
}

void StrokeList::removeStrokes(int kind, int podIndex)
{
    // Runs from the end, since a removal shifts only later entries, which have been visited
    // already. Going forward, the stroke after each removed one would be skipped.
    for (int i = m_strokes.size() - 1; i >= 0; --i) {
        if (m_strokes.at(i)->type() == kind && (podIndex == -1 || m_strokes.at(i)->podIndex() == podIndex))
            removeStroke(i);
    }
}

void StrokeList::removeStrokesWithPod(int podIndex)
{
    for (int i = m_strokes.size() - 1; i >= 0; --i) {
        if (m_strokes.at(i)->podIndex() == podIndex)
            removeStroke(i);
    }
}

bool StrokeList::hasNoStrokeWithPod(int podIndex) const
{
    // An empty list gives true.
    return std::none_of(m_strokes.begin(), m_strokes.end(),
                        [podIndex](const Stroke *s) { return s->podIndex() == podIndex; });
}

void StrokeList::removePod(int podIndex)
{
    removeStrokesWithPod(podIndex);
    // With no constraints listed and the next id still 1, pod 1 was never handed out, so only its
    // strokes go and the constraint set is not touched.
    if (m_constraints.constraints().isEmpty() && podIndex == 1 && m_constraints.nextId() == 1)
        return;
    m_constraints.removeConstraint(podIndex);
}

void StrokeList::appendPointToStroke(const QPointF &point, int index)
{
    // The kind is tested along with the index because the cast below is valid only for a brush
    // stroke.
    if (index < 0 || index >= m_strokes.size() || m_strokes.at(index)->type() != Stroke::BrushKind)
        return;
    static_cast<BrushStroke *>(m_strokes.at(index))->addPoint(point);
}

void StrokeList::translateBrushStrokes(const QPointF &offset, int podIndex)
{
    // qAsConst stops the loop from detaching the shared QList data; the strokes behind the
    // pointers can still be changed.
    for (Stroke *stroke : qAsConst(m_strokes)) {
        if (stroke->type() == Stroke::BrushKind && (podIndex == -1 || stroke->podIndex() == podIndex))
            stroke->translate(offset);
    }
}

void StrokeList::invert()
{
    m_inverted = !m_inverted;
    for (Stroke *stroke : qAsConst(m_strokes)) {
        if (isKnownKind(stroke->type()))
            stroke->setErasing(!stroke->isErasing());
    }
}

void StrokeList::clear()
{
    deleteStrokes();
    // Inverted without strokes is the state that toString writes as an empty text and that
    // fromString restores from one.
    m_inverted = true;
    m_constraints.reset();
}

QString StrokeList::toString() const
{
    // Only the inverted empty list becomes an empty text. An empty list that is not inverted and
    // has no constraints is written as [0,[]], so its flag survives.
    if (m_strokes.isEmpty() && m_inverted)
        return QString();
    QString text = m_constraints.isEmpty()
        ? QStringLiteral("[%1,[").arg(m_inverted ? 1 : 0)
        : QStringLiteral("[%1,%2,[").arg(m_inverted ? 1 : 0).arg(m_constraints.toString());
    for (const Stroke *stroke : m_strokes) {
        const int kind = stroke->type();
        if (isRegion(kind)) {
            text += regionElement(*static_cast<const RadialRegion *>(stroke));
        } else if (kind == Stroke::BrushKind) {
            if (!static_cast<const BrushStroke *>(stroke)->points().isEmpty())
                text += stroke->toString() + QLatin1Char(',');
        } else if (kind == Stroke::FillKind) {
            text += stroke->toString();
        } else if (kind == Stroke::SegmentationKind) {
            text += stroke->toString() + QLatin1Char(',');
        }
    }
    // Elements bring their own comma, so the last one has to go: a trailing comma is invalid JSON
    // and the parser would reject the whole text.
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return text + QStringLiteral("]]");
}

void StrokeList::fromString(const QString &text)
{
    // The legacy form begins with a digit, so the first character is enough to tell the two apart.
    if (text.startsWith(QLatin1Char('['))) {
        fromJsonString(text);
        return;
    }
    clear();
    if (text.isEmpty())
        return;
    // "flag^stroke^stroke...": the flag is kept even when no stroke follows.
    m_inverted = text.at(0).digitValue() == 1;
    // Skips the flag and the separator after it: "1^a^b" leaves "a^b", which makes two strokes. A
    // text of one or two characters leaves nothing.
    const QString rest = text.mid(2);
    if (rest.isEmpty())
        return;
    // Empty parts are kept, so "a^^b" yields three strokes and the middle one is built from an
    // empty text.
    const QStringList parts = rest.split(QLatin1Char('^'), Qt::KeepEmptyParts);
    for (const QString &part : parts) {
        if (m_strokes.size() >= maximumStrokes)
            break;
        m_strokes.append(new BrushStroke(part));
    }
}

void StrokeList::fromJsonString(const QString &text)
{
    // Clearing first means that a text that does not parse, or has the wrong shape, leaves the
    // cleared list rather than the previous strokes.
    clear();
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray())
        return;
    const QJsonArray array = document.array();
    if (array.size() != 2 && array.size() != 3)
        return;
    // A flag that is not a number reads as 0 and so gives a list that is not inverted.
    m_inverted = array.at(0).toDouble() == 1.0;
    QJsonValue strokes = array.at(1);
    // In the three-element form the constraints sit between flag and strokes. If the middle value
    // is no array, strokes still refers to it and the next test ends the read with just the flag
    // set.
    if (array.size() == 3 && array.at(1).isArray()) {
        m_constraints.fromJsonArray(array.at(1).toArray());
        strokes = array.at(2);
    }
    if (!strokes.isArray())
        return;
    for (const QJsonValue &value : strokes.toArray()) {
        // Counts strokes actually added, so skipped elements do not use up the limit.
        if (m_strokes.size() >= maximumStrokes)
            break;
        if (value.isArray()) {
            const QJsonArray element = value.toArray();
            // The shape of an element selects its class: one string is a region, one nested array
            // a fill, an array of another length a brush stroke, and an object of type 6 a
            // segmentation region.
            if (element.size() == 1) {
                const QJsonValue single = element.at(0);
                if (single.isString()) {
                    const int kind = SingleRegion::kindOfJsonValue(single);
                    if (kind == Stroke::RadialKind) {
                        RadialRegion region;
                        region.fromJsonValue(single);
                        addStroke(region);
                    } else if (kind == Stroke::PlanarKind || kind == Stroke::HalfPlanarKind) {
                        PlanarRegion region;
                        region.fromJsonValue(single);
                        addStroke(region);
                    }
                } else if (single.isArray()) {
                    FillMaskSolid fill;
                    fill.fromJson(single);
                    addStroke(fill);
                }
            } else {
                BrushStroke brush;
                brush.fromJson(value);
                addStroke(brush);
            }
        } else if (value.isObject() && value.toObject().value(QStringLiteral("type")).toInt() == 6) {
            SegmentationRegion region;
            region.fromJson(value.toObject());
            addStroke(region);
        }
    }
}

QByteArray StrokeList::toByteArray() const
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << m_inverted << m_constraints.toString();
    }
    for (const Stroke *stroke : m_strokes) {
        const int kind = stroke->type();
        if (!isKnownKind(kind))
            continue;
        bytes.append(stroke->toLocal8Bit());
        if (isRegion(kind)) {
            const auto *region = static_cast<const RadialRegion *>(stroke);
            // Opacity and number follow the region's own bytes, so a change to either one changes
            // the result.
            bytes.append(QStringLiteral(" %1").arg(QString::number(double(region->opacity), 'g', 6)).toLocal8Bit());
            bytes.append(QStringLiteral(" %1").arg(region->regionNumber).toLocal8Bit());
        }
    }
    return bytes;
}

bool StrokeList::operator==(const StrokeList &other) const
{
    if (m_inverted != other.m_inverted || m_strokes.size() != other.m_strokes.size()
        || m_constraints != other.m_constraints)
        return false;
    // Compared in order: the same strokes in another painting order make a different mask.
    for (int i = 0; i < m_strokes.size(); ++i) {
        if (!sameStroke(*m_strokes.at(i), *other.m_strokes.at(i)))
            return false;
    }
    return true;
}

bool StrokeList::startsWith(const StrokeList &prefix) const
{
    const int mine = m_strokes.size();
    const int theirs = prefix.m_strokes.size();
    if (mine < theirs || m_constraints != prefix.m_constraints)
        return false;
    // With equal counts the last pair is held back, since its brush stroke may have grown: 3
    // against 3 compares two here. With 5 against 3 all three prefix strokes must match.
    const int n = mine != theirs ? theirs : mine - 1;
    for (int i = 0; i < n; ++i) {
        if (!sameStroke(*m_strokes.at(i), *prefix.m_strokes.at(i)))
            return false;
    }
    if (theirs < mine)
        return true;
    // Two empty lists end here with false; the check also keeps last() from being called on an
    // empty list.
    if (mine == 0)
        return false;
    const Stroke &last = *m_strokes.last();
    const Stroke &prefixLast = *prefix.m_strokes.last();
    if (last.type() == Stroke::BrushKind && prefixLast.type() == Stroke::BrushKind) {
        const QPolygonF &grown = static_cast<const BrushStroke &>(last).points();
        const QPolygonF &start = static_cast<const BrushStroke &>(prefixLast).points();
        return start.size() <= grown.size() && BrushStroke::samePoints(start, grown, start.size());
    }
    return sameStroke(last, prefixLast);
}

bool StrokeList::createDeltaList(const StrokeList &older, const StrokeList &newer)
{
    if (older.m_inverted != newer.m_inverted || !newer.startsWith(older)
        || older.m_constraints != newer.m_constraints)
        return false;
    // Built apart from this list, so older or newer may be this list itself: the parts needed are
    // copied before takeStrokesOf frees anything.
    StrokeList delta;
    bool ok = false;
    const int a = older.m_strokes.size();
    const int b = newer.m_strokes.size();
    if (a == b && a > 0) {
        const Stroke &oldLast = *older.m_strokes.last();
        const Stroke &newLast = *newer.m_strokes.last();
        if (oldLast.type() == Stroke::BrushKind && newLast.type() == Stroke::BrushKind) {
            const auto &grown = static_cast<const BrushStroke &>(newLast);
            const int k = static_cast<const BrushStroke &>(oldLast).points().size();
            if (k < grown.points().size()) {
                // Only the tail is kept: if the last stroke grew from 40 to 55 points, the delta
                // holds points 40 to 54 with the newer stroke's width and flags.
                delta.m_strokes.append(brushLike(grown, grown.points().mid(k), grown.width()));
                ok = true;
            }
        }
    } else if (a < b) {
        for (int i = a; i < b; ++i)
            delta.addStroke(*newer.m_strokes.at(i));
        ok = true;
    }
    // Runs even when nothing was added, which leaves this list without strokes and the result
    // false.
    takeStrokesOf(delta);
    return ok;
}

QRectF StrokeList::boundingRect(const IntRect &area) const
{
    QRectF bounds(0, 0, 0, 0);
    for (const Stroke *stroke : m_strokes) {
        const int kind = stroke->type();
        QRectF r;
        if (kind == Stroke::FillKind)
            r = QRectF(area.left, area.top, area.Width(), area.Height());
        else if (isKnownKind(kind))
            r = stroke->boundingRect(area);
        // Empty rectangles are skipped. The starting rectangle is null, and united returns the
        // other one in that case, so the origin is not drawn into the bounds.
        if (r.width() > 0 && r.height() > 0)
            bounds = bounds.united(r);
    }
    return bounds;
}

void StrokeList::transform(const QTransform &pointTransform, const QTransform &regionTransform, double widthFactor,
                           double regionFactor)
{
    // Regions are changed in place and then cloned into the new list, while brush strokes are
    // rebuilt from mapped points. The originals are freed at the end, so pointers taken from
    // strokes() earlier become invalid.
    StrokeList moved;
    for (Stroke *stroke : qAsConst(m_strokes)) {
        const int kind = stroke->type();
        if (isRegion(kind)) {
            static_cast<RadialRegion *>(stroke)->transform(regionTransform, regionFactor);
            moved.addStroke(*stroke);
        } else if (kind == Stroke::BrushKind) {
            const auto &brush = static_cast<const BrushStroke &>(*stroke);
            moved.m_strokes.append(brushLike(brush, pointTransform.map(brush.points()), brush.width() * widthFactor));
        } else if (kind == Stroke::FillKind) {
            moved.addStroke(*stroke);
        } else if (kind == Stroke::SegmentationKind) {
            static_cast<SegmentationRegion *>(stroke)->applyTransform(regionTransform);
            moved.addStroke(*stroke);
        }
    }
    takeStrokesOf(moved);
}

void StrokeList::changeOrientation(bool turnA, bool turnB, bool mirrorA, bool mirrorB)
{
    StrokeList turned;
    for (Stroke *stroke : qAsConst(m_strokes)) {
        const int kind = stroke->type();
        if (isRegion(kind)) {
            static_cast<RadialRegion *>(stroke)->rotateFlip(turnA, turnB, mirrorA, mirrorB);
            turned.addStroke(*stroke);
        } else if (kind == Stroke::FillKind) {
            turned.addStroke(*stroke);
        } else if (kind == Stroke::SegmentationKind) {
            auto *region = static_cast<SegmentationRegion *>(stroke);
            if (turnA)
                region->rotateRight();
            else if (turnB)
                region->rotateLeft();
            if (mirrorA)
                region->flipHorizontal();
            else if (mirrorB)
                region->flipVertical();
            turned.addStroke(*stroke);
        } else if (kind == Stroke::BrushKind) {
            const auto &brush = static_cast<const BrushStroke &>(*stroke);
            QPolygonF points;
            points.reserve(brush.points().size());
            for (QPointF p : brush.points()) {
                // Points are fractions of the frame, so a turn needs no size. Turn B takes (0.2,
                // 0.3) to (0.3, 0.8), and turn A takes it to (0.7, 0.2).
                if (turnB)
                    p = QPointF(p.y(), 1.0 - p.x());
                else if (turnA)
                    p = QPointF(1.0 - p.y(), p.x());
                // Mirrors act on the turned point, as they do for segmentation regions above;
                // swapping the two steps would give another result for a quarter turn.
                if (mirrorA)
                    p = QPointF(1.0 - p.x(), p.y());
                else if (mirrorB)
                    p = QPointF(p.x(), 1.0 - p.y());
                points.append(p);
            }
            turned.m_strokes.append(brushLike(brush, points, brush.width()));
        }
    }
    takeStrokesOf(turned);
}

void StrokeList::applyPreviewTransform(const TransformParameters &parameters, int orientation,
                                       const QSize &imageSize)
{
    if (!parameters.isPreviewOnly() || !usable(imageSize))
        return;
    // The argument is const, so a copy has its preview flag cleared, and the output size, rotation
    // and point mapping below all come from that copy.
    TransformParameters applied;
    applied.copyFrom(parameters);
    applied.setPreviewOnly(false);
    const QSize output = applied.outputSize(orientation, imageSize, imageSize);
    if (!usable(output))
        return;
    // An output of 1500 x 2000 from an image of 3000 x 4000 has diagonals 2500 and 5000, so widths
    // and region sizes are halved.
    const double scale = diagonalOf(output) / diagonalOf(imageSize);
    Transformer transformer;
    moveStrokes(m_strokes, output, imageSize, scale, applied.rotation(orientation), [&](QPolygonF &points) {
        transformer.mapPoints(applied, orientation, imageSize, points);
    });
}

void StrokeList::remapTransform(const TransformParameters &from, const TransformParameters &to, int orientation,
                                const QSize &imageSize)
{
    if (!usable(imageSize))
        return;
    const QSize fromSize = from.outputSize(orientation, imageSize, imageSize);
    const QSize toSize = to.outputSize(orientation, imageSize, imageSize);
    if (!usable(fromSize) || !usable(toSize))
        return;
    const double scale = diagonalOf(fromSize) / diagonalOf(toSize);
    Transformer transformer;
    // Points go from the old output frame to the image and from there into the new output frame.
    // The regions turn by the difference of the rotations, so equal rotations leave their angles
    // alone.
    moveStrokes(m_strokes, fromSize, toSize, scale, from.rotation(orientation) - to.rotation(orientation),
                [&](QPolygonF &points) {
                    transformer.mapPoints(from, orientation, imageSize, points);
                    transformer.mapPointsBack(to, orientation, imageSize, points);
                });
}

StrokeList StrokeList::fromVariant(const QVariant &value)
{
    // The exact type is tested first, so a stored list is not sent through its text form.
    if (value.userType() == qMetaTypeId<StrokeList>())
        return value.value<StrokeList>();
    StrokeList list;
    if (value.userType() == QMetaType::QString)
        list.fromString(value.toString());
    return list;
}

void StrokeList::registerMetaType()
{
    qRegisterMetaType<StrokeList>("StrokeList");
    QMetaType::registerEqualsComparator<StrokeList>();
}

void StrokeList::installEditServices()
{
    registerMetaType();
    QMetaType::registerConverter<StrokeList, QString>([](const StrokeList &list) { return list.toString(); });
    QMetaType::registerConverter<QString, StrokeList>([](const QString &text) {
        StrokeList list;
        list.fromString(text);
        return list;
    });

    MediaParamsServices::ValueCodec codec;
    codec.type = qMetaTypeId<StrokeList>();
    codec.defaultValue = QVariant::fromValue(StrokeList(true));
    codec.toJson = [](const QVariant &value, bool) { return QJsonValue(fromVariant(value).toString()); };
    codec.fromJson = [](const QJsonValue &json, QVariant *value) {
        // Anything but a string is refused before the target is written, so the caller's value
        // stays as it was.
        if (!json.isString())
            return false;
        StrokeList list;
        list.fromString(json.toString());
        *value = QVariant::fromValue(list);
        return true;
    };
    codec.toBytes = [](const QVariant &value) { return fromVariant(value).toByteArray(); };
    MediaParamsServices::setStrokeListCodec(codec);

    MediaParamsServices::setMaskRemap([](QVariant &mask, const QString &sourceTransform,
                                         const QString &targetTransform, int orientation, const QSize &size) {
        TransformParameters from;
        TransformParameters to;
        // Both transforms must parse, or the mask is left in its old frame; remapping with just
        // one of them would misplace it.
        if (!from.fromJsonString(sourceTransform) || !to.fromJsonString(targetTransform))
            return;
        StrokeList list = fromVariant(mask);
        list.remapTransform(from, to, orientation, size);
        mask = QVariant::fromValue(list);
    });

    OrientationTransforms::instance().strokes = [](MediaParams &edit, bool right, bool left, bool horizontal,
                                                   bool vertical) {
        const int layer = edit.currentLayerIndex();
        // A layer without the key is left alone; otherwise turning the picture would give it a
        // mask it never had.
        if (!edit.layers().at(layer).values.contains(EditKey::BrushStrokes))
            return;
        StrokeList list = fromVariant(edit.value(EditKey::BrushStrokes));
        list.changeOrientation(right, left, horizontal, vertical);
        edit.setValue(EditKey::BrushStrokes, QVariant::fromValue(list));
    };
}

/*
 * Keeps an ellipse with a soft edge: its centre, radii and angle, and a feather that puts the
 * inner edge at (1 - feather) and the outer at (1 + feather) times the radii. Centre and radii are
 * fractions of the image's diagonal, with the centre counted from the image's middle, so the
 * stored numbers do not depend on the pixel size. Methods that take pixels convert through
 * centerInImage, toLocal and frame. A drag runs from beginDrag, which stores the handle code,
 * through drag, which computes from the state at the press, to endDrag. Text is read through
 * readItems and parseFields, which end in repaired values.
 */
#include "RadialRegion.h"

#include <QJsonValue>
#include <QLineF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {
constexpr float kPi = 3.141592654f;
constexpr float kHalfPi = 1.570796327f;
// QLineF measures degrees counter-clockwise, while region angles are radians that grow clockwise
// on screen, hence the minus sign.
constexpr double kDegreesToRegion = -3.141592654 / 180.0;
// Positions and radii beyond this many diagonals mean nothing on any image.
constexpr float kFarthest = 1000.0f;
// Radii stay above zero because hitTest divides by them.
constexpr float kSmallestLength = 0.001f;

QString numberText(double value)
{
    // A plain %1 writes a decimal point in any locale, which toFloat expects when the text is read
    // back.
    return QStringLiteral("%1").arg(value, 0, 'g', -1);
}

// A number of the text form; what is not finite reads as NaN, which validate repairs.
float readNumber(const QString &item)
{
    // Text that is no number reads as 0, not NaN, so a radius of that kind ends up at the smallest
    // length instead of its default.
    const float value = item.toFloat();
    return std::isfinite(value) ? value : std::nanf("");
}

float lengthOf(const QPointF &v)
{
    const float x = float(v.x());
    const float y = float(v.y());
    return std::sqrt(x * x + y * y);
}

// A length read or edited: NaN takes the fallback, the rest keeps within range.
float repairedLength(float value, float fallback)
{
    // Must come before the clamp: comparisons with NaN are false, so min would turn it into
    // kFarthest. Infinity becomes 1000, and zero or a negative value becomes 0.001.
    if (std::isnan(value))
        return fallback;
    return std::max(kSmallestLength, std::min(kFarthest, value));
}

bool allFinite(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}
} // namespace

RadialRegion::RadialRegion()
{
    reset();
}

RadialRegion::~RadialRegion() = default;

float RadialRegion::diagonal(const IntRect &image)
{
    const float w = float(image.left) - float(image.right);
    const float h = float(image.top) - float(image.bottom);
    return std::sqrt(w * w + h * h);
}

double RadialRegion::diagonalDouble(const IntRect &image)
{
    const double w = double(image.left) - image.right;
    const double h = double(image.top) - image.bottom;
    return std::sqrt(w * w + h * h);
}

QPointF RadialRegion::halfSize(const IntRect &image)
{
    return QPointF((double(image.right) - image.left) * 0.5, (double(image.bottom) - image.top) * 0.5);
}

float RadialRegion::pickTolerance(float scale)
{
    // The tolerance is 20 divided by the scale: 40 at scale 0.5 and 10 at scale 2. A scale near
    // zero or below falls back to 20 instead of dividing by it.
    return scale < 1e-7f ? 20.0f : 20.0f / scale;
}

// The inverse of frame: it shifts the centre to the origin, then turns back by the angle, so that
// x runs along radiusX and y along radiusY. The result is still in pixels.
QPointF RadialRegion::toLocal(const QPointF &p, const IntRect &image) const
{
    return QTransform().rotateRadians(-angle).map(p - centerInImage(image));
}

// Offset from the region's centre in diagonals, without undoing the region's angle; drag takes
// distances and directions from it.
QPointF RadialRegion::normalized(const QPointF &p, const IntRect &image) const
{
    return (p - halfSize(image)) / diagonalDouble(image) - m_center;
}

QTransform RadialRegion::frame(const IntRect &image) const
{
    const QPointF c = centerInImage(image);
    QTransform t;
    t.translate(c.x(), c.y());
    // QTransform applies the latest call first, so points turn about the region's centre and are
    // then moved. The other order would swing the centre around the image's origin.
    t.rotateRadians(angle);
    return t;
}

double RadialRegion::regionAngleOf(const QPointF &v)
{
    // The result lies between -2 pi and 0. Straight down is 270 degrees to QLineF and gives about
    // -4.712, the same direction as +pi/2.
    return QLineF(QPointF(0, 0), v).angle() * kDegreesToRegion;
}

float RadialRegion::roundedAngle(float a)
{
    const float step = 0.785398185f;
    // Rounds to the nearest eighth of a turn and adds 0.0001: 1.0 / 0.7854 is 1.27, which rounds
    // to 1 and gives about 0.7855.
    return std::floor(a / step + 0.5f) * step + 0.0001f;
}

// Movement since the press in diagonals. When constrained, it snaps to the horizontal, the
// vertical or a 45 degree diagonal, with 22.5 degrees either side of each direction.
QPointF RadialRegion::moveOf(const QPointF &pos, const QPointF &pressPos, double diagonal, bool constrained)
{
    QPointF d = (pos - pressPos) / diagonal;
    if (!constrained)
        return d;
    const double a = QLineF(QPointF(0, 0), d).angle();
    if (a <= 22.5 || a >= 337.5 || (a >= 157.5 && a <= 202.5))
        return QPointF(d.x(), 0);
    if ((a >= 67.5 && a <= 112.5) || (a >= 247.5 && a <= 292.5))
        return QPointF(0, d.y());
    if ((a >= 22.5 && a <= 67.5) || (a >= 202.5 && a <= 247.5)) {
        // Up-right and down-left have x and y of opposite sign, so the shorter length is used and
        // each sign is restored: (0.3, -0.2) becomes (0.2, -0.2).
        const double m = std::min(std::abs(d.x()), std::abs(d.y()));
        return QPointF(d.x() >= 0 ? m : -m, d.y() >= 0 ? m : -m);
    }
    // In the two remaining sectors x and y share a sign, so a single value serves for both.
    const double m = std::min(d.x(), d.y());
    return QPointF(m, m);
}

QPointF RadialRegion::centerInImage(const IntRect &image) const
{
    const float d = diagonal(image);
    // For a 300 x 400 image the diagonal is 500, so a stored centre of (0.1, 0) lies at 50 + 150 =
    // 200 across and 200 down.
    return QPointF(d * m_center.x(), d * m_center.y()) + halfSize(image);
}

void RadialRegion::setCenterFromImagePoint(const QPointF &p, const IntRect &image)
{
    // Uses the same float diagonal as centerInImage, which makes the two inverse to each other
    // apart from rounding.
    m_center = (p - halfSize(image)) / diagonal(image);
}

std::unique_ptr<SingleRegion> RadialRegion::clone() const
{
    return std::make_unique<RadialRegion>(*this);
}

void RadialRegion::reset()
{
    SingleRegion::reset();
    m_center = QPointF(0, 0);
    radiusX = 0.2f;
    radiusY = 0.2f;
    angle = 0.0f;
    feather = 0.4f;
}

// Repairs values that later arithmetic could not handle. Angle, feather and opacity are merely
// made finite, not brought into a range, so a feather above 1 can remain and the drawing code
// allows for it.
void RadialRegion::validate()
{
    SingleRegion::validate();
    if (!std::isfinite(m_center.x()) || !std::isfinite(m_center.y()))
        m_center = QPointF(0, 0);
    m_center = QPointF(std::max(-double(kFarthest), std::min(double(kFarthest), m_center.x())),
        std::max(-double(kFarthest), std::min(double(kFarthest), m_center.y())));
    radiusX = repairedLength(radiusX, 0.2f);
    radiusY = repairedLength(radiusY, 0.2f);
    if (!std::isfinite(angle))
        angle = 0.0f;
    if (!std::isfinite(feather))
        feather = 0.4f;
    if (!std::isfinite(opacity))
        opacity = 1.0f;
}

// The order is the one readItems expects: kind, erasing flag, six numbers, then the pod index with
// a leading p when it is not 0. Opacity and region number are not written, although readItems
// accepts them.
QStringList RadialRegion::textItems(int kind) const
{
    QStringList items{QString::number(kind), QString::number(isErasing() ? 1 : 0)};
    for (double value : {m_center.x(), m_center.y(), double(radiusX), double(radiusY), double(angle), double(feather)})
        items.append(numberText(value));
    if (podIndex() != 0)
        items.append(QStringLiteral("p%1").arg(podIndex()));
    return items;
}

QString RadialRegion::toString() const
{
    return QLatin1Char('"') + textItems(type()).join(QLatin1Char(' ')) + QLatin1Char('"');
}

// Adds the six numbers as one entry joined by spaces, without the kind, flag or pod index that
// textItems writes.
void RadialRegion::appendFields(QStringList &list) const
{
    QStringList numbers;
    for (double value : {m_center.x(), m_center.y(), double(radiusX), double(radiusY), double(angle), double(feather)})
        numbers.append(numberText(value));
    list.append(numbers.join(QLatin1Char(' ')));
}

// Removes what it reads from the caller's list, so readItems finds the optional items next. With
// fewer than six entries nothing is taken and the defaults stay. Both reset and validate are
// virtual, so a planar region gets its own defaults and repairs.
void RadialRegion::parseFields(QStringList &list)
{
    reset();
    if (list.size() >= 6) {
        m_center = QPointF(readNumber(list.at(0)), readNumber(list.at(1)));
        radiusX = readNumber(list.at(2));
        radiusY = readNumber(list.at(3));
        angle = readNumber(list.at(4));
        feather = readNumber(list.at(5));
        list.erase(list.begin(), list.begin() + 6);
        if (!list.isEmpty() && list.first().startsWith(QLatin1Char('p')))
            setPodIndex(list.takeFirst().mid(1).toInt());
    }
    validate();
}

// Works on its own copy of the list, which it empties from the front. At least two items must be
// present; the callers make sure of eight.
void RadialRegion::readItems(QStringList items)
{
    items.removeFirst();
    setErasing(items.takeFirst().toInt() != 0);
    parseFields(items);
    if (!items.isEmpty()) {
        const float value = float(items.takeFirst().toDouble());
        // Opacity is read after parseFields has validated, so it needs its own check; a value that
        // is not finite leaves the present opacity.
        if (std::isfinite(value))
            opacity = value;
    }
    if (!items.isEmpty())
        regionNumber = items.takeFirst().toInt();
}

void RadialRegion::fromJsonValue(const QJsonValue &value)
{
    if (!value.isString())
        return;
    const QStringList items = value.toString().split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (items.size() < 8 || items.first().toInt() != RadialKind)
        return;
    readItems(items);
}

bool RadialRegion::beginDrag(const QPointF &, int handle, const IntRect &)
{
    dragHandle = handle;
    return handle != 0;
}

void RadialRegion::endDrag()
{
    dragHandle = 0;
}

// Tells how cramped the inner ellipse is: 1 when its mean radius is below 1.5 tolerances, 0 from 2
// tolerances on, and linear between. With a tolerance of 20, a radius of 35 pixels gives 1 - (35 -
// 30) / 10 = 0.5.
float RadialRegion::compactness(const IntRect &image, float scale) const
{
    const float size = 0.5f * (radiusX + radiusY) * diagonal(image) * (1.0f - feather);
    const float tol = pickTolerance(scale);
    const float lo = 1.5f * tol;
    float f;
    if (size < lo)
        f = 0.0f;
    else if (size >= 2.0f * tol)
        f = 1.0f;
    else
        f = (size - lo) / (2.0f * tol - lo);
    return 1.0f - f;
}

// Answers 1 for an inactive region's centre; for the active one 5 to 8 are the axis handles, 4 the
// outer edge, 3 the inner edge, 2 the inside and 0 nothing.
int RadialRegion::hitTest(const QPointF &pos, bool active, const IntRect &image, float scale) const
{
    if (isShowOriginalActive())
        return 0;
    const QPointF local = toLocal(pos, image);
    const float tol = pickTolerance(scale);
    if (!active)
        return lengthOf(local) < tol ? 1 : 0;

    const float d = diagonal(image);
    const float inner = (1.0f - feather) * d;
    // The order +x, -y, -x, +y gives codes 5 to 8. The table of turns in drag and the handles from
    // buildPaths depend on the same order.
    const QPointF handles[4] = {QPointF(radiusX * inner, 0), QPointF(0, -radiusY * inner),
        QPointF(-radiusX * inner, 0), QPointF(0, radiusY * inner)};
    float best = 1000000.0f;
    int nearest = 0;
    for (int i = 0; i < 4; ++i) {
        const float distance = lengthOf(local - handles[i]);
        if (distance < best) {
            best = distance;
            nearest = 5 + i;
        }
    }
    const int handle = best <= tol ? nearest : 0;
    // In a very small ellipse the handles would cover everything, so there they give way to the
    // edges and the inside and answer last.
    if (handle != 0 && compactness(image, scale) < 0.99f)
        return handle;

    // Dividing by the radii makes both edges circles. With a diagonal of 500, radiusX 0.2 and
    // feather 0.4, the outer edge at x = 140 gives 700, which is 500 * 1.4.
    const float q = lengthOf(QPointF(local.x() / radiusX, local.y() / radiusY));
    const float outer = d * (1.0f + feather);
    const float innerRadius = d * (1.0f - feather);
    // The tolerance is widened because q is in stretched units: for a mean radius of 0.2 and a
    // tolerance of 20 it is 52, about 10 pixels on the image.
    const float band = tol * (3.0f - 2.0f * std::min(1.0f, 0.5f * (radiusX + radiusY)));
    if (band >= std::abs(q - outer))
        return 4;
    if (band >= std::abs(q - innerRadius))
        return 3;
    if (q <= outer)
        return 2;
    return handle;
}

// Works from startState, the region as it was at the press. Handle 2 moves, 3 and 4 shift the
// inner and outer edge, 5 to 8 set one radius together with the angle; other codes do nothing.
void RadialRegion::drag(const QPointF &pos, int modifiers, const QPointF &pressPos, const SingleRegion &startState,
    const IntRect &image)
{
    const auto *start = dynamic_cast<const RadialRegion *>(&startState);
    if (!start || dragHandle < 2 || dragHandle > 8)
        return;
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    const double d = diagonalDouble(image);
    if (dragHandle == 2) {
        m_center = start->m_center + moveOf(pos, pressPos, d, shift);
        return;
    }
    const float f0 = start->feather;
    const QPointF v = normalized(pos, image);
    const float len = lengthOf(v);
    const float lp = lengthOf(normalized(pressPos, image));

    if (dragHandle >= 5) {
        // The handle sits on the inner edge, so the distance is divided by (1 - feather): 0.12 at
        // feather 0.4 gives a radius of 0.2. A feather of 1 would divide by zero and takes 0.001.
        const float r = std::abs(1.0f - f0) < 1e-7f ? 0.001f : len / (1.0f - f0);
        float a = float(regionAngleOf(v));
        if (shift)
            a = roundedAngle(a);
        static const float turns[4] = {0.0f, -kHalfPi, -kPi, kHalfPi};
        // Turns the cursor's direction into that of the region's x axis, up to a half turn, which
        // leaves an ellipse unchanged.
        const float newAngle = a + turns[dragHandle - 5];
        if (!allFinite({r, newAngle}))
            return;
        (dragHandle == 5 || dragHandle == 7 ? radiusX : radiusY) = r;
        angle = newAngle;
        return;
    }

    // The soft edges: the other edge stays where it was at the press.
    float s, g, k;
    // Here s is the distance of the outer edge in the direction of the press. With feather 0.4, a
    // press at 0.12 gives s = 0.28; dragging to 0.2 gives feather 0.08 / 0.48 = 0.167 and k = 1.4
    // / 1.167 = 1.2, which keeps the outer edge at 0.28.
    if (dragHandle == 3) {
        s = lp * (1.0f + f0) / (1.0f - f0);
        g = (s - len) / (s + len);
        const float f = std::max(0.0f, g);
        k = std::abs(1.0f + f) < 1e-7f ? 0.001f : (1.0f + f0) / (1.0f + f);
    } else {
        // The mirror case, with s as the inner edge: a press at 0.28 gives s = 0.12, and dragging
        // to 0.36 gives feather 0.5 and k = 0.6 / 0.5 = 1.2.
        s = lp * (1.0f - f0) / (1.0f + f0);
        g = (len - s) / (len + s);
        const float f = std::max(0.0f, g);
        k = std::abs(1.0f - f) < 1e-7f ? 0.001f : (1.0f - f0) / (1.0f - f);
    }
    // A negative g means the dragged edge has passed the other one. The feather stops at 0, and
    // the ellipse then grows or shrinks with the cursor, both edges together.
    if (g < 0)
        k *= len / s;
    const float newFeather = std::max(0.0f, g);
    const float newRadiusX = start->radiusX * k;
    const float newRadiusY = start->radiusY * k;
    if (!(s > 0) || !allFinite({g, newFeather, newRadiusX, newRadiusY})) {
        // A press at the centre gives no ratio to follow.
        feather = start->feather;
        radiusX = start->radiusX;
        radiusY = start->radiusY;
        return;
    }
    feather = newFeather;
    radiusX = newRadiusX;
    radiusY = newRadiusY;
}

// The paths and handles must come in empty, as the mapping moves all they hold. A feather above 1
// leaves no inner ellipse. The four axis handles come in hitTest's order, followed by the centre.
void RadialRegion::buildPaths(QPainterPath &inner, QPainterPath &outer, QPolygonF &handles, QPointF &centerOut,
    const IntRect &image, float sizeFactor) const
{
    centerOut = centerInImage(image);
    const float d = diagonal(image);
    const double rx = double(sizeFactor * d * radiusX);
    const double ry = double(sizeFactor * d * radiusY);
    const double k = 1.0 - double(feather);
    const QTransform t = frame(image);
    if (k >= 0) {
        inner.addEllipse(QPointF(0, 0), k * rx, k * ry);
        inner = t.map(inner);
    }
    const double o = 1.0 + double(feather);
    outer.addEllipse(QPointF(0, 0), o * rx, o * ry);
    outer = t.map(outer);
    handles << QPointF(k * rx, 0) << QPointF(0, -k * ry) << QPointF(-k * rx, 0) << QPointF(0, k * ry) << QPointF(0, 0);
    handles = t.map(handles);
}

namespace {
// The ring 50 pixels either side of an ellipse of radii a and b.
QPainterPath ringAround(double a, double b)
{
    QPainterPath ring;
    ring.moveTo(a + 50, 0);
    ring.arcTo(QRectF(-(a + 50), -(b + 50), 2 * (a + 50), 2 * (b + 50)), 0, 360);
    ring.lineTo(a - 50, 0);
    // The inner arc runs backwards, so the middle stays a hole under the winding fill rule as well
    // as the odd-even one.
    ring.arcTo(QRectF(-(a - 50), -(b - 50), 2 * (a - 50), 2 * (b - 50)), 0, -360);
    return ring;
}
} // namespace

void RadialRegion::addShape(bool active, const IntRect &image, QPainterPath &path, bool withHandles,
    bool centerHandleVisible) const
{
    const QPointF c = centerInImage(image);
    if (!active) {
        path.addRect(QRectF(c.x() - 50, c.y() - 50, 100, 100));
        return;
    }
    // With the centre marker visible, the shape is a ring about each edge and a disc at the
    // centre, built in the local frame and mapped once. Otherwise it is the whole outer ellipse.
    if (withHandles && centerHandleVisible) {
        const float d = diagonal(image);
        QPainterPath shape = ringAround((1.0 + feather) * radiusX * d, (1.0 + feather) * radiusY * d);
        shape.addPath(ringAround((1.0 - feather) * radiusX * d, (1.0 - feather) * radiusY * d));
        shape.addEllipse(QPointF(0, 0), 50, 50);
        path.addPath(frame(image).map(shape));
        return;
    }
    QPainterPath inner;
    QPainterPath outer;
    QPolygonF handles;
    QPointF centre;
    buildPaths(inner, outer, handles, centre, image, 1.0f);
    path.addPath(outer);
}

float RadialRegion::area() const
{
    // In squared diagonals and from the plain radii; the feather does not count.
    return radiusX * radiusY * 3.1415927f;
}

float RadialRegion::angleAt(const QPointF &pos, const IntRect &image) const
{
    return float(regionAngleOf(normalized(pos, image)));
}

// The transform is applied to the centre in diagonals from the image's middle, so it must be given
// in those units, not in pixels. The radii follow scale alone, and the feather, being a ratio,
// stays.
void RadialRegion::transform(const QTransform &t, double scale)
{
    m_center = t.map(m_center);
    radiusX = float(radiusX * scale);
    radiusY = float(radiusY * scale);
    // Mapping a unit line along x shows how far the transform turns; any shift cancels out between
    // its two ends.
    const double a = t.map(QLineF(0, 0, 1, 0)).angle();
    angle = float(angle + a * -0.017453292);
}

// The quarter turn comes first, then the flips, and counter-clockwise wins if both turns are set.
// The centre counts from the middle, so swapping and negating coordinates is enough:
// counter-clockwise, (0.3, 0.1) becomes (0.1, -0.3). The radii are not swapped, because the angle
// carries the turn.
void RadialRegion::rotateFlip(bool clockwise, bool counterClockwise, bool flipX, bool flipY)
{
    double x = m_center.x();
    double y = m_center.y();
    if (counterClockwise) {
        const double oldX = x;
        x = y;
        y = -oldX;
        angle -= 1.5707964f;
    } else if (clockwise) {
        const double oldX = x;
        x = -y;
        y = oldX;
        angle += 1.5707964f;
    }
    if (flipX) {
        x = -x;
        angle = -angle;
    }
    if (flipY) {
        y = -y;
        angle = -angle;
    }
    m_center = QPointF(x, y);
}

// Unlike transform, this scales the feather along with the radii and leaves centre and angle
// alone.
void RadialRegion::scaleSize(double k)
{
    radiusX = float(radiusX * k);
    radiusY = float(radiusY * k);
    feather = float(feather * k);
}

// Compares floats exactly, so regions that differ by rounding are unequal. The handle being
// dragged does not count.
bool RadialRegion::operator==(const RadialRegion &other) const
{
    return m_center == other.m_center && radiusX == other.radiusX && radiusY == other.radiusY
        && angle == other.angle && feather == other.feather && opacity == other.opacity
        && isErasing() == other.isErasing() && podIndex() == other.podIndex()
        && regionNumber == other.regionNumber;
}

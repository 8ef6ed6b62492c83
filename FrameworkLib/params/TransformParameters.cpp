/*
 * Holds the geometric edit of an image, stores it in the frame of orientation 1 and converts it to
 * and from the orientation in which the image is shown. The getters and setters map signs, axes
 * and corner order, and the sizing functions work out pixel sizes for a given image and bound. The
 * constraint functions shrink or move the crop so that it stays inside the outline polygon they
 * are given. The JSON functions write and read the stored frame by passing orientation 1. An
 * optional nested set of reference parameters is owned by the object and copied deeply.
 */
#include "TransformParameters.h"

#include "MediaParamsServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QSignalBlocker>

#include <cmath>
#include <functional>

namespace {

// The single-precision 0.6, widened.
constexpr double kKeystoneLimit = double(0.6f);

// Codes outside 1 to 8 count as 1, the identity, so tables and switches indexed with the result
// need no further check.
int normalized(int orientation)
{
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// Orientations 5 to 8 contain a quarter turn or a diagonal flip, so width and height, and the x
// and y values, trade places.
bool swapsSides(int orientation)
{
    return normalized(orientation) >= 5;
}

// Both ends are included. NaN fails both comparisons, so a setter guarded by this ignores it.
bool inRange(double value, double low, double high)
{
    return value >= low && value <= high;
}

QSize swapped(const QSize& size, int orientation)
{
    return swapsSides(orientation) ? size.transposed() : size;
}

// Only exactly (-1, -1) means unset. An aspect ratio with a zero side is therefore set, and
// completedRatio gives it a meaning of its own.
bool isSet(const QSize& size)
{
    return size != QSize(-1, -1);
}

// Halves round away from zero: 2.5 becomes 3.
int nearest(double x)
{
    return int(std::round(x));
}

// The corner order after the mapping of each corner, and its inverse.
const int kQuadOrder[9][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0},
                              {2, 1, 0, 3}, {3, 0, 1, 2}, {0, 3, 2, 1}, {1, 2, 3, 0}};
// Differs from the table above only in rows 6 and 8, which trade places: those two quarter turns
// undo each other, while the other mappings undo themselves. Row 0 merely keeps the index equal to
// the orientation, since callers normalize to 1 to 8 first.
const int kQuadInverse[9][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0},
                                {2, 1, 0, 3}, {1, 2, 3, 0}, {0, 3, 2, 1}, {3, 0, 1, 2}};

// Four corners with the first repeated at the end, the form in which a quad is accepted and
// written.
bool isClosedQuad(const QPolygonF& quad)
{
    return quad.size() == 5 && quad.first() == quad.last();
}

// Leaves the size untouched when it returns false, so a caller may pass the same variable for
// several keys.
bool readSize(const QJsonValue& value, QSize& size)
{
    const QJsonObject object = value.toObject();
    const QJsonValue w = object.value(QStringLiteral("w")), h = object.value(QStringLiteral("h"));
    if (!value.isObject() || !w.isDouble() || !h.isDouble())
        return false;
    // Truncated toward zero; the caller checks the range.
    const double width = std::trunc(w.toDouble()), height = std::trunc(h.toDouble());
    // Bounds the values before the casts below, because converting a double that does not fit an
    // int is undefined.
    if (!(std::fabs(width) < 1e9 && std::fabs(height) < 1e9))
        return false;
    size = QSize(int(width), int(height));
    return true;
}

QJsonObject sizeObject(const QSize& size)
{
    return QJsonObject{{QStringLiteral("w"), size.width()}, {QStringLiteral("h"), size.height()}};
}

} // namespace

TransformParameters::TransformParameters(QObject* parent)
    : QObject(parent), quad(defaultQuad())
{
}

// The reference is created without a QObject parent, so nothing else deletes it. Its own nested
// reference goes with it.
TransformParameters::~TransformParameters()
{
    delete reference;
}

// A unit square around the origin, starting at (-0.5, -0.5) and closed by repeating that corner.
// The corner order matters: the quad tables index into it.
QPolygonF TransformParameters::defaultQuad()
{
    return QPolygonF({QPointF(-0.5, -0.5), QPointF(0.5, -0.5), QPointF(0.5, 0.5), QPointF(-0.5, 0.5),
                      QPointF(-0.5, -0.5)});
}

// One shared instance, built on the first call. It serves as the baseline for equality, for JSON
// output and for the reset before reading.
const TransformParameters& TransformParameters::defaults()
{
    static const TransformParameters instance;
    return instance;
}

// Copies the fields without emitting dataChanged, so a caller that needs the signal has to emit
// it. The reference is cloned, not shared, which keeps each object the sole owner of its own.
void TransformParameters::copyFrom(const TransformParameters& other)
{
    // Copying onto itself would make the reference copy run on the same object for nothing.
    if (&other == this)
        return;
    constrain = other.constrain;
    xScaleValue = other.xScaleValue;
    yScaleValue = other.yScaleValue;
    type = other.type;
    verticalKeystoneValue = other.verticalKeystoneValue;
    horizontalKeystoneValue = other.horizontalKeystoneValue;
    quad = other.quad;
    rotationValue = other.rotationValue;
    offsetValue = other.offsetValue;
    adjusted = other.adjusted;
    ratio = other.ratio;
    fill = other.fill;
    previewOnly = other.previewOnly;
    if (other.reference) {
        if (!reference)
            reference = new TransformParameters;
        // Recurses through however many references are nested, reusing the objects that already
        // exist on this side.
        reference->copyFrom(*other.reference);
    } else {
        delete reference;
        reference = nullptr;
    }
}

TransformParameters& TransformParameters::operator=(const TransformParameters& other)
{
    copyFrom(other);
    return *this;
}

// The reference parameters take no part: two objects that differ only there compare equal. The
// quad counts even while the keystone type is selected.
bool TransformParameters::operator==(const TransformParameters& other) const
{
    return constrain == other.constrain && type == other.type && adjusted == other.adjusted &&
           ratio == other.ratio && previewOnly == other.previewOnly && xScaleValue == other.xScaleValue &&
           yScaleValue == other.yScaleValue && verticalKeystoneValue == other.verticalKeystoneValue &&
           horizontalKeystoneValue == other.horizontalKeystoneValue && rotationValue == other.rotationValue &&
           offsetValue == other.offsetValue && quad == other.quad && fill == other.fill;
}

// Turns a stored vector, measured from the image centre, into the shown frame. With orientation 6
// a stored (0.2, 0.1) is shown as (-0.1, 0.2).
QPointF TransformParameters::toOrientation(int orientation, const QPointF& p)
{
    const double x = p.x(), y = p.y();
    switch (normalized(orientation)) {
    case 2: return {-x, y};
    case 3: return {-x, -y};
    case 4: return {x, -y};
    case 5: return {-y, -x};
    case 6: return {-y, x};
    case 7: return {y, x};
    case 8: return {y, -x};
    default: return p;
    }
}

// The inverse of toOrientation, differing from it only in cases 6 and 8. With orientation 6 the
// shown (-0.1, 0.2) gives back (0.2, 0.1). A change to one switch needs the matching change in the
// other and in the quad tables.
QPointF TransformParameters::fromOrientation(int orientation, const QPointF& p)
{
    const double x = p.x(), y = p.y();
    switch (normalized(orientation)) {
    case 2: return {-x, y};
    case 3: return {-x, -y};
    case 4: return {x, -y};
    case 5: return {-y, -x};
    case 6: return {y, -x};
    case 7: return {y, x};
    case 8: return {-y, x};
    default: return p;
    }
}

void TransformParameters::setConstrained(bool value)
{
    store(constrain, value);
}

void TransformParameters::setPerspectiveType(int value)
{
    store(type, value);
}

namespace {

// The orientations for which toOrientation negates the y component of its result.
bool negatesVertical(int o)
{
    return o == 3 || o == 4 || o == 5 || o == 8;
}

// The orientations for which toOrientation negates the x component of its result.
bool negatesHorizontal(int o)
{
    return o == 2 || o == 3 || o == 5 || o == 6;
}

bool negatesKeystone(int o, bool vertical)
{
    return vertical ? negatesVertical(o) : negatesHorizontal(o);
}

} // namespace

// Picks the stored value that lies along the shown axis, then applies the sign of that shown axis.
// With vertical 0.2 and horizontal 0.1 stored, orientation 6 shows vertical 0.1 and horizontal
// -0.2.
double TransformParameters::keystone(int orientation, bool vertical) const
{
    const int o = normalized(orientation);
    // Orientations 5 to 8 swap the axes, so the shown keystone is the other stored one.
    const double value = (o <= 4) == vertical ? verticalKeystoneValue : horizontalKeystoneValue;
    return negatesKeystone(o, vertical) ? -value : value;
}

void TransformParameters::setKeystone(int orientation, bool vertical, double value)
{
    // Values out of range are ignored, not clamped. The limit is a widened float, slightly above
    // 0.6, so a 0.6 passes whether it came from single or double precision.
    if (!inRange(value, -kKeystoneLimit, kKeystoneLimit))
        return;
    const int o = normalized(orientation);
    // The same choice of field and sign as in keystone, so setting horizontal -0.2 at orientation
    // 6 stores vertical 0.2. The two expressions have to stay in step.
    store((o <= 4) == vertical ? verticalKeystoneValue : horizontalKeystoneValue,
          negatesKeystone(o, vertical) ? -value : value);
}

double TransformParameters::verticalKeystone(int orientation) const
{
    return keystone(orientation, true);
}

void TransformParameters::setVerticalKeystone(int orientation, double value)
{
    setKeystone(orientation, true, value);
}

double TransformParameters::horizontalKeystone(int orientation) const
{
    return keystone(orientation, false);
}

void TransformParameters::setHorizontalKeystone(int orientation, double value)
{
    setKeystone(orientation, false, value);
}

// Maps each stored corner and then reorders them, so that the result again starts at the shown top
// left. At orientation 6 the stored top left lands at the top right, and the shown top left is the
// mapped corner 3.
QPolygonF TransformParameters::quadPerspective(int orientation) const
{
    const int o = normalized(orientation);
    QPointF mapped[4];
    for (int i = 0; i < 4; ++i)
        mapped[i] = toOrientation(o, quad.value(i));
    QPolygonF result;
    for (int i = 0; i < 4; ++i)
        result.append(mapped[kQuadOrder[o][i]]);
    // The closing point is not mapped but copied from the new first corner, because reordering
    // changes which corner comes first.
    result.append(result.first());
    return result;
}

// Undoes quadPerspective: corners are mapped back first and then put into stored order with the
// inverse table. A polygon that is not a closed quad is ignored.
void TransformParameters::setQuadPerspective(int orientation, const QPolygonF& shown)
{
    if (!isClosedQuad(shown))
        return;
    const int o = normalized(orientation);
    QPointF mapped[4];
    for (int i = 0; i < 4; ++i)
        mapped[i] = fromOrientation(o, shown[i]);
    QPolygonF stored;
    for (int i = 0; i < 4; ++i)
        stored.append(mapped[kQuadInverse[o][i]]);
    stored.append(stored.first());
    store(quad, stored);
}

// The scale along the shown x axis. It has no sign, so for orientations 5 to 8 exchanging the two
// stored values is enough.
double TransformParameters::xScale(int orientation) const
{
    return swapsSides(orientation) ? yScaleValue : xScaleValue;
}

void TransformParameters::setXScale(int orientation, double value)
{
    // A value outside 0.5 to 2 leaves the old one. The range is its own image under 1/x, which
    // invert relies on.
    if (!inRange(value, 0.5, 2.0))
        return;
    store(swapsSides(orientation) ? yScaleValue : xScaleValue, value);
}

double TransformParameters::yScale(int orientation) const
{
    return swapsSides(orientation) ? xScaleValue : yScaleValue;
}

void TransformParameters::setYScale(int orientation, double value)
{
    if (!inRange(value, 0.5, 2.0))
        return;
    store(swapsSides(orientation) ? xScaleValue : yScaleValue, value);
}

namespace {

// The mirrored orientations, in which a turn runs the other way. The pure rotations 1, 3, 6 and 8
// keep its sense.
bool negatesRotation(int o)
{
    return o == 2 || o == 4 || o == 5 || o == 7;
}

} // namespace

double TransformParameters::rotation(int orientation) const
{
    return negatesRotation(normalized(orientation)) ? -rotationValue : rotationValue;
}

// The limits are symmetric around 0, so checking the shown angle covers the stored one too,
// whatever its sign.
void TransformParameters::setRotation(int orientation, double degrees)
{
    if (!inRange(degrees, -60.0, 60.0))
        return;
    store(rotationValue, negatesRotation(normalized(orientation)) ? -degrees : degrees);
}

QPointF TransformParameters::offset(int orientation) const
{
    return toOrientation(orientation, offsetValue);
}

void TransformParameters::setOffset(int orientation, const QPointF& value)
{
    // The conversion below only swaps and negates components, so a shown offset within these
    // limits is stored within them as well.
    if (!inRange(value.x(), -2.0, 2.0) || !inRange(value.y(), -2.0, 2.0))
        return;
    const QPointF stored = fromOrientation(orientation, value);
    // A relative comparison has no tolerance around 0, where offsets usually lie, so 1 is added to
    // both sides. A change this small is dropped without a signal.
    if (qFuzzyCompare(stored.x() + 1, offsetValue.x() + 1) && qFuzzyCompare(stored.y() + 1, offsetValue.y() + 1))
        return;
    offsetValue = stored;
    emit dataChanged();
}

// For orientations 5 to 8 the sides are exchanged: a stored 2000 x 3000 is shown as 3000 x 2000.
QSize TransformParameters::adjustedSize(int orientation) const
{
    return isSet(adjusted) ? swapped(adjusted, orientation) : adjusted;
}

void TransformParameters::setAdjustedSize(int orientation, const QSize& size)
{
    // A negative side clears the size, and this is the value stored then. Otherwise both sides
    // have to lie within 100 to 20000, or the call changes nothing.
    QSize stored(-1, -1);
    if (size.width() >= 0 && size.height() >= 0) {
        if (!inRange(size.width(), 100, 20000) || !inRange(size.height(), 100, 20000))
            return;
        stored = swapped(size, orientation);
    }
    store(adjusted, stored);
}

QSize TransformParameters::aspectRatio(int orientation) const
{
    return isSet(ratio) ? swapped(ratio, orientation) : ratio;
}

// A negative side clears the ratio. Zero is kept as a value of its own and stands for the
// proportions of the image when the ratio is used.
void TransformParameters::setAspectRatio(int orientation, const QSize& value)
{
    const QSize stored = value.width() >= 0 && value.height() >= 0 ? swapped(value, orientation) : QSize(-1, -1);
    store(ratio, stored);
}

void TransformParameters::setFillColor(const QColor& color)
{
    store(fill, color);
}

void TransformParameters::setPreviewOnly(bool value)
{
    store(previewOnly, value);
}

// Sets the fields directly and emits once for the whole group, even if they already had these
// values.
void TransformParameters::resetPerspective()
{
    type = 0;
    verticalKeystoneValue = horizontalKeystoneValue = 0;
    quad = defaultQuad();
    emit dataChanged();
}

// Resets scale, rotation and offset with a single signal. The perspective, the adjusted size and
// the aspect ratio stay.
void TransformParameters::resetGeometry()
{
    xScaleValue = yScaleValue = 1;
    rotationValue = 0;
    offsetValue = QPointF();
    emit dataChanged();
}

// Replaces each of these values by its opposite: a scale of 2 becomes 0.5, a rotation of 10
// becomes -10. Scales accepted by the setters are never 0, and their reciprocals stay in the
// accepted range. Perspective and sizes are not inverted.
void TransformParameters::invert()
{
    xScaleValue = 1 / xScaleValue;
    yScaleValue = 1 / yScaleValue;
    rotationValue = -rotationValue;
    offsetValue = -offsetValue;
    emit dataChanged();
}

// Without a reference the target is left as it was, so hasReferenceParameters tells whether it was
// filled.
void TransformParameters::referenceParameters(TransformParameters& out) const
{
    if (reference)
        out.copyFrom(*reference);
}

// Keeps a copy of its own, so the argument may go out of scope afterwards. An equal reference is
// left alone and no signal is sent.
void TransformParameters::setReferenceParameters(const TransformParameters& parameters)
{
    if (reference && *reference == parameters)
        return;
    if (!reference)
        reference = new TransformParameters;
    reference->copyFrom(parameters);
    emit dataChanged();
}

void TransformParameters::clearReferenceParameters()
{
    if (!reference)
        return;
    delete reference;
    reference = nullptr;
    emit dataChanged();
}

// The values of the type field that have a name. The JSON reader accepts no others.
QList<int> TransformParameters::perspectiveTypes()
{
    static const QList<int> types{0, 1};
    return types;
}

QString TransformParameters::perspectiveTypeName(int value)
{
    if (value == 0)
        return tr("Keystone");
    if (value == 1)
        return tr("Quad");
    return QString();
}

// Only the selected type counts: a quad that was changed has no effect here while the keystone
// type is active, and the other way round.
bool TransformParameters::hasPerspective() const
{
    if (type == 0)
        return verticalKeystoneValue != 0 || horizontalKeystoneValue != 0;
    if (type == 1)
        return quad != defaultQuad();
    return false;
}

bool TransformParameters::hasAdjustedSize() const
{
    return !previewOnly && isSet(adjusted);
}

bool TransformParameters::sameSizing(const TransformParameters& other) const
{
    return adjusted == other.adjusted && previewOnly == other.previewOnly;
}

// Returns 1 for wider than high, 2 for higher than wide and 0 for square. Callers transpose a
// ratio only when both orientations are nonzero and differ, since a square has none to match.
int TransformParameters::aspectOrientation(const QSize& size)
{
    if (size.width() > size.height())
        return 1;
    if (size.height() > size.width())
        return 2;
    return 0;
}

// The adjusted size, shrunk to the bound with its proportions kept if it does not fit, and never
// enlarged. 4000 x 3000 within 2000 x 2000 gives 2000 x 1500. Unset means the whole bound.
QSize TransformParameters::adjustedSizeWithin(int orientation, const QSize& bound) const
{
    if (!isSet(adjusted))
        return bound;
    const QSize a = adjustedSize(orientation);
    if (a.width() <= bound.width() && a.height() <= bound.height())
        return a;
    return a.scaled(bound, Qt::KeepAspectRatio);
}

// The size of the transformed result when the image of size p is shown within q. The scale that
// fits p into q is applied to the adjusted size. With p 4000 x 3000, an adjusted size of 2000 x
// 2000 and q 1000 x 1000, p fits as 1000 x 750, a quarter, and the result is 500 x 500.
QSize TransformParameters::transformedSize(int orientation, const QSize& p, const QSize& q) const
{
    // Empty sizes have no proportions to keep.
    if (p.isEmpty() || q.isEmpty())
        return q;
    const QSize a = adjustedSizeWithin(orientation, p);
    const QSize s = p.scaled(q, Qt::KeepAspectRatio);
    // Scaling a very narrow size down can round a side to 0, and the divisions below use the sides
    // of the adjusted size.
    if (a.isEmpty() || s.isEmpty())
        return s;
    // Here the adjusted size gives only proportions, not a scale: the side that touches the bound
    // is kept and the other follows. The example above would give 1000 x 1000 with preview only.
    if (!isSet(adjusted) || previewOnly) {
        if (q.width() == s.width())
            return {s.width(), nearest(double(a.height()) * s.width() / a.width())};
        return {nearest(double(a.width()) * s.height() / a.height()), s.height()};
    }
    // Starts from the side that touches the bound and derives the other from the rounded result,
    // so the two agree in proportion.
    if (q.width() == s.width()) {
        const int w = nearest(double(s.width()) * a.width() / p.width());
        return {w, nearest(double(a.height()) * w / a.width())};
    }
    const int h = nearest(double(s.height()) * a.height() / p.height());
    return {nearest(double(a.width()) * h / a.height()), h};
}

// The counterpart of transformedSize: the size the whole image needs so that its adjusted part
// fills q. With p 4000 x 3000, an adjusted size of 2000 x 2000 and q 1000 x 1000, it gives 2000 x
// 1500, and transformedSize with that bound leads back to 1000 x 1000.
QSize TransformParameters::outputSize(int orientation, const QSize& p, const QSize& q) const
{
    if (p.isEmpty() || q.isEmpty())
        return q;
    const QSize a = adjustedSizeWithin(orientation, p);
    if (a.isEmpty())
        return q;
    const QSize s = a.scaled(q, Qt::KeepAspectRatio);
    if (s.isEmpty())
        return s;
    // Without an adjusted size that counts, the fitted side is kept and the other takes the
    // proportions of the image.
    if (!isSet(adjusted) || previewOnly) {
        if (q.width() == s.width())
            return {s.width(), nearest(double(p.height()) * s.width() / p.width())};
        return {nearest(double(p.width()) * s.height() / p.height()), s.height()};
    }
    if (q.width() == s.width()) {
        const int w = nearest(double(s.width()) * p.width() / a.width());
        return {w, nearest(double(p.height()) * w / p.width())};
    }
    const int h = nearest(double(s.height()) * p.height() / a.height());
    return {nearest(double(p.width()) * h / p.height()), h};
}

// Recomputes one side of the size from the other by the aspect ratio; the flag selects the width.
// The ratio is turned to match the crop: 3:2 on a portrait crop acts as 2:3, so a height of 600
// gives a width of 400. Without a ratio the size comes back unchanged.
QSize TransformParameters::completedRatio(const QSize& size, int orientation, const QSize& imageSize,
                                          bool width) const
{
    QSize r = aspectRatio(orientation);
    if (r.width() < 0 || r.height() < 0)
        return size;
    // A zero side stands for the proportions of the image itself.
    if (r.width() == 0 || r.height() == 0)
        r = imageSize;
    const QSize f = adjustedSizeWithin(orientation, imageSize);
    if (aspectOrientation(r) != 0 && aspectOrientation(f) != 0 && aspectOrientation(r) != aspectOrientation(f))
        r.transpose();
    // The image size may have been taken over above and may be empty, which would divide by zero
    // below.
    if (r.width() <= 0 || r.height() <= 0)
        return size;
    if (width)
        return {nearest(double(r.width()) * size.height() / r.height()), size.height()};
    return {size.width(), nearest(double(r.height()) * size.width() / r.width())};
}

QSize TransformParameters::widthForHeight(const QSize& size, int orientation, const QSize& imageSize) const
{
    return completedRatio(size, orientation, imageSize, true);
}

QSize TransformParameters::heightForWidth(const QSize& size, int orientation, const QSize& imageSize) const
{
    return completedRatio(size, orientation, imageSize, false);
}

namespace {

// Writes only what differs from the default, so an absent key means the default to the reader.
// Reading at orientation 1 yields the stored values without conversion.
QJsonObject toJsonObject(const TransformParameters& p, const TransformParameters& d)
{
    QJsonObject o;
    if (!p.isConstrained())
        o.insert(QStringLiteral("constrain"), false);
    if (p.perspectiveType() != 0)
        o.insert(QStringLiteral("perspectiveTypeKey"), p.perspectiveType());
    if (p.verticalKeystone(1) != 0)
        o.insert(QStringLiteral("verticalKeystone"), p.verticalKeystone(1));
    if (p.horizontalKeystone(1) != 0)
        o.insert(QStringLiteral("horizontalKeystone"), p.horizontalKeystone(1));
    const QPolygonF quad = p.quadPerspective(1);
    // The corners are written without the closing point, which the reader adds again.
    if (quad != d.quadPerspective(1) && isClosedQuad(quad)) {
        QJsonArray corners;
        for (int i = 0; i < 4; ++i)
            corners.append(QJsonArray{quad[i].x(), quad[i].y()});
        o.insert(QStringLiteral("quadPerspective"), corners);
    }
    if (p.xScale(1) != 1)
        o.insert(QStringLiteral("xScale"), p.xScale(1));
    if (p.yScale(1) != 1)
        o.insert(QStringLiteral("yScale"), p.yScale(1));
    if (p.rotation(1) != 0)
        o.insert(QStringLiteral("rotation"), p.rotation(1));
    const QPointF offset = p.offset(1);
    if (offset.x() != 0 || offset.y() != 0)
        o.insert(QStringLiteral("offset"), QJsonObject{{QStringLiteral("x"), offset.x()}, {QStringLiteral("y"), offset.y()}});
    const QSize adjusted = p.adjustedSize(1);
    if (adjusted.width() >= 0 && adjusted.height() >= 0)
        o.insert(QStringLiteral("adjustedSize"), sizeObject(adjusted));
    const QSize ratio = p.aspectRatio(1);
    if (ratio.width() >= 0 && ratio.height() >= 0)
        o.insert(QStringLiteral("aspectRatio"), sizeObject(ratio));
    if (p.fillColor() != QColor(Qt::black)) {
        const QColor c = p.fillColor();
        o.insert(QStringLiteral("fillColor"), QJsonObject{{QStringLiteral("r"), c.red()}, {QStringLiteral("g"), c.green()},
                                                          {QStringLiteral("b"), c.blue()}, {QStringLiteral("a"), c.alpha()}});
    }
    if (p.isPreviewOnly())
        o.insert(QStringLiteral("previewOnly"), true);
    // The nested set is written by the same function, so references within references are kept
    // too.
    if (p.hasReferenceParameters()) {
        TransformParameters reference;
        p.referenceParameters(reference);
        o.insert(QStringLiteral("referenceParameters"), toJsonObject(reference, d));
    }
    return o;
}

// A value that is missing, not a number or out of range is skipped, which leaves the default that
// the reader has set before.
void readNumber(const QJsonObject& o, const char* key, double low, double high,
                const std::function<void(double)>& store)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble() && inRange(v.toDouble(), low, high))
        store(v.toDouble());
}

// Reads key by key and tolerates bad entries: each one that does not fit keeps its default while
// the rest still apply.
void fromJsonObject(TransformParameters& p, const QJsonObject& o)
{
    // Suppresses the signals of the setters for the whole read, so a caller that has listeners
    // must notify them itself.
    const QSignalBlocker quiet(&p);
    // Comes first, since absent keys have to mean defaults and not the previous values. It also
    // drops an old reference.
    p.copyFrom(TransformParameters::defaults());
    const QJsonValue constrain = o.value(QStringLiteral("constrain"));
    p.setConstrained(constrain.isBool() ? constrain.toBool() : true);
    const int type = o.value(QStringLiteral("perspectiveTypeKey")).toInt(0);
    if (TransformParameters::perspectiveTypes().contains(type))
        p.setPerspectiveType(type);
    readNumber(o, "verticalKeystone", -kKeystoneLimit, kKeystoneLimit, [&](double v) { p.setVerticalKeystone(1, v); });
    readNumber(o, "horizontalKeystone", -kKeystoneLimit, kKeystoneLimit,
               [&](double v) { p.setHorizontalKeystone(1, v); });
    readNumber(o, "xScale", 0.5, 2, [&](double v) { p.setXScale(1, v); });
    readNumber(o, "yScale", 0.5, 2, [&](double v) { p.setYScale(1, v); });
    readNumber(o, "rotation", -60, 60, [&](double v) { p.setRotation(1, v); });
    const QJsonArray corners = o.value(QStringLiteral("quadPerspective")).toArray();
    if (corners.size() == 4) {
        QPolygonF quad;
        for (const QJsonValue& corner : corners) {
            const QJsonArray pair = corner.toArray();
            // Stopping early leaves fewer than four corners, so the check after the loop rejects
            // the quad as a whole.
            if (!corner.isArray() || pair.size() != 2)
                break;
            quad.append(QPointF(pair[0].toDouble(), pair[1].toDouble()));
        }
        if (quad.size() == 4) {
            quad.append(quad.first());
            p.setQuadPerspective(1, quad);
        }
    }
    const QJsonObject offset = o.value(QStringLiteral("offset")).toObject();
    const QJsonValue x = offset.value(QStringLiteral("x")), y = offset.value(QStringLiteral("y"));
    if (x.isDouble() && y.isDouble())
        p.setOffset(1, QPointF(x.toDouble(), y.toDouble()));
    QSize size;
    if (readSize(o.value(QStringLiteral("adjustedSize")), size) && inRange(size.width(), 100, 20000) &&
        inRange(size.height(), 100, 20000))
        p.setAdjustedSize(1, size);
    if (readSize(o.value(QStringLiteral("aspectRatio")), size) && size.width() >= 0 && size.height() >= 0)
        p.setAspectRatio(1, size);
    const QJsonObject fill = o.value(QStringLiteral("fillColor")).toObject();
    int components[4];
    bool colourOk = true;
    const char* const names[] = {"r", "g", "b", "a"};
    // All four components must be numbers from 0 to 255 after truncation. One bad or missing
    // component, or no colour object at all, keeps the default fill.
    for (int i = 0; i < 4 && colourOk; ++i) {
        const QJsonValue v = fill.value(QLatin1String(names[i]));
        const double c = std::trunc(v.toDouble());
        colourOk = v.isDouble() && inRange(c, 0, 255);
        components[i] = colourOk ? int(c) : 0;
    }
    if (colourOk)
        p.setFillColor(QColor(components[0], components[1], components[2], components[3]));
    const QJsonValue preview = o.value(QStringLiteral("previewOnly"));
    p.setPreviewOnly(preview.isBool() && preview.toBool());
    const QJsonValue reference = o.value(QStringLiteral("referenceParameters"));
    if (reference.isObject()) {
        // Read into a temporary, which setReferenceParameters copies.
        TransformParameters nested;
        fromJsonObject(nested, reference.toObject());
        p.setReferenceParameters(nested);
    }
}

} // namespace

// Top left corner of the crop in the pixels of an image of size w. The crop is centred and then
// moved against the offset, whose unit is half the image side. For 4000 x 3000 with a 2000 x 2000
// crop, the offset (0.5, 0) moves it from (1000, 500) to (0, 500).
QPointF TransformParameters::cropTopLeft(int orientation, const QSize& w, const QPointF& offset) const
{
    const QSize shownSize = adjustedSize(orientation);
    const bool sized = shownSize.width() >= 0 && shownSize.height() >= 0;
    const QSizeF z = sized ? QSizeF(shownSize) : QSizeF(w);
    const QPointF centre(w.width() * 0.5, w.height() * 0.5);
    QPointF t = sized ? centre - QPointF(z.width() * 0.5, z.height() * 0.5) : QPointF(0, 0);
    if (std::fabs(offset.x()) > 1e-12 || std::fabs(offset.y()) > 1e-12)
        t -= QPointF(offset.x() * (w.width() / 2), offset.y() * (w.height() / 2));
    return t;
}

// Counts points on the border as inside. The fill test alone does not accept all of them, so a
// point also passes if the line from the centre meets an edge exactly there.
bool TransformParameters::polygonContainsPoint(const QPolygonF& polygon, const QPointF& centre, const QPointF& point)
{
    if (polygon.containsPoint(point, Qt::OddEvenFill))
        return true;
    const QLineF ray(centre, point);
    for (int i = 0; i + 1 < polygon.size(); ++i) {
        QPointF crossing;
        if (QLineF(polygon[i], polygon[i + 1]).intersects(ray, &crossing) == QLineF::BoundedIntersection &&
            crossing == point)
            return true;
    }
    return false;
}

// Tests the four corners only, which is enough for a convex polygon: a rectangle whose corners lie
// inside lies inside entirely.
bool TransformParameters::polygonContainsRect(const QPolygonF& polygon, const QRectF& rect)
{
    const QPointF centre = rect.center();
    for (const QPointF& corner : {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()}) {
        if (!polygonContainsPoint(polygon, centre, corner))
            return false;
    }
    return true;
}

// The points may be any two opposite corners: (5, 1) and (2, 4) give a 3 x 3 rectangle at (2, 1).
QRectF TransformParameters::rectFromPoints(const QPointF& a, const QPointF& b)
{
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QSizeF(std::fabs(b.x() - a.x()), std::fabs(b.y() - a.y())));
}

// A closed rectangle along the line, reaching half the width to each side. The line from (0, 0) to
// (10, 0) with width 4 gives corners at y -2 and 2.
QPolygonF TransformParameters::bandAroundLine(const QLineF& line, double width)
{
    const QPointF d = line.p2() - line.p1();
    const QPointF n(d.y(), -d.x());
    const QLineF normal(line.p1(), line.p1() + n);
    QPointF v = n;
    // A line of no length has no direction to normalize. The vector then stays zero and the band
    // collapses to a point.
    if (!normal.isNull()) {
        const QLineF unit = normal.unitVector();
        v = (unit.p2() - unit.p1()) * (width / 2);
    }
    return QPolygonF({line.p1() + v, line.p2() + v, line.p2() - v, line.p1() - v, line.p1() + v});
}

// Fits the adjusted size into the outline, which is given in the pixels of the shown image of size
// w. The crop shrinks around its centre until its corners are inside, is then brought to the
// aspect ratio and the minimum of 100, and is stored at the end.
void TransformParameters::applyConstraint(int orientation, const QSize& w, const QPolygonF& outline)
{
    if (!constrain || w.isEmpty())
        return;
    const QSize shownSize = adjustedSize(orientation);
    const bool sized = shownSize.width() >= 0 && shownSize.height() >= 0;
    const QSizeF z = sized ? QSizeF(shownSize) : QSizeF(w);
    const QPointF cn(w.width() * 0.5, w.height() * 0.5);
    QPointF t = cropTopLeft(orientation, w, offset(orientation));
    QPointF centre = t + QPointF(z.width() * 0.5, z.height() * 0.5);
    // The rays below start at the centre and need it inside the outline, so a crop that has left
    // the outline is first moved back to the middle.
    if (!outline.containsPoint(centre, Qt::OddEvenFill)) {
        offsetValue = QPointF();
        centre = cn;
        t = cn - QPointF(z.width() * 0.5, z.height() * 0.5);
    }
    // Top left, top right, bottom right, bottom left. The width and height are later taken from
    // corners 1 and 3 against corner 0.
    QPointF k[4] = {t, QPointF(t.x() + z.width(), t.y()), t + QPointF(z.width(), z.height()),
                    QPointF(t.x(), t.y() + z.height())};
    bool shrunk = false;
    for (int i = 0; i < 4; ++i) {
        if (polygonContainsPoint(outline, centre, k[i]))
            continue;
        shrunk = true;
        const QLineF ray(centre, k[i]);
        for (int e = 0; e + 1 < outline.size(); ++e) {
            QPointF x;
            if (QLineF(outline[e], outline[e + 1]).intersects(ray, &x) != QLineF::BoundedIntersection)
                continue;
            // The crossing lies on the diagonal, so using its distance for all corners keeps the
            // proportions. With the centre at (200, 150) and a crossing at (40, 30) the halves are
            // 160 and 120, a crop of 320 x 240. Corners tested later already use the shrunken
            // rectangle.
            const QPointF half(std::fabs(x.x() - centre.x()), std::fabs(x.y() - centre.y()));
            k[0] = centre - half;
            k[1] = QPointF(centre.x() + half.x(), centre.y() - half.y());
            k[2] = centre + half;
            k[3] = QPointF(centre.x() - half.x(), centre.y() + half.y());
        }
    }
    // Rounded down, so that whole pixels do not reach past the outline again.
    int n = int(std::floor(k[1].x() - k[0].x()));
    int m = int(std::floor(k[3].y() - k[0].y()));
    QSize r = aspectRatio(orientation);
    if (r.width() >= 0 && r.height() >= 0) {
        if (r.width() == 0 || r.height() == 0)
            r = w;
        const QSize nm(n, m);
        if (aspectOrientation(r) != 0 && aspectOrientation(nm) != 0 && aspectOrientation(r) != aspectOrientation(nm))
            r.transpose();
        if (r.width() > 0) {
            const int q = nearest(double(n) * r.height() / r.width());
            const QSize e = sized ? shownSize : w;
            // Rounding can lead back to the size the crop had before although a corner was
            // outside. The width then goes down until the height changes too: 300 x 200 at 3:2
            // becomes 299 x 199.
            if (shrunk && QSize(n, q) == e) {
                for (;;) {
                    if (n < 100) {
                        m = q;
                        break;
                    }
                    --n;
                    const int next = nearest(double(n) * r.height() / r.width());
                    if (next != q) {
                        m = next;
                        break;
                    }
                }
            } else {
                m = q;
            }
        }
    }
    // Neither side may go below 100, the least setAdjustedSize accepts. The enlarged crop might
    // not fit where it was, so it is centred.
    if (n < 100) {
        n = 100;
        m = std::max(m, 100);
        setOffset(orientation, QPointF());
    } else if (m < 100) {
        m = 100;
        setOffset(orientation, QPointF());
    }
    // A crop as large as the whole image is stored as unset, so it does not count as an edit of
    // the size.
    if (QSize(n, m) == w) {
        if (isSet(adjusted)) {
            adjusted = QSize(-1, -1);
            emit dataChanged();
        }
    } else if (inRange(n, 100, 20000) && inRange(m, 100, 20000)) {
        setAdjustedSize(orientation, QSize(n, m));
    }
}

// Limits a dragged offset: a requested position that fits is kept, otherwise the crop stops on the
// way there from the last good one. Only the requested value is changed, never the object.
void TransformParameters::constrainOffset(int orientation, const QSize& w, const QPolygonF& outline,
                                          const QPointF& lastGood, QPointF& requested) const
{
    if (!constrain || w.isEmpty())
        return;
    const QSize shownSize = adjustedSize(orientation);
    const bool sized = shownSize.width() >= 0 && shownSize.height() >= 0;
    const QSizeF z = sized ? QSizeF(shownSize) : QSizeF(w);
    const QPointF half(z.width() * 0.5, z.height() * 0.5);
    const QPointF tr = cropTopLeft(orientation, w, requested);
    const QPointF tg = cropTopLeft(orientation, w, lastGood);
    if (!outline.containsPoint(tg + half, Qt::OddEvenFill)) {
        requested = lastGood;
        return;
    }
    if (polygonContainsRect(outline, QRectF(tr, z)))
        return;
    QPointF topLeft = tg;
    QLineF path(tg, tr);
    // Walks back from the requested position one pixel at a time and takes the first place where
    // the crop fits. If there is none, the last good position set above remains.
    while (path.length() >= 1) {
        path.setLength(path.length() - 1);
        if (polygonContainsRect(outline, QRectF(path.p2(), z))) {
            topLeft = path.p2();
            break;
        }
    }
    const QPointF cn(w.width() * 0.5, w.height() * 0.5);
    const QPointF centre = topLeft + half;
    // Turns the crop centre back into an offset, the reverse of cropTopLeft: for 4000 x 3000 a
    // centre at (1000, 1500) gives (0.5, 0).
    requested = QPointF(2 * (cn.x() - centre.x()) / w.width(), 2 * (cn.y() - centre.y()) / w.height());
}

// True for parameters that are only for the preview and for those equal to the defaults, an empty
// text included.
bool TransformParameters::leavesRenderUnchanged(const QString& text)
{
    // A text that does not read leaves the default transform, as it does
    // for the renderer.
    TransformParameters parameters;
    parameters.fromJsonString(text);
    return parameters.isPreviewOnly() || parameters == defaults();
}

// Passes a static function, so no object has to stay alive for the check to work.
void TransformParameters::installRenderCheck()
{
    MediaParamsServices::setTransformCheck(&TransformParameters::leavesRenderUnchanged);
}

// Defaults give an empty text, which fromJsonString reads as defaults again.
QString TransformParameters::toJsonString() const
{
    if (*this == defaults())
        return QString();
    const QByteArray bytes = QJsonDocument(toJsonObject(*this, defaults())).toJson(QJsonDocument::Compact);
    return bytes.isNull() ? QString() : QString::fromUtf8(bytes);
}

// Returns false for text that is not a JSON object and then leaves the parameters as they were.
// Values that are wrong inside a valid object do not make it fail. No dataChanged is sent in any
// case.
bool TransformParameters::fromJsonString(const QString& text)
{
    if (text.isEmpty()) {
        copyFrom(defaults());
        return true;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    fromJsonObject(*this, document.object());
    return true;
}

/*
 * Supplies the defaults that stroke classes inherit, two number helpers and the copying of strokes
 * by kind. The defaults describe a stroke that does not move, covers nothing and has no text, so a
 * class overrides what applies to it.
 */
#include "Stroke.h"

#include "BrushStroke.h"
#include "FillMaskSolid.h"
#include "PlanarRegion.h"
#include "RadialRegion.h"
#include "SegmentationRegion.h"

#include <cmath>
#include <limits>

Stroke::~Stroke() = default;

void Stroke::translate(const QPointF &)
{
}

QRectF Stroke::boundingRect(const IntRect &) const
{
    return QRectF(0, 0, 0, 0);
}

DoubleRect Stroke::boundingDoubleRect(const IntRect &) const
{
    return DoubleRect();
}

IntRect Stroke::boundingIntRect(const IntRect &) const
{
    return IntRect();
}

QByteArray Stroke::toLocal8Bit() const
{
    // Calls the virtual toString, so a class that overrides only the text gets matching bytes.
    return toString().toLocal8Bit();
}

QString Stroke::toString() const
{
    return QString();
}

qint32 Stroke::wholeNumber(const QJsonValue &value)
{
    const double number = value.toDouble();
    // The range is tested before the cast, which is undefined for values that do not fit. 3.5 and
    // 2147483648 give 0, -3.0 gives -3.
    if (number != std::trunc(number) || number < std::numeric_limits<qint32>::min()
        || number > std::numeric_limits<qint32>::max())
        return 0;
    return qint32(number);
}

IntRect Stroke::roundedOut(const QRectF &rect)
{
    // Rounds away from the middle: edges 1.2, 2.7, 3.1 and 4.0 become 1, 2, 4 and 4.
    const double left = std::floor(rect.left());
    const double top = std::floor(rect.top());
    const double right = std::ceil(rect.right());
    const double bottom = std::ceil(rect.bottom());
    const double low = std::numeric_limits<int>::min();
    const double high = std::numeric_limits<int>::max();
    // A stroke without points has a rectangle of negative size; NaN fails every test.
    if (!(right >= left) || !(bottom >= top) || !(left >= low) || !(top >= low)
        || !(right <= high) || !(bottom <= high))
        return IntRect();
    return IntRect(int(left), int(top), int(right), int(bottom));
}

// The caller owns the copy. The casts rely on type() naming the real class, and a new kind needs
// its own case here or it is copied as null.
Stroke *cloneStroke(const Stroke &stroke)
{
    switch (stroke.type()) {
    case Stroke::RadialKind:
        return new RadialRegion(static_cast<const RadialRegion &>(stroke));
    case Stroke::PlanarKind:
    case Stroke::HalfPlanarKind:
        return new PlanarRegion(static_cast<const PlanarRegion &>(stroke));
    case Stroke::BrushKind:
        return new BrushStroke(static_cast<const BrushStroke &>(stroke));
    case Stroke::FillKind:
        return new FillMaskSolid(static_cast<const FillMaskSolid &>(stroke));
    case Stroke::SegmentationKind:
        return new SegmentationRegion(static_cast<const SegmentationRegion &>(stroke));
    default:
        return nullptr;
    }
}

/*
 * Keeps a spot's stroke and its source in step while the stroke is edited, resized or turned. The
 * source is stored as a box corner, so it only has meaning together with the current stroke box.
 * setStroke derives that corner from a source point, replaceStroke from the pixel offset measured
 * before the change. transform and flipRotate turn the corner back into a point with
 * firstSourcePoint, map point and stroke alike and hand both to setStroke. The old source must be
 * read before m_stroke is overwritten, because reading it uses the stroke's box.
 */
#include "SpotFixInfo.h"

namespace {
bool hasPixels(const QSize &size)
{
    return size.width() > 0 && size.height() > 0;
}

QPointF scaled(const QPointF &point, const QSize &size)
{
    return QPointF(point.x() * size.width(), point.y() * size.height());
}

QPointF normalised(const QPointF &pixels, const QSize &size)
{
    return QPointF(pixels.x() / size.width(), pixels.y() / size.height());
}

// Quarter turns, then mirroring, of a normalised point.
QPointF flippedRotated(QPointF p, bool clockwise, bool counterClockwise, bool horizontal,
                       bool vertical)
{
    // Counter-clockwise wins when both turns are set. Clockwise sends (0.2, 0.1) to (0.9, 0.2); a
    // horizontal mirror on top of that gives (0.1, 0.2).
    if (counterClockwise)
        p = QPointF(p.y(), 1.0 - p.x());
    else if (clockwise)
        p = QPointF(1.0 - p.y(), p.x());
    if (horizontal)
        p.setX(1.0 - p.x());
    if (vertical)
        p.setY(1.0 - p.y());
    return p;
}
} // namespace

// A new spot gets a random id, while a copy shares the id of the spot it was copied from.
SpotFixInfo::SpotFixInfo()
    : m_id(QUuid::createUuid())
{
}

// Not transitive: a spot without a source can equal two spots whose sources differ from each
// other.
bool SpotFixInfo::operator==(const SpotFixInfo &other) const
{
    const QPolygonF &points = m_stroke.points();
    const QPolygonF &otherPoints = other.m_stroke.points();
    // Has to come before the loop, which reads both point lists with one index.
    if (points.size() != otherPoints.size())
        return false;
    // A spot without a source yet matches any source.
    if (!m_sources.isEmpty() && !other.m_sources.isEmpty()
        && !(m_sources.first() == other.m_sources.first()))
        return false;
    if (!(m_stroke.width() == other.m_stroke.width()))
        return false;
    if (m_stroke.feathering() != other.m_stroke.feathering()
        || m_stroke.pressure() != other.m_stroke.pressure())
        return false;
    for (int i = 0; i < points.size(); ++i) {
        if (!(points.at(i) == otherPoints.at(i)))
            return false;
    }
    return m_blend == other.m_blend;
}

void SpotFixInfo::setBrushStroke(const BrushStroke &stroke)
{
    m_stroke = stroke;
}

void SpotFixInfo::setStroke(const BrushStroke &stroke, const QPointF &source, const QSize &size)
{
    setBrushStroke(stroke);
    const QPolygonF &points = m_stroke.points();
    // There is no first point to measure from, so the source falls back to the origin.
    if (points.isEmpty()) {
        m_sources = {QPointF(0, 0)};
        return;
    }
    // Without pixels there is no box to place the source by.
    if (!hasPixels(size))
        return;
    // The box must come from the new stroke, already taken above. With first point (0.5, 0.5),
    // source (0.7, 0.5) and a box corner at pixel (40, 40) of 100x100, the stored corner is (0.2,
    // 0) + (0.4, 0.4) = (0.6, 0.4).
    const QRectF box = strokeBoundingRect(size);
    m_sources = {source - points.first() + normalised(box.topLeft(), size)};
}

void SpotFixInfo::replaceStroke(const BrushStroke &stroke, const QSize &oldSize,
                                const QSize &newSize)
{
    const bool hadSource = hasSource();
    QPointF offset;
    // Measured while m_stroke is still the old stroke; after setBrushStroke the old box is gone.
    const bool hasOffset = hadSource && sourceOffsetInPixels(oldSize, &offset);
    setBrushStroke(stroke);
    if (!hadSource)
        return;
    if (m_stroke.points().isEmpty()) {
        m_sources = {QPointF(0, 0)};
        return;
    }
    // The stroke is already replaced here; the stored sources stay as they were.
    if (!hasOffset || !hasPixels(newSize))
        return;
    const QRectF box = strokeBoundingRect(newSize);
    // An offset of (20, 0) pixels and a new box corner at (35, 35) in 100x100 store (0.55, 0.35).
    m_sources = {normalised(offset + box.topLeft(), newSize)};
}

QRectF SpotFixInfo::strokeBoundingRect(const QRect &imageRect) const
{
    // The far edges are summed because QRect::right() and bottom() lie one pixel short of x +
    // width and y + height.
    return m_stroke.boundingRect(IntRect(imageRect.x(), imageRect.y(),
                                         imageRect.x() + imageRect.width(),
                                         imageRect.y() + imageRect.height()));
}

QRectF SpotFixInfo::strokeBoundingRect(const QSize &size) const
{
    return m_stroke.boundingRect(IntRect(0, 0, size.width(), size.height()));
}

bool SpotFixInfo::strokePointInPixels(int index, const QSize &size, QPointF *out) const
{
    const QPolygonF &points = m_stroke.points();
    if (index < 0 || index >= points.size())
        return false;
    *out = scaled(points.at(index), size);
    return true;
}

bool SpotFixInfo::sourceOffsetInPixels(const QSize &size, QPointF *out) const
{
    // A stroke without points has no box to measure from.
    if (!hasSource() || m_stroke.points().isEmpty())
        return false;
    *out = scaled(m_sources.first(), size) - strokeBoundingRect(size).topLeft();
    return true;
}

// The source box is the stroke box shifted, so the shift between the corners also leads from the
// first stroke point to its source. This undoes setStroke: corner (0.6, 0.4) less box corner (0.4,
// 0.4) gives (0.2, 0), and (0.5, 0.5) becomes (0.7, 0.5) again.
bool SpotFixInfo::firstSourcePoint(const QSize &size, QPointF *out) const
{
    QPointF offset;
    // Without pixels the offset cannot be brought back to the unit square.
    if (!hasPixels(size) || !sourceOffsetInPixels(size, &offset))
        return false;
    *out = m_stroke.points().first() + normalised(offset, size);
    return true;
}

void SpotFixInfo::setWidth(const QSize &size, double width)
{
    // Edited as a copy, since replaceStroke still needs the old stroke in m_stroke to measure the
    // offset.
    BrushStroke stroke = m_stroke;
    stroke.setWidth(width);
    replaceStroke(stroke, size, size);
}

void SpotFixInfo::setFeather(int feather, const QSize &size)
{
    BrushStroke stroke = m_stroke;
    stroke.setFeathering(feather);
    replaceStroke(stroke, size, size);
}

void SpotFixInfo::setOpacity(int opacity)
{
    // Opacity is kept as the stroke's pressure and set in place, without placing the source again.
    m_stroke.setPressure(opacity);
}

void SpotFixInfo::translate(const QPointF &delta)
{
    m_stroke.translate(delta);
}

void SpotFixInfo::transform(const QTransform &transform, const QSize &oldSize,
                            const QSize &newSize, double scale)
{
    QPointF source;
    // Leaves the whole spot unchanged, stroke included, when it has no source or no points or when
    // oldSize is empty.
    if (!firstSourcePoint(oldSize, &source))
        return;
    BrushStroke stroke = m_stroke;
    stroke.setPoints(transform.map(m_stroke.points()));
    stroke.setWidth(m_stroke.width() * scale);
    setStroke(stroke, transform.map(source), newSize);
}

void SpotFixInfo::flipRotate(bool rotateClockwise, bool rotateCounterClockwise,
                             bool flipHorizontal, bool flipVertical, const QSize &size)
{
    const bool rotates = rotateClockwise || rotateCounterClockwise;
    if (!rotates && !flipHorizontal && !flipVertical)
        return;
    QPointF source;
    if (!firstSourcePoint(size, &source))
        return;
    // The point is turned, not the stored corner: after a quarter turn the old top-left corner of
    // a box is no longer its top-left.
    source = flippedRotated(source, rotateClockwise, rotateCounterClockwise, flipHorizontal,
                            flipVertical);

    BrushStroke stroke = m_stroke;
    for (QPointF &point : stroke.points()) {
        point = flippedRotated(point, rotateClockwise, rotateCounterClockwise, flipHorizontal,
                               flipVertical);
    }
    // A quarter turn exchanges the sides; a mirror that comes with it works
    // in the turned image.
    const QSize placedIn = rotates ? size.transposed() : size;
    // For a 300x200 image a quarter turn measures the new box in 200x300, a mirror alone still in
    // 300x200.
    setStroke(stroke, source, placedIn);
}

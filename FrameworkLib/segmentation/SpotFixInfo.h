#pragma once

#include "BrushStroke.h"

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTransform>
#include <QUuid>

// One spot fix: the destination region as a brush stroke and the place the
// region is healed or cloned from. Points are normalised image coordinates;
// operations that need pixels take the image size from the caller.
//
// The stored source is the normalised top-left corner of the source region's
// box: the source region is the stroke box shifted by the source offset.
class SpotFixInfo
{
public:
    enum Blend { Clone = 1, Heal = 2 };

    SpotFixInfo();

    // Equal strokes, first sources (when both have one) and blend; the id
    // and the carried strings do not count.
    bool operator==(const SpotFixInfo &other) const;
    bool operator!=(const SpotFixInfo &other) const { return !(*this == other); }

    const QUuid &id() const { return m_id; }
    void setId(const QUuid &id) { m_id = id; }

    const QList<QPointF> &sources() const { return m_sources; }
    bool hasSource() const { return !m_sources.isEmpty(); }
    void clearSources() { m_sources.clear(); }
    void addSource(const QPointF &source) { m_sources.append(source); }
    void setSources(const QList<QPointF> &sources) { m_sources = sources; }

    const BrushStroke &stroke() const { return m_stroke; }
    // Takes the stroke's values; the sources stay as they are.
    void setBrushStroke(const BrushStroke &stroke);
    // Takes the stroke and places the source so that the first stroke point
    // is healed from `source` (normalised).
    void setStroke(const BrushStroke &stroke, const QPointF &source, const QSize &size);
    // Takes the stroke and keeps the pixel offset of the source region.
    void replaceStroke(const BrushStroke &stroke, const QSize &oldSize, const QSize &newSize);

    int blend() const { return m_blend; }
    void setBlend(int blend) { m_blend = blend; }

    const QStringList &strings() const { return m_strings; }
    void setStrings(const QStringList &strings) { m_strings = strings; }

    QRectF strokeBoundingRect(const QRect &imageRect) const;
    QRectF strokeBoundingRect(const QSize &size) const;
    bool strokePointInPixels(int index, const QSize &size, QPointF *out) const;
    // The pixel vector from the stroke box to the source box. False, leaving
    // out unchanged, without a source, for a stroke without points or for an
    // empty size.
    bool sourceOffsetInPixels(const QSize &size, QPointF *out) const;

    void setWidth(const QSize &size, double width);
    void setFeather(int feather, const QSize &size);
    void setOpacity(int opacity);
    // Moves the stroke; the source stays where it is.
    void translate(const QPointF &delta);
    // Maps stroke and source through a transform of normalised coordinates;
    // the stroke width is multiplied by scale.
    void transform(const QTransform &transform, const QSize &oldSize, const QSize &newSize,
                   double scale);
    // Quarter turns and mirroring of stroke and source; size is the image
    // size before the change.
    void flipRotate(bool rotateClockwise, bool rotateCounterClockwise, bool flipHorizontal,
                    bool flipVertical, const QSize &size);

private:
    // The normalised source point of the first stroke point; false when
    // there is none.
    bool firstSourcePoint(const QSize &size, QPointF *out) const;

    QUuid m_id;
    QList<QPointF> m_sources;
    BrushStroke m_stroke;
    int m_blend = Heal;
    QStringList m_strings;
};

// The name a spot fix travels under in variants and meta-object signatures.
using OneSpotFix = SpotFixInfo;
Q_DECLARE_METATYPE(OneSpotFix)

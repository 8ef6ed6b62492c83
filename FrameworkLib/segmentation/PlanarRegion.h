#pragma once

#include "RadialRegion.h"

// A straight band with soft edges about its centre line: on both sides
// (kind 2, planar) or on the negative side of the region's y axis only
// (kind 3, half planar, whose effect covers the whole positive side). The
// radial fields hold the band: radiusX its half-length, radiusY its width.
class PlanarRegion : public RadialRegion
{
public:
    // The half-length of the band in diagonals: it crosses any image.
    static constexpr float bandHalfLength = 50.0f;

    PlanarRegion();
    PlanarRegion(const PlanarRegion &other) = default;
    PlanarRegion &operator=(const PlanarRegion &other) = default;
    ~PlanarRegion() override;

    int type() const override { return kind; }
    QString toString() const override;
    void reset() override;
    void validate() override;
    int regionType() const override { return kind; }
    void drag(const QPointF &pos, int modifiers, const QPointF &pressPos, const SingleRegion &startState,
        const IntRect &image) override;
    void addShape(bool active, const IntRect &image, QPainterPath &path, bool withHandles,
        bool centerHandleVisible) const override;
    int hitTest(const QPointF &pos, bool active, const IntRect &image, float scale) const override;
    void buildPaths(QPainterPath &inner, QPainterPath &outer, QPolygonF &handles, QPointF &centerOut,
        const IntRect &image, float sizeFactor) const override;
    void fromJsonValue(const QJsonValue &value) override;

    float halfLength() const { return radiusX; }
    float width() const { return radiusY; }
    void setWidth(float w) { radiusY = w; }

    int kind = PlanarKind;
};

Q_DECLARE_METATYPE(PlanarRegion)

#pragma once

#include "SingleRegion.h"

#include <QMetaType>

class QJsonValue;

// An ellipse with a soft edge running from (1 - feather) to (1 + feather)
// times its radii. The planar region reuses its fields under planar meanings.
class RadialRegion : public SingleRegion
{
public:
    RadialRegion();
    RadialRegion(const RadialRegion &other) = default;
    RadialRegion &operator=(const RadialRegion &other) = default;
    ~RadialRegion() override;

    int type() const override { return RadialKind; }
    // The quoted field text: kind, inversion, centre, radii, angle, feather
    // and the pod index as "p<n>" when it is not 0.
    QString toString() const override;

    std::unique_ptr<SingleRegion> clone() const override;
    void reset() override;
    void validate() override;
    void appendFields(QStringList &list) const override;
    void parseFields(QStringList &list) override;
    int regionType() const override { return type(); }
    bool beginDrag(const QPointF &pos, int handle, const IntRect &image) override;
    void endDrag() override;
    void drag(const QPointF &pos, int modifiers, const QPointF &pressPos, const SingleRegion &startState,
        const IntRect &image) override;
    void addShape(bool active, const IntRect &image, QPainterPath &path, bool withHandles,
        bool centerHandleVisible) const override;
    int hitTest(const QPointF &pos, bool active, const IntRect &image, float scale) const override;
    float area() const override;
    float angleAt(const QPointF &pos, const IntRect &image) const override;
    QPointF centerInImage(const IntRect &image) const override;
    QPointF center() const override { return m_center; }
    void setCenterFromImagePoint(const QPointF &p, const IntRect &image) override;
    void setCenter(const QPointF &center) override { m_center = center; }
    void buildPaths(QPainterPath &inner, QPainterPath &outer, QPolygonF &handles, QPointF &centerOut,
        const IntRect &image, float sizeFactor) const override;
    void transform(const QTransform &t, double scale) override;
    void rotateFlip(bool clockwise, bool counterClockwise, bool flipX, bool flipY) override;

    // Reads a stroke-list string: the field text without quotes, optionally
    // followed by the opacity and the region number. A value of another
    // shape or kind leaves the region as it was.
    virtual void fromJsonValue(const QJsonValue &value);

    // 1 when the ellipse is small beside its handles, 0 when it is large.
    float compactness(const IntRect &image, float scale) const;
    void scaleSize(double k);
    void setAngle(float a) { angle = a; }

    bool operator==(const RadialRegion &other) const;
    bool operator!=(const RadialRegion &other) const { return !(*this == other); }

    float radiusX = 0.2f;
    float radiusY = 0.2f;
    float angle = 0.0f;
    float feather = 0.4f;

protected:
    // Frames shared with the planar region. D is the image diagonal in pixels.
    static float diagonal(const IntRect &image);
    static double diagonalDouble(const IntRect &image);
    static QPointF halfSize(const IntRect &image);
    static float pickTolerance(float scale);
    // A pixel point in the region's own frame.
    QPointF toLocal(const QPointF &p, const IntRect &image) const;
    // The pointer relative to the current centre in diagonal units.
    QPointF normalized(const QPointF &p, const IntRect &image) const;
    // The translation to the centre followed by the rotation.
    QTransform frame(const IntRect &image) const;
    // The region angle of a vector: its screen angle turned into radians clockwise.
    static double regionAngleOf(const QPointF &v);
    static float roundedAngle(float a);
    // The move of a drag, held to an axis or a diagonal when Shift is down.
    static QPointF moveOf(const QPointF &pos, const QPointF &pressPos, double diagonal, bool constrained);
    // The items of the field text from the kind on.
    QStringList textItems(int kind) const;
    // The common part of fromJsonValue once the kind is known to fit.
    void readItems(QStringList items);

    QPointF m_center;
};

Q_DECLARE_METATYPE(RadialRegion)

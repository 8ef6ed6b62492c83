#pragma once

#include "Stroke.h"

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QStringList>

#include <memory>

class QJsonValue;
class QTransform;

// A gradient region of a local adjustment: an ellipse or a band with soft
// edges, placed in units of the image diagonal relative to the image middle
// (lengths as fractions of the diagonal, angles in radians turning clockwise
// on screen). The preview edits it through its handles (hitTest, drag).
class SingleRegion : public Stroke
{
public:
    // Handle codes of hitTest, hoverHandle and dragHandle run 0..8.
    static constexpr int maximumHandle = 8;

    SingleRegion() = default;
    SingleRegion(const SingleRegion &) = default;
    SingleRegion &operator=(const SingleRegion &) = default;
    ~SingleRegion() override;

    QRectF boundingRect(const IntRect &image) const override;

    virtual std::unique_ptr<SingleRegion> clone() const = 0;
    // Returns the geometry to the defaults; inversion, pod index, opacity and number stay.
    virtual void reset();
    // Repairs fields that a stored form or an edit left out of range.
    virtual void validate();
    virtual void appendFields(QStringList &list) const;
    virtual void parseFields(QStringList &list);
    virtual int regionType() const = 0;
    virtual bool beginDrag(const QPointF &pos, int handle, const IntRect &image);
    virtual void endDrag();
    virtual void drag(const QPointF &pos, int modifiers, const QPointF &pressPos, const SingleRegion &startState,
        const IntRect &image);
    virtual void addShape(bool active, const IntRect &image, QPainterPath &path, bool withHandles,
        bool centerHandleVisible) const = 0;
    virtual int hitTest(const QPointF &pos, bool active, const IntRect &image, float scale) const;
    virtual float area() const = 0;
    virtual float angleAt(const QPointF &pos, const IntRect &image) const;
    virtual QPointF centerInImage(const IntRect &image) const = 0;
    virtual QPointF center() const = 0;
    virtual void setCenterFromImagePoint(const QPointF &p, const IntRect &image) = 0;
    virtual void setCenter(const QPointF &center) = 0;
    virtual void buildPaths(QPainterPath &inner, QPainterPath &outer, QPolygonF &handles, QPointF &centerOut,
        const IntRect &image, float sizeFactor) const = 0;
    virtual void transform(const QTransform &t, double scale);
    virtual void rotateFlip(bool clockwise, bool counterClockwise, bool flipX, bool flipY);
    virtual void reservedHook();

    // "Radial", "Planar" or "Half Planar", followed by the region number when it has one.
    QString displayName() const;
    // The kind a stroke-list string names by its first character, or 0.
    static int kindOfJsonValue(const QJsonValue &value);

    // While the application shows the original image no handle answers.
    static void setShowOriginalActive(bool active);
    static bool isShowOriginalActive();

    int hoverHandle = 0;
    int dragHandle = 0;
    float opacity = 1.0f;
    quint32 reserved[4] = {0, 0, 0, 0};
    int regionNumber = 0;
};

using SingleRegionPtr = std::shared_ptr<SingleRegion>;

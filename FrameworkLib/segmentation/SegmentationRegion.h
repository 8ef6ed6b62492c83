#pragma once

#include "Stroke.h"

#include <QList>
#include <QTransform>
#include <QUuid>

class CoordinatePolygon;
class QJsonObject;

// The layer-mask stroke that carries an automatic segmentation: the user's
// marks and the settings applied to the segmented mask. The region owns its
// marks; copies are deep and keep the region's identity (its QUuid), so a
// copy can go to another thread.
class SegmentationRegion : public Stroke
{
public:
    // Limits on what a stored form may bring.
    static constexpr int maximumPolygons = 1000;
    static constexpr int maximumCoordinates = 1000000;
    // The range of the expand setting, in pixels of the mask.
    static constexpr double maximumExpand = 11.0;

    explicit SegmentationRegion(int podIndex = 0);
    SegmentationRegion(const SegmentationRegion &other);
    SegmentationRegion &operator=(const SegmentationRegion &other);
    ~SegmentationRegion() override;

    int type() const override { return SegmentationKind; }
    QRectF boundingRect(const IntRect &area) const override;
    // The compact JSON form.
    QString toString() const override;
    // Replaces the content by a stored region object; an object of another
    // stroke type leaves the region as it was.
    void fromJson(const QJsonObject &object);

    void reset();
    bool operator==(const SegmentationRegion &other) const;
    bool operator!=(const SegmentationRegion &other) const { return !(*this == other); }

    const QUuid &uuid() const { return m_uuid; }
    void setUuid(const QUuid &uuid) { m_uuid = uuid; }
    int nextIdentifier() const { return m_nextIdentifier; }
    void setNextIdentifier(int identifier) { m_nextIdentifier = identifier; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    int matting() const { return m_matting; }
    void setMatting(int matting) { m_matting = matting; }
    double expand() const { return m_expand; }
    void setExpand(double expand) { m_expand = expand; }
    int opacity() const { return m_opacity; }
    void setOpacity(int opacity) { m_opacity = opacity; }

    const QList<CoordinatePolygon *> &polygons() const { return m_polygons; }
    // A new mark of the given type with the next identifier; markers get a
    // base width of 2, polygons 1.
    CoordinatePolygon *addPolygon(int type);
    // Takes ownership; a mark numbered 0 gets the next identifier. Null is ignored.
    void appendPolygon(CoordinatePolygon *polygon);
    // Deletes the mark at index; out-of-range indexes are ignored.
    void removePolygon(int index);
    void clearPolygons();
    // The first lasso marker, or -1.
    int lassoMarkerIndex() const;

    void rotateLeft();
    void rotateRight();
    void flipHorizontal();
    void flipVertical();
    // A general transform of the stroke list leaves the marks where they are.
    void applyTransform(const QTransform &transform);

private:
    void copyFrom(const SegmentationRegion &other);

    QUuid m_uuid;
    int m_nextIdentifier = 1;
    bool m_enabled = true;
    int m_matting = 1;
    double m_expand = 0.0;
    int m_opacity = 100;
    QList<CoordinatePolygon *> m_polygons;
};

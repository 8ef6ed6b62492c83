#pragma once

#include "CoordinateData.h"

#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>

class QJsonObject;
class QPainter;

// One mark that guides the automatic mask segmentation: a polygon that
// includes or excludes its area, or a marker (a line of constant width) over
// the subject's border, an area to include or exclude, or a lasso.
//
// Coordinates are normalised per axis to the rectangle the mark is drawn in,
// so a mark stays on the image content whatever that rectangle's size. The
// mark is drawn as a thick line: a round dot at every point joined by
// four-sided segments as wide as the dots at their ends. The outline pieces
// are cached for the last rectangle asked for.
class CoordinatePolygon : public QObject
{
    Q_OBJECT

public:
    enum Type { PolygonType = 0, MarkerType = 1 };
    enum RegionType { StandardRegion = 0, DifferenceRegion = 1 };
    enum MarkerSubType { Border = 0, Include = 1, Exclude = 2, Lasso = 3 };

    // Most coordinates one mark takes from a stored form.
    static constexpr int maximumCoordinates = 100000;
    // Below this width in pixels a point draws no segment.
    static constexpr double widthThreshold = 0.005;

    explicit CoordinatePolygon(QObject *parent = nullptr);
    // Copies carry every value and the points, never the parent or the outline cache.
    CoordinatePolygon(const CoordinatePolygon &other);
    CoordinatePolygon &operator=(const CoordinatePolygon &other);
    ~CoordinatePolygon() override;

    void reset();
    bool isDefault() const;

    double baseWidth() const { return m_baseWidth; }
    void setBaseWidth(double width);
    int type() const { return m_type; }
    void setType(int type);
    int regionType() const { return m_regionType; }
    void setRegionType(int regionType) { m_regionType = regionType; }
    bool polygonComplete() const { return m_complete; }
    void setPolygonComplete(bool complete) { m_complete = complete; }
    bool isInclude() const { return m_include; }
    void setInclude(bool include) { m_include = include; }
    int subType() const { return m_subType; }
    void setSubType(int subType);
    double borderPaddingWidth() const { return m_borderPaddingWidth; }
    void setBorderPaddingWidth(double width);
    int identifier() const { return m_identifier; }
    void setIdentifier(int identifier) { m_identifier = identifier; }

    const QList<CoordinateData> &coordinateData() const { return m_coordinates; }
    int coordinateCount() const { return m_coordinates.size(); }
    // The caller keeps 0 <= index < coordinateCount().
    const CoordinateData &coordinateAt(int index) const { return m_coordinates.at(index); }
    void appendCoordinate(const CoordinateData &data);
    // The caller keeps 0 <= index <= coordinateCount(); at the end it appends.
    void insertCoordinate(int index, const CoordinateData &data);
    // Out-of-range indexes are ignored.
    void setCoordinate(int index, const CoordinateData &data);
    void removeCoordinate(int index);

    static QPointF fromNormalized(const QRectF &rect, const QPointF &point);
    // The rectangle must have a non-zero width and height.
    static QPointF toNormalized(const QRectF &rect, const QPointF &point);
    static void fromNormalized(QList<CoordinateData> &list, const QRectF &rect);

    QList<QPointF> points() const;
    QList<QPointF> points(const QRectF &rect) const;
    // The mapped points followed by the first one again.
    QPolygonF polygonF(const QRectF &rect) const;

    // Quarter turns and mirrors of the image.
    void rotateLeft();
    void rotateRight();
    void flipHorizontal();
    void flipVertical();

    bool operator==(const CoordinatePolygon &other) const;
    bool operator!=(const CoordinatePolygon &other) const { return !(*this == other); }

    QString displayName() const;
    QString detailedName() const;

    // The stored form: inserts the polygon's keys into object.
    void toJson(QJsonObject &object) const;
    // Replaces the content by the object's; missing or mistyped values keep
    // their defaults, and at most coordinateLimit points are taken.
    void fromJson(const QJsonObject &object, int coordinateLimit = maximumCoordinates);

    // The drawn area in rect: the padded outline for an include or exclude
    // marker unless ignorePadding, otherwise the line itself.
    QPainterPath outline(const QRectF &rect, bool ignorePadding) const;
    // The box of the dots of all points; does not touch the cache.
    QRectF boundingRect(const QRectF &rect) const;
    // Draws the mark with the painter's current brush.
    void paint(QPainter *painter, const QRectF &rect, bool ignorePadding) const;

    // The segment from `from` to `to` (positions and widths in pixels), with
    // the wedge that joins it to the segment arriving from `before`.
    static QPolygonF segmentQuad(const CoordinateData &before, const CoordinateData &from, const CoordinateData &to);
    // The segment from the last point back to the first of a complete polygon.
    QPolygonF closingSegment(const QRectF &rect) const;
    bool isOutlineCached() const { return m_cache.valid; }

private:
    struct OutlineCache
    {
        bool valid = false;
        QPainterPath basePath;
        QPainterPath paddedPath;
        QList<QPolygonF> baseSegments;
        QList<QRectF> baseDots;
        QList<QPolygonF> paddedSegments;
        QList<QRectF> paddedDots;
        QRectF rect = QRectF(0, 0, 0, 0);
    };

    void copyValues(const CoordinatePolygon &other);
    void invalidateOutline() { m_cache.valid = false; }
    bool isPaddedMarker() const;
    double basePixelWidth(const QRectF &rect) const;
    // The points mapped into rect with their widths in pixels.
    CoordinateData workingPoint(const QRectF &rect, int index) const;
    QList<CoordinateData> workingPoints(const QRectF &rect) const;
    void updateOutline(const QRectF &rect) const;
    void rebuildOutline(const QRectF &rect) const;
    void buildOutlinePieces(const QRectF &rect) const;
    void extendOutline();
    void mapCoordinates(QPointF (*map)(const QPointF &));

    QList<CoordinateData> m_coordinates;
    double m_baseWidth = 0.1;
    int m_type = PolygonType;
    int m_regionType = StandardRegion;
    bool m_complete = false;
    bool m_include = true;
    int m_subType = Border;
    double m_borderPaddingWidth = 10.0;
    int m_identifier = 0;
    mutable OutlineCache m_cache;
};

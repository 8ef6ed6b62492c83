#pragma once

#include "CoordinateData.h"

#include <QAbstractItemModel>
#include <QPainterPath>
#include <QPolygonF>

class CoordinatePolygon;
class QItemSelectionModel;
class QPainter;
class SegmentationRegion;

// The marks of one segmentation region as a two-level item model: the marks
// are the top-level rows and each mark's coordinates its child rows. The
// region is not owned and must outlive the model; the model keeps the
// current mark and coordinate in its two selection models.
class SegmentationModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum SegmentationRole {
        SegmentationItemLevel = Qt::UserRole + 1,
        SegmentationWidth,
        SegmentationComplete,
        SegmentationType,
        SegmentationRegionType,
        SegmentationInclude,
        SegmentationSubType,
        SegmentationCoordinate,
        SegmentationGrouped,
        SegmentationBorderPaddingWidth,
        SegmentationIdentifier,
    };
    enum SegmentationLevel { SegmentationLevelPolygon = 0, SegmentationLevelCoordinate = 1 };

    explicit SegmentationModel(SegmentationRegion *region, QObject *parent = nullptr);
    ~SegmentationModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    QModelIndex appendPolygon(int type);
    QModelIndex appendCoordinate(const QModelIndex &polygon, const CoordinateData &data);
    QModelIndex insertCoordinate(const QModelIndex &polygon, int row, const CoordinateData &data);
    int ungroupedCount(const QModelIndex &polygon) const;
    // Each ungrouped coordinate with the runs of grouped ones beside it and
    // the ungrouped ones that close those runs, sorted by row.
    QModelIndexList groupedIndexes(const QModelIndexList &indexes) const;

    QList<CoordinateData> coordinateData(const QModelIndex &polygon) const;
    QList<QPointF> coordinates(const QModelIndex &polygon) const;
    QList<QPointF> points(const QModelIndex &polygon, const QRectF &rect) const;
    QPolygonF polygonF(const QModelIndex &polygon, const QRectF &rect) const;
    QPainterPath outline(const QModelIndex &polygon, const QRectF &rect, bool ignorePadding) const;
    void paint(QPainter *painter, const QModelIndex &polygon, const QRectF &rect, bool ignorePadding) const;
    int lassoMarkerRow() const;

    // Copies region into the model's own region and selects the mark at
    // polygonRow with its last selectable coordinate; a negative row selects
    // nothing. A row past the given region's marks changes nothing.
    void setSegmentationRegion(const SegmentationRegion &region, int polygonRow);

    QItemSelectionModel *polygonSelectionModel() const { return m_polygonSelection; }
    QItemSelectionModel *coordinateSelectionModel() const { return m_coordinateSelection; }

    // The coordinate branch of setData without the change notification.
    bool setCoordinateData(CoordinatePolygon *polygon, int row, const QVariant &value, int role);
    // The top-level branch of removeRows.
    bool removePolygons(int row, int count);

private:
    // The mark a top-level index stands for; null for other indexes.
    CoordinatePolygon *polygonAt(const QModelIndex &index) const;
    // The mark whose coordinate a child index stands for; null for other indexes.
    CoordinatePolygon *owningPolygon(const QModelIndex &index) const;
    bool removeCoordinates(int row, int count, const QModelIndex &parent);
    bool setPolygonData(CoordinatePolygon *polygon, const QVariant &value, int role);

    QItemSelectionModel *m_polygonSelection;
    QItemSelectionModel *m_coordinateSelection;
    SegmentationRegion *m_region;
};

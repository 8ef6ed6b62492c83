#pragma once

#include "CoordinatePreviewControl.h"
#include "SegmentationRegion.h"

#include <QColor>

class SegmentationModel;

// The selection polygons over the preview: clicks add the points of a
// polygon that includes (or excludes) its area from the automatic
// selection, a click on its first point or a double click closes it. Each
// change is reported with a description for the undo step.
class PolygonPreviewControl : public CoordinatePreviewControl
{
    Q_OBJECT

public:
    PolygonPreviewControl();
    ~PolygonPreviewControl() override;

    void SetValueWithKey(int, QVariant) override {}
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    const SegmentationRegion& region() const { return segmentation; }
    void setRegion(const SegmentationRegion& region);
    SegmentationModel* model() const { return polygons; }
    // New polygons include their area, or exclude it.
    void setInclude(bool include) { includeNext = include; }
    bool includes() const { return includeNext; }
    // A drag draws a freehand lasso round what the selection takes; its
    // traced outline follows from the mask.
    void setLassoMode(bool lasso) { lassoMode = lasso; }
    bool isLassoMode() const { return lassoMode; }
    // How the selection is drawn: its colour and opacity, and an outline
    // along the inside of each polygon. Kept from one run to the next.
    QColor overlayColor() const { return colour; }
    void setOverlayColor(const QColor& color);
    double overlayOpacity() const { return opacity; }
    void setOverlayOpacity(double opacity);
    bool interiorOutline() const { return interior; }
    void setInteriorOutline(bool interiorOutline);
    // The open polygon's row, or -1.
    int openPolygon() const { return open; }
    // A point of the image (control coordinates) in the -1..1 coordinates
    // of a selection.
    QPointF toSelection(const QPointF& p) const;
    void clear();

signals:
    void segmentationChanged(const QString& description, bool bulkChange);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool closeOpenPolygon();

    SegmentationRegion segmentation;
    SegmentationModel* polygons = nullptr;
    bool includeNext = true;
    int open = -1;
    bool lassoMode = false;
    // The lasso being drawn, or -1.
    int lassoRow = -1;
    QPointF lastLassoPoint;
    QColor colour;
    double opacity = 0.75;
    bool interior = false;
};

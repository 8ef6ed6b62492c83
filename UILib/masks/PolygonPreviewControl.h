#pragma once

#include "CoordinatePreviewControl.h"
#include "SegmentationRegion.h"

#include <QColor>
#include <QItemSelectionModel>
#include <QModelIndex>
#include <QLineF>
#include <QPair>
#include <QVector>

#include <functional>

class ContextGrabber;
class QTimer;
class SegmentationModel;

// The selection polygons and markers over the preview. Clicks add the points
// of a polygon that includes (or excludes) its area from the automatic
// selection; a click on its first point or a double click on its last closes
// it. Points are caught and dragged, inserted on an edge, selected by a
// rectangle, nudged with the arrows and deleted. Markers are freehand strokes
// over what the selection takes, leaves out or follows as a border. Each
// finished change is reported with a description for the undo step.
class PolygonPreviewControl : public CoordinatePreviewControl
{
    Q_OBJECT

public:
    PolygonPreviewControl();
    ~PolygonPreviewControl() override;

    void SetValueWithKey(int, QVariant) override {}
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Started while the Selection sub-panel is in use: enabled, shown and
    // taking Delete, the arrows and the selection keys. Showing and hiding
    // with the pointer (the pins policy) does not stop it.
    void setRunning(bool running);
    // While the guard answers true (a click just closed a popup), presses
    // pass through.
    void setClickGuard(std::function<bool()> guard) { clickGuard = std::move(guard); }
    bool isRunning() const { return running; }
    // A freehand trace or a drag of points is under way.
    bool isGestureRunning() const { return strokeActive || dragging; }

    const SegmentationRegion& region() const { return segmentation; }
    // Loads a region; the entry at currentRow (when there is one) stays current.
    void setRegion(const SegmentationRegion& region, int currentRow = -1);
    SegmentationModel* model() const { return polygons; }
    // The current entry's row, or -1.
    int currentRow() const;
    void setCurrentRow(int row);

    // What a press draws next: a polygon that includes or excludes its area,
    // or a marker of a sub-type (CoordinatePolygon::MarkerSubType).
    void setInclude(bool include);
    bool includes() const { return includeNext; }
    // regionType: a standard marker, or the difference brush's
    // (CoordinatePolygon::RegionType).
    void setMarkerTool(int markerSubType, int regionType = 0);
    void setPolygonTool();
    int markerRegionType() const { return nextRegionType; }
    // An empty entry of a kind, made current: what the next press draws into.
    // withDefaultWidth: a polygon gets the last width chosen (defaultWidth).
    void addEntry(int type, int regionType, bool include, int markerSubType, bool withDefaultWidth);
    // The current entry, while it has no points, takes another kind.
    bool changeEmptyEntry(int type, int regionType, bool include, int markerSubType);
    // Takes out the lasso marker alone, keeping what it traced.
    bool removeLassoMarker();
    bool isMarkerTool() const { return markerTool; }
    int markerSubType() const { return nextMarkerSubType; }
    // The sub-type the next marker stroke gets: the current marker's own
    // (the tool's before there is one); while Alt is held over an include or
    // exclude marker, the other one.
    int effectiveMarkerSubType() const { return markerSubTypeOverride ? markerSubTypeOverride : ownMarkerSubType(); }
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
    // The current entry's row while it is a polygon still open, or -1.
    int openPolygon() const;
    // A point of the image (control coordinates) in the -1..1 coordinates
    // of a selection.
    QPointF toSelection(const QPointF& p) const;
    void clear();
    // Removes every polygon and marker, keeping the region's other settings.
    void clearPolygons();

    // The current entry's width (the default for new polygons without one),
    // a marker's border padding, and the current point's relative width.
    double currentWidth() const;
    double currentBorderWidth() const;
    double currentPointWidth() const;
    bool currentIsMarkerEntry() const { return currentIsMarker(); }
    int currentMarkerSubType() const;
    // The current entry's kind: a polygon's include flag, a marker's sub-type.
    bool currentInclude() const;
    void setCurrentInclude(bool include);
    void setCurrentMarkerSubType(int markerSubType);
    void setWidth(double width);
    void setBorderWidth(double width);
    // Every selected point, with the freehand samples beside it.
    void setSelectedWidth(double width);
    // An empty polygon when the selection holds none, so the region's own
    // options have something to keep them; true when one was added.
    bool ensureEntry();
    bool hasLasso() const;
    // The row of a lasso marker no longer being drawn, or -1.
    int finishedLasso() const;
    // On the current entry, a drawn lasso: its points go with what it traced
    // ("Clear"), or the receiver of removeSelectedPolygon takes it away and
    // keeps what it traced (commit). False when the current entry is none.
    bool clearLasso();
    bool commitLasso();
    // The region's edge options: grow or shrink, matting, opacity, and the
    // switch of the whole selection.
    void setEdgeOptions(double expand, int matting, int opacity, bool enabled);

    // A wheel turn of steps over the preview at p: near a point it widens the
    // point (the selected ones with it), near an edge the polygon, near a
    // marker's point the marker; elsewhere over a marker it sizes the marker
    // brush. Alt works the border padding of markers. True when the wheel is
    // taken (always while an entry is current), so it does not zoom.
    bool wheelTurned(int steps, Qt::KeyboardModifiers modifiers, const QPointF& p);
    double markerBrushWidth() const { return markerWidth; }
    // Alt over a polygon: the pointer becomes a brush circle whose points
    // get freehandWidth (the current point's width when it began).
    bool isFreehandMode() const { return freehandMode; }
    double freehandBrushWidth() const { return freehandWidth; }
    // The brush circle's radius on the image rectangle, in item units.
    double freehandBrushRadius(const QRectF& image) const;
    double markerBrushPadding() const { return markerPadding; }

    // Hit distances, in view pixels.
    static constexpr double pointHitRadius = 10.0;
    static constexpr double edgeHitDistance = 13.0;
    // The width a marker chosen from the panel starts with.
    static constexpr double kNewMarkerWidth = 2.0;

public slots:
    // The entry to show highlighted (the chooser's hovered one), -1 none.
    void setOverrideIndex(int overrideIndex);
    void selectAll();
    void deselectAll();
    void deselectAllOthers();
    void invertSelection();
    // Removes the selected points of the current polygon; a marker goes whole.
    void deleteSelected();
    // Moves the selected points one pixel (ten with Shift); with Alt it steps
    // the current point instead.
    void arrowActionRequested(int key, Qt::KeyboardModifiers modifiers);
public:
    // Removes the current entry; the next one (or the new last) becomes
    // current. False when there is none.
    bool removeCurrent();

signals:
    void segmentationChanged(const QString& description, bool bulkChange);
    void runningChanged(bool running);
    void markerAdded(int markerSubType);
    void effectiveMarkerSubTypeChanged(int markerSubType);
    // A press caught another entry's handle: the panel makes that entry the
    // chosen one.
    void selectPolygon(int row);
    // Alt let go after its strokes made the other kind current: the tool
    // the user had before is asked back.
    void requestMarkerSubType(int markerSubType);
    // The current entry is to go whole: its last point was deleted, or it is
    // a marker.
    void removeSelectedPolygon();
    void currentRowChanged(int row);
    // Delete and the arrows were given up (no point selected, or stopped).
    void keyContextsReleased();

protected:
    // The item's handlers below leave the widget's of the same names in reach.
    using QWidget::mousePressEvent;
    using QWidget::mouseMoveEvent;
    using QWidget::mouseReleaseEvent;
    using QWidget::mouseDoubleClickEvent;
    using QWidget::contextMenuEvent;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    bool sceneEvent(QEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    QModelIndex currentEntry() const;
    // Every point of the current entry, selected as asked; false without one.
    bool selectEveryPoint(QItemSelectionModel::SelectionFlags how);
    bool currentIsMarker() const;
    // The current marker's sub-type, or the tool's while no marker drawn
    // the marker way is current.
    int ownMarkerSubType() const;
    // Alt let go (or the pointer gone): the kind swapped back, and the tool
    // the user had before Alt asked back from the panel.
    void endMarkerOverride();
    // The row of a polygon the lasso traced with a point near p, or -1.
    int lassoResultAt(int lasso, const QPointF& p) const;
    QPointF local(const QModelIndex& coordinate) const;
    QModelIndex nearestCoordinate(const QModelIndex& entry, const QPointF& p, double& distance) const;
    // The first point of the nearest edge of the current polygon within reach.
    int nearestEdge(const QPointF& p, double& distance) const;
    // Another entry whose handle (a polygon's last point, a marker's first) is near p.
    QModelIndex nearestOtherHandle(const QPointF& p, double& distance) const;
    QModelIndex currentOrNewPolygon();
    void makeCurrent(const QModelIndex& entry);
    void selectCoordinate(const QModelIndex& coordinate);
    void moveDraggedCoordinates(const QPointF& p, bool constrain);
    // Points of the current entry follow the pointer.
    bool draggingPoints() const;
    void pressOnPolygon(const QPointF& p, Qt::KeyboardModifiers modifiers);
    void pressShiftAfter(const QModelIndex& current, const QPointF& p);
    void pressOnMarker(const QPointF& p, Qt::KeyboardModifiers modifiers);
    void toggleCoordinate(const QModelIndex& hit);
    // Alt and a press: a freehand run of points, from a point caught or a new one.
    void pressFreehand(const QPointF& p);
    void finishPress(const QPointF& p, Qt::KeyboardModifiers modifiers);
    void releaseOnPolygon(const QPointF& p, Qt::KeyboardModifiers modifiers);
    void releaseOnMarker();
    // What a lasso traced before it was drawn again.
    void dropLassoResults(const QModelIndex& lasso);
    void resetPress();
    void holdClosedHand();
    void releaseClosedHand();
    // Ends a press that loses the focus or the view before its release.
    void abandonPress();
    void updateGrabbers();
    void updateHoverCursor(const QPointF& p);
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    bool paintsMarkerBrush() const;
    void setLassoLine(const QModelIndex& lasso);
    void paintMarkerBrush(QPainter* painter, const QRectF& image);
    // The current entry changed in kind or place: tell and repaint; true.
    bool showEntryChange();
    // An entry's kind with the widths a new one of that kind gets.
    void setEntryKind(const QModelIndex& entry, int type, int regionType, bool include, int markerSubType);
    void enterFreehandMode();
    void leaveFreehandMode();
    void paintFreehandBrush(QPainter* painter, const QRectF& image);
    void paintEntry(QPainter* painter, int row, const QRectF& image, bool highlighted);
    // A marker's sign at its point: a plus to include, a cross to exclude,
    // a rising stroke for a border; none for a lasso.
    void paintMarkerSymbol(QPainter* painter, const QPointF& at, int subType) const;
    // The sign's strokes, 3 units out from its point.
    static QVector<QLineF> markerSign(const QPointF& at, int subType);
    // The brush circle's pens: the style's "Text" colour and its "COLOR8"
    // accent.
    static QPair<QColor, QColor> brushTones();
    // The overlay colour at that opacity.
    QColor overlayTone(double alpha) const;

    SegmentationRegion segmentation;
    SegmentationModel* polygons = nullptr;
    ContextGrabber* deleteGrabber = nullptr;
    std::function<bool()> clickGuard;
    ContextGrabber* arrowsGrabber = nullptr;
    bool running = false;
    bool includeNext = true;
    bool markerTool = false;
    int nextMarkerSubType = 1;
    int nextRegionType = 0;
    bool freehandMode = false;
    double freehandWidth = 1.0;
    bool lassoMode = false;
    QColor colour;
    double opacity = 0.3;
    bool interior = false;
    double defaultWidth = 1.0;
    double markerWidth = 2.0;
    double markerPadding = 10.0;

    // The gesture under way.
    bool pressPending = false;
    bool dragging = false;
    bool strokeActive = false;
    bool doubleClicked = false;
    // The closed hand shown while a point or a marker is held.
    bool overrideCursorSet = false;
    QPointF pressPosition;
    QPersistentModelIndex dragIndex;
    QPointF dragOrigin;
    // The pointer's last place in a drag, where Shift re-places the point.
    QPointF dragPointer;
    QPointF rubberBandEnd;
    bool rubberBand = false;
    // Where the pointer hovers, for the marker brush; invalid when away.
    QPointF hoverPosition;
    bool hovering = false;
    int overrideIndex = -1;
    int markerSubTypeOverride = 0;

public:
    int highlightedIndex() const { return overrideIndex; }
};

// The pointer and key gestures of the selection polygons and markers: points
// are caught, dragged, inserted on an edge or added by a click; a rectangle
// selects points; a press draws a marker stroke or catches a marker by its
// first point.
#include "PolygonPreviewControl.h"
#include "ToolCursors.h"

#include "CoordinatePolygon.h"
#include "MainGraphicsView.h"
#include "MainScene.h"
#include "MainView.h"
#include "SegmentationModel.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineF>
#include <QtMath>

#include <algorithm>

namespace {

// Marker samples closer than this to the previous one are not kept.
constexpr double kMarkerSampleSpacing = 4.0;

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

QModelIndexList sortedSelection(const QItemSelectionModel* selection)
{
    QModelIndexList list = selection->selectedIndexes();
    std::sort(list.begin(), list.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return list;
}

// The point moved onto the nearest of the eight 45° directions from anchor.
QPointF constrainTo45Degrees(const QPointF& anchor, const QPointF& point)
{
    const QLineF line(anchor, point);
    if (line.length() < QApplication::startDragDistance())
        return point;
    const double step = 45.0;
    const double angle = std::round(line.angle() / step) * step;
    QLineF snapped = QLineF::fromPolar(1.0, angle).translated(anchor);
    // The foot of the perpendicular on the snapped direction.
    const QPointF d = snapped.p2() - snapped.p1();
    const double along = QPointF::dotProduct(point - anchor, d);
    return anchor + d * along;
}

} // namespace

QModelIndex PolygonPreviewControl::nearestCoordinate(const QModelIndex& entry, const QPointF& p, double& distance) const
{
    distance = -1;
    QModelIndex best;
    if (!entry.isValid())
        return best;
    const QList<CoordinateData> data = polygons->coordinateData(entry);
    const QRectF image = imageRect();
    for (int i = 0; i < data.size(); ++i) {
        if (data.at(i)._isGrouped)
            continue;
        const double d = QLineF(CoordinatePolygon::fromNormalized(image, data.at(i)._coordinate), p).length();
        if (!best.isValid() || d < distance) {
            best = polygons->index(i, 0, entry);
            distance = d;
        }
    }
    return best;
}

int PolygonPreviewControl::nearestEdge(const QPointF& p, double& distance) const
{
    distance = -1;
    const QModelIndex entry = currentEntry();
    if (!entry.isValid())
        return -1;
    const QList<QPointF> points = polygons->points(entry, imageRect());
    const int n = points.size();
    if (n < 2)
        return -1;
    const bool closed = polygons->data(entry, SegmentationModel::SegmentationComplete).toBool();
    int best = -1;
    for (int i = 0; i < (closed ? n : n - 1); ++i) {
        double d = 0;
        QPointF foot;
        if (!distanceToSegment(QLineF(points.at(i), points.at((i + 1) % n)), p, d, foot))
            continue;
        if (best < 0 || d < distance) {
            best = i;
            distance = d;
        }
    }
    return best;
}

QModelIndex PolygonPreviewControl::nearestOtherHandle(const QPointF& p, double& distance) const
{
    distance = -1;
    QModelIndex best;
    if (polygons->rowCount() < 2)
        return best;
    const QRectF image = imageRect();
    for (int row = 0; row < polygons->rowCount(); ++row) {
        const QModelIndex entry = polygons->index(row, 0);
        const int n = polygons->rowCount(entry);
        if (entry == currentEntry() || n == 0)
            continue;
        const bool marker =
            polygons->data(entry, SegmentationModel::SegmentationType).toInt() == CoordinatePolygon::MarkerType;
        if (marker && polygons->data(entry, SegmentationModel::SegmentationSubType).toInt() == CoordinatePolygon::Lasso)
            continue;
        const QModelIndex handle = polygons->index(marker ? 0 : n - 1, 0, entry);
        const double d = QLineF(local(handle), p).length();
        if (!best.isValid() || d < distance) {
            best = entry;
            distance = d;
        }
        Q_UNUSED(image);
    }
    return best;
}

QModelIndex PolygonPreviewControl::currentOrNewPolygon()
{
    const QModelIndex entry = currentEntry();
    if (entry.isValid())
        return entry;
    const QModelIndex made = polygons->appendPolygon(CoordinatePolygon::PolygonType);
    polygons->setData(made, defaultWidth, SegmentationModel::SegmentationWidth);
    polygons->setData(made, includeNext, SegmentationModel::SegmentationInclude);
    // It is current at once, so the next click adds to it.
    makeCurrent(made);
    return made;
}

void PolygonPreviewControl::holdClosedHand()
{
    // Over the whole application: the pointer may leave the item mid-drag.
    if (overrideCursorSet)
        return;
    QApplication::setOverrideCursor(Qt::ClosedHandCursor);
    overrideCursorSet = true;
}

void PolygonPreviewControl::releaseClosedHand()
{
    if (!overrideCursorSet)
        return;
    QApplication::restoreOverrideCursor();
    overrideCursorSet = false;
}

void PolygonPreviewControl::resetPress()
{
    releaseClosedHand();
    pressPending = false;
    pressPosition = QPointF();
    dragIndex = QModelIndex();
    dragOrigin = QPointF();
}

int PolygonPreviewControl::lassoResultAt(int lasso, const QPointF& p) const
{
    const CoordinatePolygon* marker = segmentation.polygons().value(lasso);
    if (!marker)
        return -1;
    for (int row = lasso + 1; row < polygons->rowCount(); ++row) {
        double d = -1;
        if (segmentation.polygons().at(row)->identifier() == marker->identifier()
            && nearestCoordinate(polygons->index(row, 0), p, d).isValid() && d < pointHitRadius)
            return row;
    }
    return -1;
}

void PolygonPreviewControl::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if ((clickGuard && clickGuard()) || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    const QPointF at = event->pos();
    const QPointF c = toSelection(at);
    // Nothing shown: no gesture.
    if (!qIsFinite(c.x()) || !qIsFinite(c.y()))
        return;
    if (lassoMode || markerTool || currentIsMarker())
        pressOnMarker(at, event->modifiers());
    else if (event->modifiers() & Qt::AltModifier)
        pressFreehand(at);
    else
        pressOnPolygon(at, event->modifiers());
}

void PolygonPreviewControl::pressFreehand(const QPointF& p)
{
    const QPointF c = toSelection(p);
    if (!qIsFinite(c.x()) || !qIsFinite(c.y()) || qAbs(c.x()) > 1.0 || qAbs(c.y()) > 1.0)
        return;
    pressPending = true;
    pressPosition = p;
    QModelIndex entry = currentEntry();
    double pointDistance = -1, edgeDistance = -1, otherDistance = -1;
    const QModelIndex hit = nearestCoordinate(entry, p, pointDistance);
    const bool onPoint = hit.isValid() && pointDistance < pointHitRadius;
    const int edge = onPoint ? -1 : nearestEdge(p, edgeDistance);
    const bool onEdge = edge >= 0 && edgeDistance < edgeHitDistance;
    const QModelIndex other = onPoint || onEdge ? QModelIndex() : nearestOtherHandle(p, otherDistance);
    if (onPoint) {
        // The stroke runs on from this point, with the brush's width.
        enterFreehandMode();
        selectCoordinate(hit);
        dragIndex = hit;
    } else if (other.isValid() && otherDistance < pointHitRadius) {
        // Another polygon's handle picks that polygon, as without Option.
        emit selectPolygon(other.row());
        dragIndex = other;
        holdClosedHand();
        return;
    } else if (onEdge) {
        // A stroke from an edge runs from a new point in that edge; the
        // points either side of it end and start runs of their own.
        enterFreehandMode();
        for (const int row : { edge, edge + 1 })
            if (row < polygons->rowCount(entry))
                polygons->setData(polygons->index(row, 0, entry), false, SegmentationModel::SegmentationGrouped);
        const QModelIndex made = polygons->insertCoordinate(entry, edge + 1, CoordinateData(c, freehandWidth));
        if (!made.isValid()) {
            resetPress();
            return;
        }
        selectCoordinate(made);
        dragIndex = made;
    } else {
        entry = currentOrNewPolygon();
        if (polygons->data(entry, SegmentationModel::SegmentationComplete).toBool()) {
            const bool include = polygons->data(entry, SegmentationModel::SegmentationInclude).toBool();
            entry = polygons->appendPolygon(CoordinatePolygon::PolygonType);
            polygons->setData(entry, include, SegmentationModel::SegmentationInclude);
            polygons->setData(entry, defaultWidth, SegmentationModel::SegmentationWidth);
            makeCurrent(entry);
        }
        const QModelIndex current = polygons->coordinateSelectionModel()->currentIndex();
        const int row = current.isValid() && current.parent() == entry ? current.row() + 1 : polygons->rowCount(entry);
        enterFreehandMode();
        const QModelIndex made = polygons->insertCoordinate(entry, row, CoordinateData(c, freehandWidth));
        if (!made.isValid()) {
            resetPress();
            return;
        }
        selectCoordinate(made);
        dragIndex = made;
    }
    dragOrigin = p;
    strokeActive = true;
    QGraphicsItem::update();
}

void PolygonPreviewControl::pressOnPolygon(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    pressPending = true;
    pressPosition = p;
    QItemSelectionModel* selection = polygons->coordinateSelectionModel();
    const QModelIndex entry = currentEntry();
    double d = -1;
    const QModelIndex hit = nearestCoordinate(entry, p, d);
    if (hit.isValid() && d < pointHitRadius) {
        const QModelIndexList selected = sortedSelection(selection);
        const int n = polygons->rowCount(entry);
        const bool complete = polygons->data(entry, SegmentationModel::SegmentationComplete).toBool();
        if (modifiers == Qt::NoModifier) {
            // A click on the first point closes the polygon drawn so far.
            if (selected.size() == 1 && selected.first().row() == n - 1 && hit.row() == 0 && !complete && n >= 3) {
                polygons->setData(entry, true, SegmentationModel::SegmentationComplete);
                emit segmentationChanged(tr("Completed"), false);
            }
            if (!selection->isSelected(hit))
                selection->select(hit, QItemSelectionModel::ClearAndSelect);
            selection->setCurrentIndex(hit, QItemSelectionModel::Current);
        } else if (modifiers & Qt::ControlModifier) {
            toggleCoordinate(hit);
        } else if (modifiers & Qt::ShiftModifier) {
            // Shift selects the run from the current point, the shorter way
            // round a closed outline.
            const QModelIndex k = selection->currentIndex();
            if (k.isValid() && k.parent() == entry) {
                const int lo = std::min(k.row(), hit.row());
                const int hi = std::max(k.row(), hit.row());
                QItemSelection range(polygons->index(lo, 0, entry), polygons->index(hi, 0, entry));
                if (complete && hi - lo + 1 > polygons->ungroupedCount(entry) / 2 + 1) {
                    range = QItemSelection(polygons->index(0, 0, entry), polygons->index(lo, 0, entry));
                    range.select(polygons->index(hi, 0, entry), polygons->index(n - 1, 0, entry));
                }
                selection->select(range, QItemSelectionModel::ClearAndSelect);
            }
        }
        dragIndex = hit;
        dragOrigin = local(hit);
        holdClosedHand();
        return;
    }
    const int edge = nearestEdge(p, d);
    if (edge >= 0 && d < edgeHitDistance) {
        // A press on an edge puts a point into it, ready to drag; the point
        // before it now ends a run.
        const QModelIndex before = polygons->index(edge, 0, entry);
        const double width = polygons->data(before, SegmentationModel::SegmentationWidth).toDouble();
        if (polygons->data(before, SegmentationModel::SegmentationGrouped).toBool())
            polygons->setData(before, false, SegmentationModel::SegmentationGrouped);
        const QModelIndex made = polygons->insertCoordinate(entry, edge + 1, CoordinateData(toSelection(p), width));
        if (made.isValid()) {
            selectCoordinate(made);
            dragIndex = made;
            dragOrigin = p;
            emit segmentationChanged(tr("Point added"), false);
        }
        return;
    }
    const QModelIndex other = nearestOtherHandle(p, d);
    if (other.isValid() && d < pointHitRadius) {
        emit selectPolygon(other.row());
        dragIndex = other;
        holdClosedHand();
        return;
    }
    const QModelIndex current = selection->currentIndex();
    if ((modifiers & Qt::ShiftModifier) && current.isValid() && current.parent() == entry)
        pressShiftAfter(current, p);
}

void PolygonPreviewControl::pressShiftAfter(const QModelIndex& current, const QPointF& p)
{
    // Shift in empty space: the next point at once, on a 45-degree ray from
    // the current one; a drag slides it along the pointer from there.
    const QPointF anchor = local(current);
    const QPointF c = toSelection(constrainTo45Degrees(anchor, p));
    if (!qIsFinite(c.x()) || !qIsFinite(c.y()) || qAbs(c.x()) > 1.0 || qAbs(c.y()) > 1.0)
        return;
    const double width = polygons->data(current, SegmentationModel::SegmentationWidth).toDouble();
    const QModelIndex made = polygons->insertCoordinate(current.parent(), current.row() + 1, CoordinateData(c, width));
    if (!made.isValid())
        return;
    selectCoordinate(made);
    dragIndex = made;
    pressPosition = anchor;
    dragOrigin = anchor;
    emit segmentationChanged(tr("Point added"), false);
}

void PolygonPreviewControl::toggleCoordinate(const QModelIndex& hit)
{
    // Ctrl adds a point to the selection or takes it out; taking out the
    // current point passes the current mark on to the next selected one.
    QItemSelectionModel* selection = polygons->coordinateSelectionModel();
    const QModelIndexList selected = sortedSelection(selection);
    if (selection->isSelected(hit) && selection->currentIndex() == hit) {
        if (selected.size() < 2) {
            selection->clearCurrentIndex();
        } else {
            int k = 0;
            for (int i = 0; i < selected.size(); ++i)
                if (selected.at(i).row() == hit.row())
                    k = (i + 1) % selected.size();
            selection->setCurrentIndex(selected.at(k), QItemSelectionModel::Current);
        }
        selection->select(hit, QItemSelectionModel::Deselect);
    } else if (selection->isSelected(hit)) {
        selection->select(hit, QItemSelectionModel::Deselect);
    } else {
        selection->select(hit, QItemSelectionModel::Select);
        selection->setCurrentIndex(hit, QItemSelectionModel::Current);
    }
}

void PolygonPreviewControl::pressOnMarker(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    pressPending = true;
    pressPosition = p;
    const QModelIndex entry = currentEntry();
    double d = -1;
    // The lasso's own points catch nothing: every press redraws it.
    const QModelIndex hit = currentIsMarker() && !lassoMode ? nearestCoordinate(entry, p, d) : QModelIndex();
    // Only a marker's first point catches it: its samples are grouped.
    if (hit.isValid() && d < pointHitRadius) {
        // Other modifiers leave the selection as it is; the marker still moves.
        modifiers &= ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier) {
            if (!polygons->coordinateSelectionModel()->isSelected(hit))
                polygons->coordinateSelectionModel()->select(hit, QItemSelectionModel::ClearAndSelect);
            polygons->coordinateSelectionModel()->setCurrentIndex(hit, QItemSelectionModel::Current);
        } else if (modifiers == Qt::ControlModifier) {
            toggleCoordinate(hit);
        }
        dragIndex = hit;
        dragOrigin = local(hit);
        holdClosedHand();
        return;
    }
    const int lasso = lassoMode ? segmentation.lassoMarkerIndex() : -1;
    const int caught = lasso >= 0 ? lassoResultAt(lasso, p) : -1;
    if (caught >= 0) {
        // What the lasso traced is kept: the lasso is committed (the panel
        // records it) and the polygon caught becomes the one edited.
        holdClosedHand();
        makeCurrent(polygons->index(lasso, 0));
        emit removeSelectedPolygon();
        // The polygon moved up a row when the lasso before it went.
        const int row = segmentation.lassoMarkerIndex() < 0 ? caught - 1 : caught;
        dragIndex = polygons->index(row, 0);
        emit selectPolygon(row);
        return;
    }
    const QModelIndex other = nearestOtherHandle(p, d);
    if (other.isValid() && d < pointHitRadius) {
        dragIndex = other;
        holdClosedHand();
        if (lasso >= 0) {
            makeCurrent(polygons->index(lasso, 0));
            emit removeSelectedPolygon();
        } else if (!lassoMode) {
            emit selectPolygon(other.row());
        }
        return;
    }
    const QPointF c = toSelection(p);
    if (qAbs(c.x()) > 1.0 || qAbs(c.y()) > 1.0) {
        resetPress();
        return;
    }
    QModelIndex marker = entry;
    if (lassoMode) {
        // One lasso: each press empties it and draws it anew; what it traced
        // stays behind it until the new trace takes its place.
        if (lasso >= 0) {
            marker = polygons->index(lasso, 0);
            makeCurrent(marker);
            polygons->coordinateSelectionModel()->clear();
            polygons->removeRows(0, polygons->rowCount(marker), marker);
        } else {
            marker = polygons->appendPolygon(CoordinatePolygon::MarkerType);
            polygons->setData(marker, CoordinatePolygon::Lasso, SegmentationModel::SegmentationSubType);
            polygons->setData(marker, includeNext, SegmentationModel::SegmentationInclude);
            makeCurrent(marker);
        }
        setLassoLine(marker);
    } else if (currentIsMarker() && polygons->rowCount(entry) == 0) {
        // A new stroke goes into the current marker while it is still
        // empty; an empty marker takes the kind Alt asks for.
        const int subType = effectiveMarkerSubType();
        if (polygons->data(entry, SegmentationModel::SegmentationSubType).toInt() != subType) {
            polygons->setData(entry, subType, SegmentationModel::SegmentationSubType);
            polygons->setData(entry, subType != CoordinatePolygon::Exclude, SegmentationModel::SegmentationInclude);
        }
    } else {
        const int subType = effectiveMarkerSubType();
        marker = polygons->appendPolygon(CoordinatePolygon::MarkerType);
        polygons->setData(marker, nextRegionType, SegmentationModel::SegmentationRegionType);
        polygons->setData(marker, subType, SegmentationModel::SegmentationSubType);
        polygons->setData(marker, subType != CoordinatePolygon::Exclude, SegmentationModel::SegmentationInclude);
        makeCurrent(marker);
    }
    if (!lassoMode) {
        // The stroke paints at the brush shown.
        polygons->setData(marker, markerWidth, SegmentationModel::SegmentationWidth);
        polygons->setData(marker, markerPadding, SegmentationModel::SegmentationBorderPaddingWidth);
    }
    const QModelIndex first = polygons->appendCoordinate(marker, CoordinateData(c, 1.0));
    selectCoordinate(first);
    dragIndex = first;
    dragOrigin = p;
    strokeActive = true;
    QGraphicsItem::update();
}

void PolygonPreviewControl::moveDraggedCoordinates(const QPointF& p, bool constrain)
{
    const QRectF image = imageRect();
    if (!dragIndex.isValid() || !dragIndex.parent().isValid() || image.isEmpty())
        return;
    QPointF target = dragOrigin - pressPosition + p;
    if (constrain)
        target = constrainTo45Degrees(dragOrigin, target);
    const QPointF delta = CoordinatePolygon::toNormalized(image, target)
        - polygons->data(dragIndex, SegmentationModel::SegmentationCoordinate).toPointF();
    QItemSelectionModel* selection = polygons->coordinateSelectionModel();
    const QModelIndexList moved = selection->isSelected(dragIndex) ? selection->selectedIndexes()
                                                                   : QModelIndexList{ QModelIndex(dragIndex) };
    for (const QModelIndex& coordinate : polygons->groupedIndexes(moved))
        polygons->setData(coordinate,
                          polygons->data(coordinate, SegmentationModel::SegmentationCoordinate).toPointF() + delta,
                          SegmentationModel::SegmentationCoordinate);
    QGraphicsItem::update();
}

void PolygonPreviewControl::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF at = event->pos();
    if (strokeActive) {
        if (QLineF(pressPosition, at).length() <= kMarkerSampleSpacing)
            return;
        const QPointF c = toSelection(at);
        const QModelIndex entry = dragIndex.parent();
        // Each sample follows the last one: at the end of a marker, inside a
        // polygon when its stroke starts at one of its points.
        const double width = polygons->data(dragIndex, SegmentationModel::SegmentationWidth).toDouble();
        const QModelIndex sample = polygons->insertCoordinate(
            entry, dragIndex.row() + 1,
            CoordinateData(QPointF(qBound(-1.0, c.x(), 1.0), qBound(-1.0, c.y(), 1.0)), width, true));
        if (sample.isValid())
            dragIndex = sample;
        pressPosition = at;
        QGraphicsItem::update();
        return;
    }
    if (!pressPending && !dragging)
        return;
    if (!dragging) {
        if ((at - pressPosition).manhattanLength() < QApplication::startDragDistance())
            return;
        // A caught entry (another polygon's handle) is only selected.
        if (dragIndex.isValid() && !dragIndex.parent().isValid())
            return;
        dragging = true;
        pressPending = false;
        rubberBand = !dragIndex.isValid() && !currentIsMarker() && !markerTool;
    }
    if (rubberBand) {
        rubberBandEnd = at;
        QGraphicsItem::update();
        return;
    }
    dragPointer = at;
    moveDraggedCoordinates(at, event->modifiers() & Qt::ShiftModifier);
}

void PolygonPreviewControl::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    finishPress(event->pos(), event->modifiers());
}

void PolygonPreviewControl::finishPress(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    releaseClosedHand();
    if (currentIsMarker() || (markerTool && !dragIndex.isValid()))
        releaseOnMarker();
    else
        releaseOnPolygon(p, modifiers);
}

void PolygonPreviewControl::releaseOnPolygon(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    QItemSelectionModel* selection = polygons->coordinateSelectionModel();
    if (doubleClicked) {
        // A double click on the last point closes the polygon, or opens it again.
        doubleClicked = false;
        const QModelIndex entry = currentEntry();
        const QModelIndexList selected = selection->selectedIndexes();
        const int n = entry.isValid() ? polygons->rowCount(entry) : 0;
        if (entry.isValid() && selected.size() == 1 && selected.first() == selection->currentIndex()
            && selected.first() == dragIndex && dragIndex.row() == n - 1 && n >= 3) {
            const bool complete = polygons->data(entry, SegmentationModel::SegmentationComplete).toBool();
            polygons->setData(entry, !complete, SegmentationModel::SegmentationComplete);
            emit segmentationChanged(complete ? tr("Remove Completed") : tr("Completed"), false);
        }
        resetPress();
        return;
    }
    if (strokeActive) {
        // A freehand stroke ends on a point of its own; one that ends on the
        // polygon's first point closes it.
        strokeActive = false;
        leaveFreehandMode();
        const QModelIndex entry = dragIndex.parent();
        const int n = polygons->rowCount(entry);
        if (entry.isValid() && n >= 3 && dragIndex.row() == n - 1
            && !polygons->data(entry, SegmentationModel::SegmentationComplete).toBool()
            && QLineF(local(polygons->index(0, 0, entry)), local(dragIndex)).length() < pointHitRadius)
            polygons->setData(entry, true, SegmentationModel::SegmentationComplete);
        polygons->setData(dragIndex, false, SegmentationModel::SegmentationGrouped);
        selectCoordinate(dragIndex);
        resetPress();
        dragging = false;
        emit segmentationChanged(tr("Stroke added"), false);
        return;
    }
    if (dragging && rubberBand) {
        const QRectF box = QRectF(pressPosition, rubberBandEnd).normalized();
        const QModelIndex entry = currentEntry();
        QItemSelection inside;
        QModelIndex last;
        if (entry.isValid()) {
            const QList<QPointF> points = polygons->points(entry, imageRect());
            for (int i = 0; i < points.size(); ++i) {
                if (!box.contains(points.at(i)))
                    continue;
                last = polygons->index(i, 0, entry);
                if (polygons->flags(last) & Qt::ItemIsSelectable)
                    inside.select(last, last);
            }
        }
        if (!inside.isEmpty()) {
            if (modifiers == Qt::NoModifier) {
                selection->select(inside, QItemSelectionModel::ClearAndSelect);
                if (!selection->isSelected(selection->currentIndex()))
                    selection->setCurrentIndex(last, QItemSelectionModel::Current);
            } else if (modifiers & Qt::ControlModifier) {
                selection->select(inside, QItemSelectionModel::Deselect);
                if (!selection->isSelected(selection->currentIndex())) {
                    const QModelIndexList left = sortedSelection(selection);
                    if (left.isEmpty())
                        selection->clearCurrentIndex();
                    else
                        selection->setCurrentIndex(left.last(), QItemSelectionModel::Current);
                }
            }
        }
        rubberBand = false;
        rubberBandEnd = QPointF();
        QGraphicsItem::update();
        resetPress();
        dragging = false;
        return;
    }
    if (dragging) {
        const QModelIndex entry = currentEntry();
        const QModelIndexList selected = selection->selectedIndexes();
        const int n = entry.isValid() ? polygons->rowCount(entry) : 0;
        bool closed = false;
        if (entry.isValid() && selected.size() == 1 && selected.first() == selection->currentIndex()
            && selected.first() == dragIndex && dragIndex.row() == n - 1 && n >= 3
            && !polygons->data(entry, SegmentationModel::SegmentationComplete).toBool()
            && QLineF(local(polygons->index(0, 0, entry)), local(dragIndex)).length() < pointHitRadius) {
            // The last point dropped on the first closes the polygon.
            const QModelIndex before = polygons->index(n - 2, 0, entry);
            if (polygons->data(before, SegmentationModel::SegmentationGrouped).toBool())
                polygons->setData(dragIndex, polygons->data(before, SegmentationModel::SegmentationCoordinate),
                                  SegmentationModel::SegmentationCoordinate);
            else
                polygons->removeRows(n - 1, 1, entry);
            polygons->setData(entry, true, SegmentationModel::SegmentationComplete);
            selectCoordinate(polygons->index(0, 0, entry));
            closed = true;
            emit segmentationChanged(tr("Completed"), false);
        }
        if (!closed)
            emit segmentationChanged(tr("Points moved"), false);
        resetPress();
        dragging = false;
        return;
    }
    if (!pressPending)
        return;
    if (dragIndex.isValid()) {
        resetPress();
        return;
    }
    const QPointF c = toSelection(p);
    // A click off the image adds no point.
    if (!qIsFinite(c.x()) || !qIsFinite(c.y()) || qAbs(c.x()) > 1.0 || qAbs(c.y()) > 1.0) {
        resetPress();
        return;
    }
    QModelIndex entry = currentOrNewPolygon();
    if (selection->selectedIndexes().size() >= 2) {
        // With several points selected a click only narrows the selection.
        const int n = polygons->rowCount(entry);
        if (n > 0)
            selectCoordinate(polygons->index(n - 1, 0, entry));
        resetPress();
        return;
    }
    if (polygons->data(entry, SegmentationModel::SegmentationComplete).toBool()) {
        // After a closed polygon a click starts the next, of its kind.
        const bool include = polygons->data(entry, SegmentationModel::SegmentationInclude).toBool();
        const double width = polygons->data(entry, SegmentationModel::SegmentationWidth).toDouble();
        const QModelIndex next = polygons->appendPolygon(CoordinatePolygon::PolygonType);
        polygons->setData(next, include, SegmentationModel::SegmentationInclude);
        polygons->setData(next, width, SegmentationModel::SegmentationWidth);
        makeCurrent(next);
        entry = next;
    }
    const QModelIndex current = selection->currentIndex();
    int row = polygons->rowCount(entry);
    double width = 1.0;
    if (current.isValid() && current.parent() == entry) {
        row = current.row() + 1;
        width = polygons->data(current, SegmentationModel::SegmentationWidth).toDouble();
    } else if (row > 0) {
        width = polygons->data(polygons->index(row - 1, 0, entry), SegmentationModel::SegmentationWidth).toDouble();
    }
    const QModelIndex made = polygons->insertCoordinate(entry, row, CoordinateData(c, width));
    if (made.isValid()) {
        selectCoordinate(made);
        emit segmentationChanged(tr("Point added"), false);
    }
    resetPress();
}

void PolygonPreviewControl::releaseOnMarker()
{
    if (doubleClicked) {
        doubleClicked = false;
        if (strokeActive) {
            // The double click's second press drew a dot: it goes again. The
            // lasso stays as the first click left it, emptied to one point.
            const QModelIndex entry = dragIndex.parent();
            strokeActive = false;
            if (entry.isValid() && polygons->rowCount(entry) <= 1 && !lassoMode)
                emit removeSelectedPolygon();
        }
        resetPress();
        return;
    }
    if (dragging) {
        emit segmentationChanged(tr("Marker moved"), false);
        resetPress();
        dragging = false;
        return;
    }
    if (strokeActive) {
        const QModelIndex entry = dragIndex.parent();
        int row = dragIndex.row();
        while (row > 0 && polygons->data(polygons->index(row, 0, entry), SegmentationModel::SegmentationGrouped).toBool())
            --row;
        selectCoordinate(polygons->index(row, 0, entry));
        if (lassoMode && polygons->rowCount(entry) >= 2)
            dropLassoResults(entry);
        strokeActive = false;
        resetPress();
        emit segmentationChanged(tr("Marker added"), false);
        emit markerAdded(polygons->data(entry, SegmentationModel::SegmentationSubType).toInt());
        return;
    }
    resetPress();
}

void PolygonPreviewControl::dropLassoResults(const QModelIndex& lasso)
{
    // A lasso drawn anew is traced from the region as it stands: what it
    // traced before would widen the area the trace spreads in, so it goes
    // now rather than when the new trace replaces it.
    const int identifier = polygons->data(lasso, SegmentationModel::SegmentationIdentifier).toInt();
    for (int later = polygons->rowCount() - 1; later > lasso.row(); --later)
        if (polygons->data(polygons->index(later, 0), SegmentationModel::SegmentationIdentifier).toInt() == identifier)
            polygons->removePolygons(later, 1);
}

void PolygonPreviewControl::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // The double click's second press acts as a press; its release decides.
    mousePressEvent(event);
    doubleClicked = true;
}

void PolygonPreviewControl::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    // The pointer over the preview brings the keys to the selection, so that
    // Alt starts a freehand run before any click.
    if (running) {
        auto* shown = qobject_cast<MainScene*>(QGraphicsItem::scene());
        QGraphicsView* view = shown && shown->mainView() ? shown->mainView()->graphicsView() : nullptr;
        if (!view && QGraphicsItem::scene() && !QGraphicsItem::scene()->views().isEmpty())
            view = QGraphicsItem::scene()->views().first();
        if (view)
            view->setFocus(Qt::OtherFocusReason);
        QGraphicsItem::setFocus(Qt::OtherFocusReason);
    }
    CoordinatePreviewControl::hoverEnterEvent(event);
}

void PolygonPreviewControl::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    hoverPosition = event->pos();
    hovering = true;
    updateHoverCursor(event->pos());
    // The marker or freehand brush follows the pointer.
    if (paintsMarkerBrush() || freehandMode)
        QGraphicsItem::update();
}

void PolygonPreviewControl::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    hovering = false;
    // Alt released elsewhere never arrives here.
    endMarkerOverride();
    if (paintsMarkerBrush())
        QGraphicsItem::update();
    CoordinatePreviewControl::hoverLeaveEvent(event);
}

void PolygonPreviewControl::setLassoLine(const QModelIndex& lasso)
{
    // The lasso is a thin line, with no band round it.
    polygons->setData(lasso, 0.1, SegmentationModel::SegmentationWidth);
    polygons->setData(lasso, 0.0, SegmentationModel::SegmentationBorderPaddingWidth);
}

bool PolygonPreviewControl::paintsMarkerBrush() const
{
    return (markerTool || currentIsMarker()) && !lassoMode;
}

void PolygonPreviewControl::updateHoverCursor(const QPointF& p)
{
    double d = -1;
    Qt::CursorShape shape = Qt::CrossCursor;
    // The lasso's own points catch nothing; what it traced does.
    const QModelIndex hit = lassoMode ? QModelIndex() : nearestCoordinate(currentEntry(), p, d);
    const int lasso = lassoMode ? segmentation.lassoMarkerIndex() : -1;
    if (lasso >= 0 && lassoResultAt(lasso, p) >= 0)
        shape = Qt::OpenHandCursor;
    else if (freehandMode && currentEntry().isValid() && !currentIsMarker())
        shape = Qt::BlankCursor; // the freehand brush is painted, over a point too
    else if (hit.isValid() && d < pointHitRadius)
        shape = Qt::OpenHandCursor;
    else if ((paintsMarkerBrush() || freehandMode) && !(nearestOtherHandle(p, d).isValid() && d < pointHitRadius))
        shape = Qt::BlankCursor; // the marker or freehand brush is painted instead
    else if (!currentIsMarker() && !markerTool && nearestEdge(p, d) >= 0 && d < edgeHitDistance)
        shape = Qt::IBeamCursor;
    else if (nearestOtherHandle(p, d).isValid() && d < pointHitRadius)
        shape = Qt::OpenHandCursor;
    if (lassoMode && shape == Qt::CrossCursor) {
        // The lasso's own pointer, its tip at the end of the rope.
        static const QCursor lasso(ToolCursors::image(QStringLiteral("marker-lasso-cursor")), 8, 18);
        if (QGraphicsItem::cursor().shape() != Qt::BitmapCursor)
            QGraphicsItem::setCursor(lasso);
        return;
    }
    if (QGraphicsItem::cursor().shape() != shape)
        QGraphicsItem::setCursor(shape);
}

void PolygonPreviewControl::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool hasPoints = polygons->coordinateSelectionModel()->hasSelection();
    const bool deleting = (key == Qt::Key_Delete || key == Qt::Key_Backspace)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // The window's selection keys pick points while a polygon is current,
    // instead of images: Ctrl+A, Ctrl+Shift+A, Ctrl+D and Ctrl+U.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    void (PolygonPreviewControl::*command)() = nullptr;
    if (currentEntry().isValid() && !currentIsMarker()) {
        if (key == Qt::Key_A && modifiers == Qt::ControlModifier)
            command = &PolygonPreviewControl::selectAll;
        else if (key == Qt::Key_A && modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
            command = &PolygonPreviewControl::deselectAll;
        else if (key == Qt::Key_D && modifiers == Qt::ControlModifier)
            command = &PolygonPreviewControl::deselectAllOthers;
        else if (key == Qt::Key_U && modifiers == Qt::ControlModifier)
            command = &PolygonPreviewControl::invertSelection;
    }
    // Delete and the arrows are the selection's while it has points, ahead of
    // the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        if ((hasPoints && (deleting || isArrow(key))) || command)
            event->accept();
        else
            event->ignore();
        return;
    }
    if (key == Qt::Key_Shift && !event->isAutoRepeat() && draggingPoints()) {
        // The constraint holds at once, without waiting for a move.
        moveDraggedCoordinates(dragPointer, true);
        event->accept();
        return;
    }
    if (command) {
        (this->*command)();
        event->accept();
        return;
    }
    if (key == Qt::Key_Alt && !event->isAutoRepeat() && !paintsMarkerBrush() && !lassoMode && !dragging
        && !pressPending) {
        enterFreehandMode();
        event->accept();
        return;
    }
    if (key == Qt::Key_Alt && !event->isAutoRepeat() && paintsMarkerBrush()) {
        // Alt paints the other kind of marker while it is held.
        const int own = ownMarkerSubType();
        const int other = own == CoordinatePolygon::Include ? CoordinatePolygon::Exclude
            : own == CoordinatePolygon::Exclude             ? CoordinatePolygon::Include
                                                            : 0;
        if (other && !markerSubTypeOverride) {
            markerSubTypeOverride = other;
            emit effectiveMarkerSubTypeChanged(other);
            QGraphicsItem::update();
        }
        event->accept();
        return;
    }
    if (deleting && hasPoints) {
        deleteSelected();
        event->accept();
        return;
    }
    if (isArrow(key) && hasPoints) {
        arrowActionRequested(key, event->modifiers());
        event->accept();
        return;
    }
    event->ignore();
}

bool PolygonPreviewControl::sceneEvent(QEvent* event)
{
    // The scene hands the focus item the shortcut check, which the item's
    // own dispatch does not pass on to the key handler.
    if (event->type() == QEvent::ShortcutOverride) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return event->isAccepted();
    }
    return CoordinatePreviewControl::sceneEvent(event);
}

void PolygonPreviewControl::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift && !event->isAutoRepeat() && draggingPoints()) {
        moveDraggedCoordinates(dragPointer, false);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Alt && !event->isAutoRepeat() && freehandMode && !strokeActive) {
        leaveFreehandMode();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Alt && !event->isAutoRepeat() && markerSubTypeOverride) {
        endMarkerOverride();
        event->accept();
        return;
    }
    event->ignore();
}

void PolygonPreviewControl::endMarkerOverride()
{
    if (!markerSubTypeOverride)
        return;
    // The kind in force before Alt is the other one of the override.
    const int before = markerSubTypeOverride == CoordinatePolygon::Include ? CoordinatePolygon::Exclude
                                                                          : CoordinatePolygon::Include;
    markerSubTypeOverride = 0;
    emit effectiveMarkerSubTypeChanged(ownMarkerSubType());
    // A stroke made meanwhile became current, and the panel's tool followed it.
    emit requestMarkerSubType(before);
    QGraphicsItem::update();
}

void PolygonPreviewControl::abandonPress()
{
    // What was drawn or moved stays, with its step; a click cut short (a
    // popup taking the focus) adds no point, and a rectangle selects nothing.
    doubleClicked = false;
    if (strokeActive || (dragging && !rubberBand)) {
        finishPress(pressPosition, Qt::NoModifier);
        return;
    }
    if (rubberBand) {
        rubberBand = false;
        rubberBandEnd = QPointF();
        QGraphicsItem::update();
    }
    dragging = false;
    resetPress();
}

bool PolygonPreviewControl::draggingPoints() const
{
    return dragging && !rubberBand && dragIndex.isValid() && dragIndex.parent().isValid();
}

void PolygonPreviewControl::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // A right click while the left button still holds a press opens no menu.
    if (!pressPosition.isNull()) {
        event->accept();
        return;
    }
    QGraphicsItem::contextMenuEvent(event);
}

void PolygonPreviewControl::focusOutEvent(QFocusEvent* event)
{
    if (strokeActive || dragging || pressPending)
        abandonPress();
    QGraphicsItem::focusOutEvent(event);
}

bool PolygonPreviewControl::wheelTurned(int steps, Qt::KeyboardModifiers modifiers, const QPointF& p)
{
    if (!QGraphicsItem::isVisible())
        return false;
    if (pressPending || dragging || strokeActive)
        return true;
    const QModelIndex entry = currentEntry();
    if (!entry.isValid() && !markerTool)
        return false;
    const double s = (modifiers & Qt::ShiftModifier) ? 3.0 * steps : double(steps);
    const bool alt = modifiers & Qt::AltModifier;
    double d = -1;
    const QModelIndex hit = nearestCoordinate(entry, p, d);
    const bool near = hit.isValid() && d < pointHitRadius;
    const auto changed = [this] { emit segmentationChanged(tr("Change Width"), true); };
    // Alt over a polygon sizes the freehand brush, for the points it draws next.
    if (alt && freehandMode && entry.isValid() && !currentIsMarker()) {
        const double width = std::clamp(freehandWidth + s / 100.0, 0.01, 2.0);
        if (width != freehandWidth) {
            freehandWidth = width;
            QGraphicsItem::update();
        }
        return true;
    }
    if ((markerTool && !entry.isValid()) || (currentIsMarker() && !near)) {
        // The marker brush, for the strokes to come.
        const double v = 5.0 * s / 100.0;
        if (alt)
            markerPadding = std::clamp(markerPadding + v, 0.0, 20.0);
        else
            markerWidth = std::clamp(markerWidth + v, 0.1, 10.0);
        QGraphicsItem::update();
        return true;
    }
    if (currentIsMarker()) {
        const int role = alt ? SegmentationModel::SegmentationBorderPaddingWidth : SegmentationModel::SegmentationWidth;
        const double old = polygons->data(entry, role).toDouble();
        const double value = alt ? std::clamp(old + s / 100.0, 0.0, 20.0) : std::clamp(old + s / 100.0, 0.1, 10.0);
        if (value != old) {
            polygons->setData(entry, value, role);
            if (!alt)
                markerWidth = defaultWidth = value;
            changed();
        }
        return true;
    }
    if (near) {
        QItemSelectionModel* selection = polygons->coordinateSelectionModel();
        const QModelIndexList chosen =
            selection->isSelected(hit) ? selection->selectedIndexes() : QModelIndexList{ hit };
        bool any = false;
        for (const QModelIndex& coordinate : polygons->groupedIndexes(chosen)) {
            const double old = polygons->data(coordinate, SegmentationModel::SegmentationWidth).toDouble();
            const double value = std::clamp(old + s / 100.0, 0.01, 2.0);
            if (value != old) {
                polygons->setData(coordinate, value, SegmentationModel::SegmentationWidth);
                any = true;
            }
        }
        if (any)
            changed();
        return true;
    }
    if (nearestEdge(p, d) >= 0 && d < edgeHitDistance) {
        const double old = polygons->data(entry, SegmentationModel::SegmentationWidth).toDouble();
        const double value = std::clamp(old + s / 100.0, 0.1, 10.0);
        if (value != old) {
            polygons->setData(entry, value, SegmentationModel::SegmentationWidth);
            defaultWidth = value;
            changed();
        }
    }
    return true;
}

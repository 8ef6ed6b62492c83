/*
 * Shows a selection's polygons and markers on the preview and edits them for the tools and keys.
 * The entries live in segmentation and are mostly reached through the model built on it: entries
 * are its top rows, points their children, and two selection models hold the current entry and the
 * selected points. With no entry current, the tool state (markerTool, includeNext and the stored
 * widths) answers instead. Changes of the current entry are reported with currentRowChanged, edits
 * of points with segmentationChanged. Painting draws highlighted entries in full and the others as
 * a plain line with one ring.
 */
#include "PolygonPreviewControl.h"

#include "ContextGrabber.h"
#include "CoordinatePolygon.h"
#include "NativeSettings.h"
#include "SegmentationModel.h"
#include "StyleManager.h"

#include <QBitmap>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Taken when the settings hold no opacity, or one that is not a number from 0 to 1.
constexpr double kDefaultOpacity = 0.3;

// The hue of the style's "Action" colour at full saturation and value, once per process.
QColor defaultOverlayColor()
{
    // Without a style manager the hue comes from the fixed light blue. The result is kept in a
    // static, so a later change of the style's colour is not picked up.
    static const QColor colour = QColor::fromHsvF(
        (StyleManager::instance() ? StyleManager::instance()->color(QStringLiteral("Action")) : QColor(0x98, 0xdc, 0xfb))
            .hsvHueF(),
        1, 1, 1);
    return colour;
}

} // namespace

namespace {

// Above this many points an outline is drawn plainly.
constexpr int kDetailedOutline = 300;

// Works on its own copy of the list. Selection models give their indexes in no promised order,
// while the callers below need the lowest or the last row.
QModelIndexList sortedByRow(QModelIndexList list)
{
    std::sort(list.begin(), list.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return list;
}

} // namespace

PolygonPreviewControl::PolygonPreviewControl()
{
    // Set before the settings are read, because the name is the settings group here, in the
    // destructor and in the setters that save a value.
    setObjectName(QStringLiteral("PolygonPreviewControl"));
    setFlag(QGraphicsItem::ItemIsFocusable, true);
    setAcceptHoverEvents(true);
    // The model is given a pointer to the member, so code here can read the polygons from
    // segmentation directly while it edits them through the model.
    polygons = new SegmentationModel(&segmentation, this);
    deleteGrabber = new ContextGrabber(nullptr, QStringLiteral("Delete"), this);
    arrowsGrabber = new ContextGrabber(nullptr, QStringLiteral("Arrows"), this);
    connect(deleteGrabber, &ContextGrabber::actionRequested, this, [this] { deleteSelected(); });
    connect(arrowsGrabber, &ContextGrabber::actionRequested, this, &PolygonPreviewControl::arrowActionRequested);
    QItemSelectionModel* coordinates = polygons->coordinateSelectionModel();
    // A new current point also decides who gets the keys, so the grabbers are checked. A mere
    // change of the selected points only needs a repaint.
    connect(coordinates, &QItemSelectionModel::currentChanged, this, [this] {
        updateGrabbers();
        QGraphicsItem::update();
    });
    connect(coordinates, &QItemSelectionModel::selectionChanged, this, [this] { QGraphicsItem::update(); });
    // On a model reset a selection model drops its current index without emitting currentChanged,
    // so the grabbers have to be checked from here.
    connect(polygons, &QAbstractItemModel::modelReset, this, [this] { updateGrabbers(); });
    QSettings settings;
    settings.beginGroup(objectName());
    colour = settings.value(QStringLiteral("color"), defaultOverlayColor()).value<QColor>();
    // A stored value that is no colour converts to an invalid one.
    if (!colour.isValid())
        colour = defaultOverlayColor();
    bool ok = false;
    const double stored = settings.value(QStringLiteral("opacity"), kDefaultOpacity).toDouble(&ok);
    // ok is false for text that is no number, and the two comparisons are false for NaN, so both
    // end at the default.
    opacity = ok && stored >= 0 && stored <= 1 ? stored : kDefaultOpacity;
    interior = settings.value(QStringLiteral("interiorOutline"), false).toBool();
    // Widths out of their sliders' ranges are not taken.
    auto width = [&settings](const char* key, double fallback, double low, double high) {
        // For "lastWidth" a stored 12 lies above 10, so the fallback of 1.0 is taken; a stored 10
        // passes, as both ends belong to the range.
        bool read = false;
        const double value = settings.value(QLatin1String(key), fallback).toDouble(&read);
        return read && value >= low && value <= high ? value : fallback;
    };
    defaultWidth = width("lastWidth", 1.0, 0.1, 10.0);
    // The two "lastGroup" keys hold the marker values. The destructor writes the same three keys,
    // so a renamed key has to change in both places.
    markerWidth = width("lastGroupWidth", 2.0, 0.1, 10.0);
    markerPadding = width("lastGroupBorderPaddingWidth", 10.0, 0.0, 20.0);
    // Stopped until the brush control starts it.
    QGraphicsItem::setEnabled(false);
    QGraphicsItem::setVisible(false);
}

void PolygonPreviewControl::setRunning(bool run)
{
    if (run == running)
        return;
    // Set before the item is shown or hidden: that calls itemChange() at once, whose
    // updateGrabbers() reads this flag.
    running = run;
    QGraphicsItem::setEnabled(run);
    QGraphicsItem::setVisible(run);
    if (run) {
        QGraphicsItem::setFocus(Qt::OtherFocusReason);
    } else {
        // If the item was visible, hiding it has already ended the press by way of itemChange().
        // This covers an item that was hidden before it was stopped.
        if (strokeActive || dragging || pressPending)
            abandonPress();
        leaveFreehandMode();
        QGraphicsItem::clearFocus();
    }
    updateGrabbers();
    emit runningChanged(run);
}

PolygonPreviewControl::~PolygonPreviewControl()
{
    releaseClosedHand();
    // The widths are saved only here, at the end of the control's life, whereas colour, opacity
    // and the interior outline are saved as soon as they change.
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("lastWidth"), defaultWidth);
    settings.setValue(QStringLiteral("lastGroupWidth"), markerWidth);
    settings.setValue(QStringLiteral("lastGroupBorderPaddingWidth"), markerPadding);
}

void PolygonPreviewControl::setOverlayColor(const QColor& color)
{
    // Comparing two QColor objects also compares their colour models, so the same colour given as
    // HSV would count as a change. It is therefore converted to RGB for the test and for storing.
    if (!color.isValid() || color.toRgb() == colour)
        return;
    colour = color.toRgb();
    QSettings().setValue(objectName() + QStringLiteral("/color"), colour);
    QGraphicsItem::update();
}

void PolygonPreviewControl::setOverlayOpacity(double value)
{
    // Written as a negated range so that NaN, which lies in no range, is refused as well.
    if (!(value >= 0 && value <= 1) || value == opacity)
        return;
    opacity = value;
    QSettings().setValue(objectName() + QStringLiteral("/opacity"), opacity);
    QGraphicsItem::update();
}

void PolygonPreviewControl::setInteriorOutline(bool on)
{
    if (on == interior)
        return;
    interior = on;
    QSettings().setValue(objectName() + QStringLiteral("/interiorOutline"), interior);
    QGraphicsItem::update();
}

void PolygonPreviewControl::setRegion(const SegmentationRegion& region, int currentRow)
{
    // A press, stroke or drag in progress refers to the old entries, so it is dropped before the
    // model gets the new region.
    resetPress();
    strokeActive = false;
    dragging = false;
    // Only a row that is too large is replaced: with 3 polygons, row 3 becomes -1 while row 2
    // stays. A negative row is passed on as it is.
    const int row = currentRow < region.polygons().size() ? currentRow : -1;
    polygons->setSegmentationRegion(region, row);
    updateGrabbers();
    // Emitted even when the number is the same as before, since the entries behind it are new. The
    // row is read back from the model; this-> is needed because the parameter hides the method.
    emit currentRowChanged(this->currentRow());
    QGraphicsItem::update();
}

void PolygonPreviewControl::clear()
{
    // Only podIndex() is carried over, so the edge options start afresh here, unlike in
    // clearPolygons().
    setRegion(SegmentationRegion(segmentation.podIndex()));
}

void PolygonPreviewControl::clearPolygons()
{
    // The region's edge options and its enabled flag stay.
    SegmentationRegion kept(segmentation);
    kept.clearPolygons();
    setRegion(kept);
}

QModelIndex PolygonPreviewControl::currentEntry() const
{
    // An index with a parent is a point, not an entry, and is turned away, as is a row past the
    // end. Callers can thus take a valid result as an existing top row.
    const QModelIndex current = polygons->polygonSelectionModel()->currentIndex();
    return current.isValid() && !current.parent().isValid() && current.row() < polygons->rowCount() ? current
                                                                                                    : QModelIndex();
}

int PolygonPreviewControl::currentRow() const
{
    const QModelIndex entry = currentEntry();
    return entry.isValid() ? entry.row() : -1;
}

void PolygonPreviewControl::setCurrentRow(int row)
{
    // A row out of range means no entry: with 3 entries, setCurrentRow(3) lets the current one go.
    if (row == currentRow())
        return;
    makeCurrent(row >= 0 && row < polygons->rowCount() ? polygons->index(row, 0) : QModelIndex());
}

bool PolygonPreviewControl::currentIsMarker() const
{
    const QModelIndex entry = currentEntry();
    return entry.isValid()
        && polygons->data(entry, SegmentationModel::SegmentationType).toInt() == CoordinatePolygon::MarkerType;
}

int PolygonPreviewControl::ownMarkerSubType() const
{
    // A lasso is drawn in lasso mode; a marker stroke over it takes the tool's kind.
    if (currentIsMarker()) {
        const int own = polygons->data(currentEntry(), SegmentationModel::SegmentationSubType).toInt();
        if (own != CoordinatePolygon::Lasso)
            return own;
    }
    return nextMarkerSubType;
}

int PolygonPreviewControl::openPolygon() const
{
    const QModelIndex entry = currentEntry();
    // No current entry, a marker and a polygon that is already closed all give -1.
    if (!entry.isValid() || currentIsMarker() || polygons->data(entry, SegmentationModel::SegmentationComplete).toBool())
        return -1;
    return entry.row();
}

void PolygonPreviewControl::makeCurrent(const QModelIndex& entry)
{
    QItemSelectionModel* entries = polygons->polygonSelectionModel();
    // Choosing the current entry again ends here and keeps its selected points. Any other choice
    // clears them first, because they belong to the entry being left.
    if (entry == currentEntry())
        return;
    polygons->coordinateSelectionModel()->clear();
    if (entry.isValid())
        entries->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    else
        entries->clear();
    emit currentRowChanged(currentRow());
    QGraphicsItem::update();
}

void PolygonPreviewControl::selectCoordinate(const QModelIndex& coordinate)
{
    QItemSelectionModel* selection = polygons->coordinateSelectionModel();
    selection->select(coordinate, QItemSelectionModel::ClearAndSelect);
    // The Current flag alone neither selects nor deselects, so this call only moves the current
    // index onto the point selected above.
    selection->setCurrentIndex(coordinate, QItemSelectionModel::Current);
}

// A tool of another kind than the current entry draws a new entry: the
// current one is let go (an empty one of the same kind is reused).
void PolygonPreviewControl::setInclude(bool include)
{
    // Stored before the early returns, so that the choice also holds for a polygon made later,
    // when no entry is current now.
    includeNext = include;
    markerTool = false;
    const QModelIndex entry = currentEntry();
    if (!entry.isValid())
        return;
    if (currentIsMarker()) {
        makeCurrent(QModelIndex());
        return;
    }
    // An entry without points can simply switch its kind. One that has points keeps the kind it
    // was drawn with and is let go if that differs.
    if (polygons->rowCount(entry) == 0)
        polygons->setData(entry, include, SegmentationModel::SegmentationInclude);
    else if (polygons->data(entry, SegmentationModel::SegmentationInclude).toBool() != include)
        makeCurrent(QModelIndex());
}

void PolygonPreviewControl::setPolygonTool()
{
    // Passing the unchanged choice through setInclude() is enough: it turns the marker tool off
    // and lets go of a current marker.
    setInclude(includeNext);
}

void PolygonPreviewControl::setMarkerTool(int subType, int regionType)
{
    // Freehand drawing is for polygons; enterFreehandMode() refuses to start under a marker tool,
    // so a mode already running has to end here.
    leaveFreehandMode();
    markerTool = true;
    nextMarkerSubType = subType;
    nextRegionType = regionType;
    const QModelIndex entry = currentEntry();
    // The entry stays current only if it is a marker with the same sub type and region type.
    // Otherwise it is let go unchanged, not converted.
    if (entry.isValid()
        && (!currentIsMarker() || polygons->data(entry, SegmentationModel::SegmentationSubType).toInt() != subType
            || polygons->data(entry, SegmentationModel::SegmentationRegionType).toInt() != regionType))
        makeCurrent(QModelIndex());
}

void PolygonPreviewControl::setEntryKind(const QModelIndex& entry, int type, int regionType, bool include,
                                         int markerSubType)
{
    // markerSubType is used only for a marker and include only for a polygon, so a caller may pass
    // either value for an entry that does not need it.
    polygons->setData(entry, type, SegmentationModel::SegmentationType);
    polygons->setData(entry, regionType, SegmentationModel::SegmentationRegionType);
    const bool marker = type == CoordinatePolygon::MarkerType;
    if (marker)
        polygons->setData(entry, markerSubType, SegmentationModel::SegmentationSubType);
    // A marker includes unless it excludes.
    polygons->setData(entry, marker ? markerSubType != CoordinatePolygon::Exclude : include,
                      SegmentationModel::SegmentationInclude);
}

void PolygonPreviewControl::addEntry(int type, int regionType, bool include, int markerSubType,
                                     bool withDefaultWidth)
{
    // Otherwise it keeps the width a new entry of its kind has (1 for a
    // polygon, 2 for a marker).
    const QModelIndex made = polygons->appendPolygon(type);
    setEntryKind(made, type, regionType, include, markerSubType);
    // withDefaultWidth has no effect on a marker, which keeps the width the model gave it, while
    // its padding below is set in either case.
    if (withDefaultWidth && type != CoordinatePolygon::MarkerType)
        polygons->setData(made, defaultWidth, SegmentationModel::SegmentationWidth);
    if (type == CoordinatePolygon::MarkerType)
        polygons->setData(made, markerPadding, SegmentationModel::SegmentationBorderPaddingWidth);
    if (type == CoordinatePolygon::MarkerType && markerSubType == CoordinatePolygon::Lasso)
        setLassoLine(made);
    // Made current last, when kind, width and padding are set, so that receivers of
    // currentRowChanged find the finished entry.
    makeCurrent(made);
}

bool PolygonPreviewControl::changeEmptyEntry(int type, int regionType, bool include, int markerSubType)
{
    const QModelIndex entry = currentEntry();
    // False tells the caller that nothing was changed, because no entry is current or the current
    // one already has points.
    if (!entry.isValid() || polygons->rowCount(entry) > 0)
        return false;
    setEntryKind(entry, type, regionType, include, markerSubType);
    // A marker starts at the width of a new marker whatever it was before.
    polygons->setData(entry, type == CoordinatePolygon::MarkerType ? kNewMarkerWidth : defaultWidth,
                      SegmentationModel::SegmentationWidth);
    if (type == CoordinatePolygon::MarkerType && markerSubType == CoordinatePolygon::Lasso)
        setLassoLine(entry);
    return showEntryChange();
}

bool PolygonPreviewControl::showEntryChange()
{
    // The row is often the same as before; the signal still goes out, since the entry at that row
    // may have changed. The fixed true lets callers end with this call as their own result.
    emit currentRowChanged(currentRow());
    QGraphicsItem::update();
    return true;
}

bool PolygonPreviewControl::removeLassoMarker()
{
    const int lasso = finishedLasso();
    if (lasso < 0)
        return false;
    // Read before the removal, after which row numbers may have shifted. Only a current lasso is
    // deselected; another current entry stays chosen.
    const bool wasCurrent = currentRow() == lasso;
    polygons->coordinateSelectionModel()->clear();
    if (wasCurrent)
        polygons->polygonSelectionModel()->clear();
    polygons->removeRows(lasso, 1);
    return showEntryChange();
}

QPointF PolygonPreviewControl::toSelection(const QPointF& p) const
{
    const QRectF image = imageRect();
    // With no image area there is nothing to normalise against. The result is then NaN in both
    // coordinates, which callers have to test for, as ordinary range comparisons with it are
    // simply false.
    if (image.width() <= 0 || image.height() <= 0)
        return QPointF(qQNaN(), qQNaN());
    return CoordinatePolygon::toNormalized(image, p);
}

QPointF PolygonPreviewControl::local(const QModelIndex& coordinate) const
{
    // The reverse of toSelection(). Points are stored relative to the image, so their place on the
    // item has to be worked out anew from the present imageRect().
    return CoordinatePolygon::fromNormalized(imageRect(),
                                             polygons->data(coordinate, SegmentationModel::SegmentationCoordinate).toPointF());
}

void PolygonPreviewControl::updateGrabbers()
{
    // Delete and the arrows reach the selection only while it has a point,
    // also while the pointer is away and the polygons are hidden.
    if (running && polygons->coordinateSelectionModel()->currentIndex().isValid()) {
        deleteGrabber->grab();
        arrowsGrabber->grab();
    } else {
        // Read before the release, so that keyContextsReleased is emitted only when a key context
        // is really given up and not at every call with nothing held.
        const bool held = deleteGrabber->isGrabbing() || arrowsGrabber->isGrabbing();
        deleteGrabber->release();
        arrowsGrabber->release();
        if (held)
            emit keyContextsReleased();
    }
}

QVariant PolygonPreviewControl::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // This notice comes after the change, so isVisible() already gives the new state. A hidden
    // item cannot carry a press on, which is why it is abandoned.
    if (change == ItemVisibleHasChanged) {
        if (!value.toBool()) {
            if (strokeActive || dragging || pressPending)
                abandonPress();
        } else {
            // Shown, it takes the keys: Delete, the arrows, the selection keys.
            QGraphicsItem::setFocus(Qt::OtherFocusReason);
        }
        updateGrabbers();
    }
    return CoordinatePreviewControl::itemChange(change, value);
}

bool PolygonPreviewControl::selectEveryPoint(QItemSelectionModel::SelectionFlags how)
{
    const QModelIndex entry = currentEntry();
    const int n = entry.isValid() ? polygons->rowCount(entry) : 0;
    // Without this test the range below would end at row -1. With 5 points it runs from row 0 to
    // row 4 under the entry.
    if (n == 0)
        return false;
    polygons->coordinateSelectionModel()->select(
        QItemSelection(polygons->index(0, 0, entry), polygons->index(n - 1, 0, entry)), how);
    return true;
}

void PolygonPreviewControl::selectAll()
{
    if (!selectEveryPoint(QItemSelectionModel::ClearAndSelect))
        return;
    QItemSelectionModel* selection = polygons->coordinateSelectionModel();
    const QModelIndex entry = currentEntry();
    // Selecting points does not make one current, and updateGrabbers() takes the keys only for a
    // current point. So the last point becomes current, unless one already is.
    if (!selection->currentIndex().isValid())
        selection->setCurrentIndex(polygons->index(polygons->rowCount(entry) - 1, 0, entry),
                                   QItemSelectionModel::Current);
}

void PolygonPreviewControl::deselectAll()
{
    polygons->coordinateSelectionModel()->clear();
}

void PolygonPreviewControl::deselectAllOthers()
{
    QItemSelectionModel* selection = polygons->coordinateSelectionModel();
    // Without a current point nothing is done, so the selection stays as it was.
    if (selection->currentIndex().isValid())
        selection->select(selection->currentIndex(), QItemSelectionModel::ClearAndSelect);
}

void PolygonPreviewControl::invertSelection()
{
    if (!selectEveryPoint(QItemSelectionModel::Toggle))
        return;
    // The toggle may have deselected the current point. With points 0 to 4, of which 1 and 3 were
    // selected and 3 current, it leaves 0, 2 and 4, and 4 becomes current. If all were selected,
    // none is left and the current index is cleared, which also releases the keys.
    QItemSelectionModel* selection = polygons->coordinateSelectionModel();
    if (selection->isSelected(selection->currentIndex()))
        return;
    const QModelIndexList selected = sortedByRow(selection->selectedIndexes());
    if (selected.isEmpty())
        selection->clearCurrentIndex();
    else
        selection->setCurrentIndex(selected.last(), QItemSelectionModel::Current);
}

bool PolygonPreviewControl::removeCurrent()
{
    const QModelIndex entry = currentEntry();
    if (!entry.isValid())
        return false;
    // Kept as a plain number, because the model index is no longer usable once its row is removed.
    const int row = entry.row();
    resetPress();
    strokeActive = false;
    dragging = false;
    // Both selections are cleared first, so that neither refers to the entry while it is being
    // removed.
    polygons->coordinateSelectionModel()->clear();
    polygons->polygonSelectionModel()->clear();
    polygons->removeRows(row, 1);
    // The entry now at the same place (or the new last one) is current.
    if (polygons->rowCount() > 0) {
        // With 4 entries, removing row 1 makes the former row 2 current at row 1, and removing row
        // 3 makes row 2 current. When the last entry goes, none is current.
        const QModelIndex next = polygons->index(std::min(row, polygons->rowCount() - 1), 0);
        polygons->polygonSelectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
    }
    updateGrabbers();
    emit currentRowChanged(currentRow());
    QGraphicsItem::update();
    return true;
}

void PolygonPreviewControl::deleteSelected()
{
    const QModelIndex entry = currentEntry();
    QItemSelectionModel* selection = polygons->coordinateSelectionModel();
    // Only what the user sees is deleted.
    if (!entry.isValid() || !selection->hasSelection() || !running || !QGraphicsItem::isVisible())
        return;
    // A marker is not taken apart point by point: the whole entry is handed to the receiver for
    // removal.
    if (currentIsMarker()) {
        emit removeSelectedPolygon();
        return;
    }
    // Grouped points are the inner points of a freehand run. They stand between an ordinary
    // opening point and an ordinary closing point, and have no handles of their own.
    auto grouped = [this, &entry](int row) {
        return polygons->data(polygons->index(row, 0, entry), SegmentationModel::SegmentationGrouped).toBool();
    };
    int lowest = polygons->rowCount(entry);
    // The selection is read again at each pass because every removal shifts the rows behind it.
    // Each pass also deselects the point it handles, so the loop comes to an end.
    for (QModelIndexList selected = sortedByRow(selection->selectedIndexes()); !selected.isEmpty();
         selected = sortedByRow(selection->selectedIndexes())) {
        // Take five rows o g g c x, g being grouped, with c at row 3 selected. As row 2 is
        // grouped, i steps back from 3 to 0, the opening point, which is removed. The code after
        // that removes both g and then c, and only x is left.
        int i = selected.first().row();
        selection->select(selected.first(), QItemSelectionModel::Deselect);
        // A point that closes a freehand run goes with the run and its opening point.
        if (i > 0 && grouped(i - 1)) {
            do
                --i;
            while (i >= 0 && grouped(i));
            if (i >= 0)
                selection->select(polygons->index(i, 0, entry), QItemSelectionModel::Deselect);
        }
        lowest = std::min(lowest, std::max(i, 0));
        if (i < 0)
            continue;
        polygons->removeRows(i, 1, entry);
        // Row i now holds the point that followed the removed one. If it is grouped, the removed
        // point opened a run, so the run goes and then the first ungrouped point after it, which
        // closed it.
        if (i < polygons->rowCount(entry) && grouped(i)) {
            while (i < polygons->rowCount(entry) && grouped(i))
                polygons->removeRows(i, 1, entry);
            if (i < polygons->rowCount(entry))
                polygons->removeRows(i, 1, entry);
        }
    }
    // No polygon ends inside a run.
    while (polygons->rowCount(entry) > 0 && grouped(polygons->rowCount(entry) - 1))
        polygons->removeRows(polygons->rowCount(entry) - 1, 1, entry);
    const int left = polygons->rowCount(entry);
    // A polygon without points is left to the receiver to remove, and no segmentationChanged is
    // emitted here for it.
    if (left == 0) {
        emit removeSelectedPolygon();
        return;
    }
    selection->clearCurrentIndex();
    // The point that took the place of the lowest removed one becomes current, or the last point
    // if there is none. With rows 2 and 4 of 6 single points gone, lowest is 2 and 4 are left, so
    // r is 2. From there it steps back over points that cannot be selected.
    int r = std::min(lowest, left - 1);
    while (r > 0 && !(polygons->flags(polygons->index(r, 0, entry)) & Qt::ItemIsSelectable))
        --r;
    const QModelIndex next = polygons->index(r, 0, entry);
    if (polygons->flags(next) & Qt::ItemIsSelectable) {
        selection->select(next, QItemSelectionModel::ClearAndSelect);
        selection->setCurrentIndex(next, QItemSelectionModel::Select);
    }
    emit segmentationChanged(tr("Points deleted"), false);
}

void PolygonPreviewControl::arrowActionRequested(int key, Qt::KeyboardModifiers modifiers)
{
    if (!running || !QGraphicsItem::isVisible())
        return;
    QItemSelectionModel* selection = polygons->coordinateSelectionModel();
    const QModelIndexList selected = sortedByRow(selection->selectedIndexes());
    if (selected.isEmpty())
        return;
    // Right and Down go forward, Left and Up back. Another key gives 0, which with Alt leaves a
    // single selected point where it is.
    const int forward = key == Qt::Key_Right || key == Qt::Key_Down ? 1
        : key == Qt::Key_Left || key == Qt::Key_Up                  ? -1
                                                                    : 0;
    const QModelIndex entry = currentEntry();
    if (modifiers & Qt::AltModifier) {
        // Alt steps the current point: through the polygon when one point is
        // selected, among the selected ones otherwise.
        const QModelIndex current = selection->currentIndex();
        if (!entry.isValid() || currentIsMarker() || !current.isValid())
            return;
        if (selected.size() == 1) {
            const int n = polygons->rowCount(entry);
            if (n < 2)
                return;
            // In C++ the remainder of a negative number is negative, hence the second addition and
            // remainder. Stepping back from row 0 of 5 gives (-1 + 5) % 5 = 4, the last point.
            const int row = ((current.row() + forward) % n + n) % n;
            const QModelIndex next = polygons->index(row, 0, entry);
            selection->select(next, QItemSelectionModel::ClearAndSelect);
            selection->setCurrentIndex(next, QItemSelectionModel::Select);
            return;
        }
        // k is -1 if the current point is not among the selected ones; stepping back then starts
        // at the last of them and forward at the first. With rows 1, 4 and 6 selected and 6
        // current, a step forward gives position 3, which wraps to 0 and makes row 1 current. The
        // selected points stay selected.
        const int k = selected.indexOf(current);
        const int n = selected.size();
        int position = forward == 0 ? 0 : k < 0 ? (forward < 0 ? n - 1 : 0) : k + forward;
        position = (position % n + n) % n;
        selection->setCurrentIndex(selected.at(position), QItemSelectionModel::Select);
        return;
    }
    // The step is in the units of imageRect(), so the larger that rectangle is, the smaller the
    // part of the image a step covers.
    const double step = modifiers & Qt::ShiftModifier ? 10.0 : 1.0;
    const QPointF by = key == Qt::Key_Left ? QPointF(-step, 0)
        : key == Qt::Key_Right             ? QPointF(step, 0)
        : key == Qt::Key_Up                ? QPointF(0, -step)
        : key == Qt::Key_Down              ? QPointF(0, step)
                                           : QPointF(0, 0);
    const QRectF image = imageRect();
    // toNormalized() needs a rectangle with an area, so without one no point is moved and nothing
    // is reported.
    if (image.isEmpty())
        return;
    for (const QModelIndex& coordinate : polygons->groupedIndexes(selected))
        polygons->setData(coordinate, CoordinatePolygon::toNormalized(image, local(coordinate) + by),
                          SegmentationModel::SegmentationCoordinate);
    emit segmentationChanged(tr("Points moved"), false);
}

QColor PolygonPreviewControl::overlayTone(double alpha) const
{
    QColor tone = colour;
    // Callers compute alpha from the opacity; the clamp keeps the value in the range setAlphaF()
    // accepts.
    tone.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    return tone;
}

QVector<QLineF> PolygonPreviewControl::markerSign(const QPointF& at, int subType)
{
    // The signs have a fixed size round the point: at (10, 10) the plus runs from 7 to 13 both
    // ways. Include gives a plus, Exclude a cross and Border one rising stroke. Other kinds, the
    // lasso among them, give an empty list, which callers take as no sign.
    if (subType == CoordinatePolygon::Include)
        return {QLineF(at.x() - 3, at.y(), at.x() + 3, at.y()), QLineF(at.x(), at.y() - 3, at.x(), at.y() + 3)};
    if (subType == CoordinatePolygon::Exclude)
        return {QLineF(at + QPointF(-3, -3), at + QPointF(3, 3)), QLineF(at + QPointF(-3, 3), at + QPointF(3, -3))};
    if (subType == CoordinatePolygon::Border)
        return {QLineF(at + QPointF(-3, 3), at + QPointF(3, -3))};
    return {};
}

void PolygonPreviewControl::paintMarkerSymbol(QPainter* painter, const QPointF& at, int subType) const
{
    const QVector<QLineF> lines = markerSign(at, subType);
    if (lines.isEmpty())
        return;
    // A colour without a hue reports -1, which max() turns into 0, giving a dark red. These wide
    // dark lines go first and leave a rim round the thin ones drawn over them.
    QColor dark = QColor::fromHsvF(std::max(0.0, colour.hsvHueF()), 0.7, 0.5);
    dark.setAlphaF(0.9);
    painter->setPen(QPen(dark, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLines(lines);
    painter->setPen(QPen(overlayTone(0.9)));
    painter->drawLines(lines);
}

void PolygonPreviewControl::paintEntry(QPainter* painter, int row, const QRectF& image, bool highlighted)
{
    const QModelIndex index = polygons->index(row, 0);
    // value() gives null for a row outside the list, where at() would not allow it.
    const CoordinatePolygon* polygon = segmentation.polygons().value(row);
    if (!polygon)
        return;
    const QPolygonF shape = QPolygonF::fromList(polygons->points(index, image));
    if (shape.isEmpty())
        return;
    const bool marker = polygon->type() == CoordinatePolygon::MarkerType;
    const int subType = polygon->subType();
    // A traced outline holds thousands of points and repaints at every
    // move: drawn without smoothing.
    painter->save();
    if (polygon->coordinateCount() > kDetailedOutline)
        painter->setRenderHint(QPainter::Antialiasing, false);
    if (!highlighted) {
        // The line never fades out with the overlay: its alpha is 0.2 at opacity 0 and 0.3 * 0.8 +
        // 0.2 = 0.44 at opacity 0.3.
        painter->setPen(QPen(overlayTone(opacity * 0.8 + 0.2), 1));
        painter->setBrush(Qt::NoBrush);
        QPolygonF line = shape;
        if (!marker && polygon->polygonComplete())
            line << shape.first();
        painter->drawPolyline(line);
        // The single ring marks a marker at its first point, but a polygon at its last one, where
        // drawing goes on.
        const QPointF anchor = marker ? shape.first() : shape.last();
        painter->drawEllipse(anchor, 6, 6);
        if (marker)
            paintMarkerSymbol(painter, anchor, subType);
        painter->restore();
        return;
    }
    // At opacity 0.3 the fill has alpha 0.2, the half fill 0.1 and the outline 0.79. The fill
    // stays at 0.55 or less so that the image shows through, while the outline never falls below
    // 0.7.
    const QColor fill = overlayTone(opacity * 0.5 + 0.05);
    const QColor halfFill = overlayTone((opacity * 0.5 + 0.05) / 2);
    const QPen solidOutline(overlayTone(opacity * 0.3 + 0.7), 1);
    QPen dashedOutline = solidOutline;
    dashedOutline.setStyle(Qt::DashLine);
    const QRect aligned = image.toAlignedRect();
    // Overlapping pieces of an area are covered once: they go through a
    // one-bit mask drawn in the fill's colour.
    const auto fillArea = [&](bool unpadded, const QColor& tone) {
        if (aligned.isEmpty())
            return;
        QBitmap mask(aligned.size());
        mask.fill(Qt::color0);
        QPainter bits(&mask);
        // Shifts the drawing so that the image's top left corner falls on the mask's (0, 0). The
        // rectangle was widened to whole pixels because a bitmap has a whole size.
        bits.translate(-aligned.topLeft());
        bits.setPen(Qt::NoPen);
        bits.setBrush(Qt::color1);
        bits.setBackgroundMode(Qt::TransparentMode);
        polygons->paint(&bits, index, image, unpadded);
        bits.end();
        // A bitmap is drawn in the pen's colour where its bits are set and leaves the rest
        // untouched in transparent mode. A pixel covered by several pieces thus gets the tone only
        // once, instead of darkening with each.
        painter->setPen(tone);
        painter->setBackgroundMode(Qt::TransparentMode);
        painter->drawPixmap(aligned.topLeft(), mask);
    };
    const bool padded = marker && (subType == CoordinatePolygon::Include || subType == CoordinatePolygon::Exclude)
                        && polygon->borderPaddingWidth() > 0;
    if (padded) {
        // A padded marker is filled twice at half strength, first with its padding and further
        // down without it. Where both fills lie, alpha 0.1 over 0.1 gives 0.19, close to the 0.2
        // of a plain fill, and the padding alone stays lighter.
        fillArea(false, halfFill);
        painter->setPen(dashedOutline);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(polygons->outline(index, image, false));
    }
    if (marker && subType == CoordinatePolygon::Lasso) {
        // The traced outline, closed, less its closing point.
        QPolygonF traced = polygons->polygonF(index, image);
        if (traced.size() >= 2)
            traced.removeLast();
        // A lasso shows its dashed outline only; no area is filled for it.
        painter->setPen(dashedOutline);
        painter->setBrush(Qt::NoBrush);
        painter->drawPolyline(traced);
    } else {
        fillArea(true, padded ? halfFill : fill);
        painter->setBrush(Qt::NoBrush);
        // Inside the padding the stroke's own outline is optional and dashed. Without padding it
        // is the only outline, so it is drawn in any case.
        if (!padded || interior) {
            painter->setPen(padded ? dashedOutline : solidOutline);
            painter->drawPath(polygons->outline(index, image, true));
        }
    }
    if (!marker) {
        painter->setPen(QPen(overlayTone(0.4), 1));
        painter->drawPolyline(shape);
        // With fewer than 3 points the closing line would only run back over the segment already
        // drawn.
        if (polygon->polygonComplete() && shape.size() >= 3) {
            painter->setPen(QPen(overlayTone(0.7), 1, Qt::DashLine));
            painter->drawLine(shape.last(), shape.first());
        }
    }
    // The handles: the current point larger, the selected ones filled, a
    // polygon's last point (where new points go) ringed twice more.
    QColor ringTone = QColor::fromHsvF(std::max(0.0, colour.hsvHueF()), 0.7, 0.5, 1.0);
    ringTone.setAlphaF(0.9);
    const QPen ring(ringTone, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QPen handle(overlayTone(0.9));
    const QItemSelectionModel* selection = polygons->coordinateSelectionModel();
    const int last = polygon->coordinateCount() - 1;
    // Grouped points are skipped but still counted, so that i remains the row of the point in the
    // model.
    for (int i = 0; i <= last; ++i) {
        const CoordinateData& c = polygon->coordinateAt(i);
        if (c._isGrouped)
            continue;
        const QPointF at = CoordinatePolygon::fromNormalized(image, c._coordinate);
        const QModelIndex coordinate = polygons->index(i, 0, index);
        // The current point gets radius 7 with a ring at 8, other points 5 with a ring at 6. On a
        // polygon's last point the extra rings lie at h + 3 and h + 2, so at 10 and 9 if it is
        // current.
        const double h = selection->currentIndex() == coordinate ? 7 : 5;
        painter->setBrush(Qt::NoBrush);
        painter->setPen(ring);
        painter->drawEllipse(at, h + 1, h + 1);
        painter->setPen(handle);
        if (selection->isSelected(coordinate))
            painter->setBrush(overlayTone(0.7));
        painter->drawEllipse(at, h, h);
        // Only the handle itself is filled. Without this reset, the larger rings of a selected
        // last point would be filled too and cover it.
        painter->setBrush(Qt::NoBrush);
        if (marker) {
            paintMarkerSymbol(painter, at, subType);
        } else if (i == last) {
            painter->setPen(ring);
            painter->drawEllipse(at, h + 3, h + 3);
            painter->setPen(handle);
            painter->drawEllipse(at, h + 2, h + 2);
        }
    }
    painter->restore();
}

void PolygonPreviewControl::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    CoordinatePreviewControl::paint(painter, option, widget);
    const QRectF image = imageRect();
    if (image.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The lasso's results follow it: entries after it carrying its
    // identifier stand out with it.
    const int lasso = polygons->lassoMarkerRow();
    const QItemSelectionModel* entries = polygons->polygonSelectionModel();
    // Filled in only once the loop has passed the lasso's row. With the lasso at row 2 and
    // identifier 7, later rows with identifier 7 are highlighted, but a row before it is not.
    int lassoIdentifier = -1;
    for (int row = 0; row < polygons->rowCount(); ++row) {
        const QModelIndex entry = polygons->index(row, 0);
        const bool highlighted = (overrideIndex != -1 && row == overrideIndex) || entries->isSelected(entry)
                                 || (lassoIdentifier != -1
                                     && polygons->data(entry, SegmentationModel::SegmentationIdentifier).toInt()
                                            == lassoIdentifier);
        paintEntry(painter, row, image, highlighted);
        if (row == lasso)
            lassoIdentifier = polygons->data(entry, SegmentationModel::SegmentationIdentifier).toInt();
    }
    if (rubberBand && !rubberBandEnd.isNull()) {
        static const QPen bandA(QColor(192, 192, 192, 128), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        static const QPen bandB(QColor(64, 64, 64, 128), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        // normalized() gives the rectangle a positive size when the drag goes up or to the left.
        const QRectF band = QRectF(pressPosition, rubberBandEnd).normalized();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(bandA);
        painter->drawRect(band);
        painter->setPen(bandB);
        painter->drawRect(band);
    }
    // A brush stands in for the pointer only while the pointer is hidden.
    const bool pointerHidden = QGraphicsItem::cursor().shape() == Qt::BlankCursor;
    if (hovering && pointerHidden && paintsMarkerBrush())
        paintMarkerBrush(painter, image);
    else if (hovering && pointerHidden && freehandMode)
        paintFreehandBrush(painter, image);
}

double PolygonPreviewControl::currentWidth() const
{
    const QModelIndex entry = currentEntry();
    // With no entry current, this is the stored width for the kind of tool in hand.
    return entry.isValid() ? polygons->data(entry, SegmentationModel::SegmentationWidth).toDouble()
                           : (markerTool ? markerWidth : defaultWidth);
}

double PolygonPreviewControl::currentBorderWidth() const
{
    const QModelIndex entry = currentEntry();
    return entry.isValid() ? polygons->data(entry, SegmentationModel::SegmentationBorderPaddingWidth).toDouble()
                           : markerPadding;
}

double PolygonPreviewControl::currentPointWidth() const
{
    const QModelIndex current = polygons->coordinateSelectionModel()->currentIndex();
    // A point's width is a factor on the width of its entry, so 1.0 is the neutral answer when no
    // point is current.
    return current.isValid() ? polygons->data(current, SegmentationModel::SegmentationWidth).toDouble() : 1.0;
}

int PolygonPreviewControl::currentMarkerSubType() const
{
    const QModelIndex entry = currentEntry();
    return entry.isValid() ? polygons->data(entry, SegmentationModel::SegmentationSubType).toInt()
                           : (markerTool ? nextMarkerSubType : 0);
}

void PolygonPreviewControl::setWidth(double width)
{
    const QModelIndex entry = currentEntry();
    // The negated comparison refuses zero, negative widths and NaN together.
    if (!entry.isValid() || !(width > 0))
        return;
    // A polygon made on demand starts as wide as the last entry sized; a
    // marker also keeps the width for its brush.
    defaultWidth = width;
    if (currentIsMarker())
        markerWidth = width;
    polygons->setData(entry, width, SegmentationModel::SegmentationWidth);
    QGraphicsItem::update();
}

void PolygonPreviewControl::setBorderWidth(double width)
{
    const QModelIndex entry = currentEntry();
    // Zero is allowed here, unlike in setWidth(): the painting code takes it as no padding.
    if (!entry.isValid() || !(width >= 0))
        return;
    if (currentIsMarker())
        markerPadding = width;
    polygons->setData(entry, width, SegmentationModel::SegmentationBorderPaddingWidth);
    QGraphicsItem::update();
}

void PolygonPreviewControl::setSelectedWidth(double width)
{
    const QModelIndexList selected = polygons->coordinateSelectionModel()->selectedIndexes();
    if (selected.isEmpty() || !(width > 0))
        return;
    for (const QModelIndex& coordinate : polygons->groupedIndexes(selected))
        polygons->setData(coordinate, width, SegmentationModel::SegmentationWidth);
    QGraphicsItem::update();
}

bool PolygonPreviewControl::ensureEntry()
{
    // False whenever there is an entry, even if none is current, so a caller cannot count on a
    // current entry after it.
    if (polygons->rowCount() > 0)
        return false;
    const QModelIndex made = polygons->appendPolygon(CoordinatePolygon::PolygonType);
    polygons->setData(made, defaultWidth, SegmentationModel::SegmentationWidth);
    polygons->setData(made, includeNext, SegmentationModel::SegmentationInclude);
    makeCurrent(made);
    return true;
}

void PolygonPreviewControl::setEdgeOptions(double expand, int matting, int opacity, bool enabled)
{
    // Written straight into the region and past the model, so no signal and no repaint follow from
    // here. The parameter opacity belongs to the region and hides the overlay's member of the same
    // name.
    segmentation.setExpand(expand);
    segmentation.setMatting(matting);
    segmentation.setOpacity(opacity);
    segmentation.setEnabled(enabled);
}

void PolygonPreviewControl::paintMarkerBrush(QPainter* painter, const QRectF& image)
{
    // The stroke's width and, for markers that take or leave out an area,
    // the padding round it: both in hundredths of the image's diagonal.
    const double unit = std::hypot(image.width(), image.height()) / 100.0;
    const int subType = effectiveMarkerSubType();
    // On an 800 by 600 image the diagonal is 1000 and a unit is 10. A marker width of 2 gives a
    // radius of 10, and a padding of 10 puts the dashed ring at 10 + 10 * 10 * 0.5 = 60.
    const double r = markerWidth * unit / 2.0;
    const QPair<QColor, QColor> tones = brushTones();
    const QPen text(tones.first, 1.4);
    const QPen accent(tones.second, 1.4);
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(accent);
    painter->drawEllipse(hoverPosition, r + 1, r + 1);
    painter->setPen(text);
    painter->drawEllipse(hoverPosition, r, r);
    if (subType != CoordinatePolygon::Border && markerPadding > 0) {
        const double padded = r + unit * markerPadding * 0.5;
        QColor light = tones.second.lighter(150);
        light.setAlphaF(0.7);
        QPen outer(light, 1.4, Qt::DashLine);
        painter->setPen(outer);
        painter->drawEllipse(hoverPosition, padded + 1, padded + 1);
        QColor soft = tones.first;
        soft.setAlphaF(0.7);
        painter->setPen(QPen(soft, 1.4, Qt::DashLine));
        painter->drawEllipse(hoverPosition, padded, padded);
    }
    // The kind of marker the stroke makes, at the pointer.
    const QVector<QLineF> glyph = markerSign(hoverPosition, subType);
    if (!glyph.isEmpty()) {
        painter->setPen(QPen(tones.second, 3));
        painter->drawLines(glyph);
        painter->setPen(QPen(tones.first, 1));
        painter->drawLines(glyph);
    }
    painter->restore();
}

QPair<QColor, QColor> PolygonPreviewControl::brushTones()
{
    // Read once: the style's text colour over its accent.
    static const QPair<QColor, QColor> tones = [] {
        // White and black stand in when there is no style manager or it has no valid colour of
        // that name.
        StyleManager* style = StyleManager::instance();
        const QColor text = style && style->color(QStringLiteral("Text")).isValid()
            ? style->color(QStringLiteral("Text"))
            : QColor(Qt::white);
        const QColor accent = style && style->color(QStringLiteral("COLOR8")).isValid()
            ? style->color(QStringLiteral("COLOR8"))
            : QColor(Qt::black);
        return qMakePair(text, accent);
    }();
    return tones;
}

void PolygonPreviewControl::setOverrideIndex(int index)
{
    if (index == overrideIndex)
        return;
    // Only the painting reads this: the entry is highlighted while the current entry and the
    // selected points stay as they are. -1 ends it.
    overrideIndex = index;
    QGraphicsItem::update();
}

int PolygonPreviewControl::finishedLasso() const
{
    // None while one is still being drawn.
    return strokeActive && lassoMode ? -1 : segmentation.lassoMarkerIndex();
}

bool PolygonPreviewControl::hasLasso() const
{
    // Unlike finishedLasso(), this also counts a lasso that is still being drawn.
    return segmentation.lassoMarkerIndex() >= 0;
}

bool PolygonPreviewControl::clearLasso()
{
    // The current entry, a drawn lasso: its points go, and with them what it
    // traced (the last entry of its identifier), so that it can be drawn
    // again; a lasso that traced nothing goes itself.
    const int lasso = finishedLasso();
    const QModelIndex entry = currentEntry();
    if (lasso < 0 || !entry.isValid() || entry.row() != lasso || polygons->rowCount(entry) == 0)
        return false;
    const int identifier = segmentation.polygons().at(lasso)->identifier();
    polygons->coordinateSelectionModel()->clear();
    // Only the points go here; the entry itself stays, so that the loop below can still meet it.
    polygons->removeRows(0, polygons->rowCount(entry), entry);
    // Searching from the end finds the traced result before the lasso. With the lasso at row 1 and
    // its result at row 3, row 3 goes and the emptied lasso stays. With no result the lasso is the
    // only match and is removed. Only one entry is removed in either case.
    for (int row = polygons->rowCount() - 1; row >= 0; --row)
        if (segmentation.polygons().at(row)->identifier() == identifier) {
            polygons->removeRows(row, 1);
            break;
        }
    // Looked up again, because the removal may have taken the lasso itself or shifted its row.
    const int left = segmentation.lassoMarkerIndex();
    if (left < 0)
        polygons->polygonSelectionModel()->clear();
    else
        polygons->polygonSelectionModel()->setCurrentIndex(polygons->index(left, 0),
                                                           QItemSelectionModel::ClearAndSelect);
    showEntryChange();
    emit segmentationChanged(tr("Clear"), false);
    return true;
}

bool PolygonPreviewControl::commitLasso()
{
    // The receiver removes the entry, as any removal, and tells a commit
    // (the lasso had traced something) from a plain removal.
    const int lasso = finishedLasso();
    const QModelIndex entry = currentEntry();
    if (lasso < 0 || !entry.isValid() || entry.row() != lasso || polygons->rowCount(entry) == 0)
        return false;
    emit removeSelectedPolygon();
    return true;
}

bool PolygonPreviewControl::currentInclude() const
{
    const QModelIndex entry = currentEntry();
    return entry.isValid() ? polygons->data(entry, SegmentationModel::SegmentationInclude).toBool() : includeNext;
}

void PolygonPreviewControl::setCurrentInclude(bool include)
{
    const QModelIndex entry = currentEntry();
    // A marker's include flag follows from its sub type, so it is not set on its own here.
    if (!entry.isValid() || currentIsMarker())
        return;
    polygons->setData(entry, include, SegmentationModel::SegmentationInclude);
    QGraphicsItem::update();
}

void PolygonPreviewControl::setCurrentMarkerSubType(int subType)
{
    const QModelIndex entry = currentEntry();
    // The range test relies on Border being the lowest and Lasso the highest of the sub types.
    if (!entry.isValid() || !currentIsMarker() || subType < CoordinatePolygon::Border
        || subType > CoordinatePolygon::Lasso)
        return;
    polygons->setData(entry, subType, SegmentationModel::SegmentationSubType);
    // Keeps the rule of setEntryKind(), so that sub type and include flag of a marker never
    // disagree after this call.
    polygons->setData(entry, subType != CoordinatePolygon::Exclude, SegmentationModel::SegmentationInclude);
    // The tool follows, so the next stroke is of the same kind (a lasso is
    // drawn in lasso mode instead).
    if (subType != CoordinatePolygon::Lasso)
        nextMarkerSubType = subType;
    QGraphicsItem::update();
}

double PolygonPreviewControl::freehandBrushRadius(const QRectF& image) const
{
    // Widths are hundredths of the image's diagonal, times the polygon's own.
    const QModelIndex entry = currentEntry();
    const double unit = std::hypot(image.width(), image.height()) / 100.0;
    const double base =
        unit * (entry.isValid() ? polygons->data(entry, SegmentationModel::SegmentationWidth).toDouble() : defaultWidth);
    // Halved because a width is a diameter. On an 800 by 600 image a unit is 10, so width 3 with a
    // freehand factor of 1.5 gives 10 * 3 * 1.5 / 2 = 22.5.
    return base * freehandWidth / 2.0;
}

void PolygonPreviewControl::paintFreehandBrush(QPainter* painter, const QRectF& image)
{
    const QColor text = brushTones().first;
    const QColor accent = brushTones().second;
    const double r = freehandBrushRadius(image);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    // Two rings of different tones lie one unit apart, so that where one blends into the image the
    // other can still be seen.
    painter->setPen(QPen(accent, 1.4));
    painter->drawEllipse(hoverPosition, r + 1, r + 1);
    painter->setPen(QPen(text, 1.4));
    painter->drawEllipse(hoverPosition, r, r);
    painter->restore();
}

void PolygonPreviewControl::enterFreehandMode()
{
    // A current marker, the marker tool and lasso mode each keep freehand drawing off.
    if (freehandMode || currentIsMarker() || markerTool || lassoMode)
        return;
    freehandMode = true;
    // The brush takes over the width factor of the current point. An index without a parent would
    // be an entry, whose width is no such factor.
    const QModelIndex point = polygons->coordinateSelectionModel()->currentIndex();
    freehandWidth = point.isValid() && point.parent().isValid()
        ? polygons->data(point, SegmentationModel::SegmentationWidth).toDouble()
        : 1.0;
    // A factor of zero, below zero or NaN would leave the brush without a usable size, so it
    // counts as 1.
    if (!(freehandWidth > 0))
        freehandWidth = 1.0;
    // The pointer has not moved, so the cursor is worked out again for its last known position,
    // after the mode and factor are set.
    updateHoverCursor(hoverPosition);
    QGraphicsItem::update();
}

void PolygonPreviewControl::leaveFreehandMode()
{
    if (!freehandMode)
        return;
    freehandMode = false;
    // Back to the neutral factor, so that freehandBrushRadius() gives the entry's plain width
    // again.
    freehandWidth = 1.0;
    updateHoverCursor(hoverPosition);
    QGraphicsItem::update();
}

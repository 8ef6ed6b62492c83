/*
 * Presents the polygons of a region and their coordinates as a two-level tree with one column. The
 * internal pointer of an index tells the levels apart: it is null for a polygon row and holds the
 * owning polygon for a coordinate row. polygonAt and owningPolygon turn an index back into its
 * object, and reading, editing and painting go through them. Changes to the rows must be made
 * through the model, which announces them to views and to its two selection models; a change made
 * directly on the region leaves those with outdated indexes.
 */
#include "SegmentationModel.h"

#include "CoordinatePolygon.h"
#include "SegmentationRegion.h"

#include <QItemSelectionModel>

#include <algorithm>

// Both selection models are children of this model, so Qt deletes them along with it.
SegmentationModel::SegmentationModel(SegmentationRegion *region, QObject *parent)
    : QAbstractItemModel(parent)
    , m_polygonSelection(new QItemSelectionModel(this, this))
    , m_coordinateSelection(new QItemSelectionModel(this, this))
    , m_region(region)
{
}

SegmentationModel::~SegmentationModel() = default;

// Gives null for a coordinate index, for an index of another model and for a row past the end, so
// callers need only test the result.
CoordinatePolygon *SegmentationModel::polygonAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.internalPointer())
        return nullptr;
    const QList<CoordinatePolygon *> &polygons = m_region->polygons();
    return index.row() < polygons.size() ? polygons.at(index.row()) : nullptr;
}

CoordinatePolygon *SegmentationModel::owningPolygon(const QModelIndex &index) const
{
    // The order of the tests matters: the pointer is only compared with the region's list until it
    // is found there, and coordinateCount is called after that. An index left over from a removed
    // polygon therefore gives null without being dereferenced.
    if (!index.isValid() || index.model() != this || !index.internalPointer())
        return nullptr;
    auto *polygon = static_cast<CoordinatePolygon *>(index.internalPointer());
    // Only a mark still in the region is looked into.
    if (!m_region->polygons().contains(polygon) || index.row() >= polygon->coordinateCount())
        return nullptr;
    return polygon;
}

// A coordinate index has no children, because polygonAt returns null for it.
int SegmentationModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_region->polygons().size();
    if (const CoordinatePolygon *polygon = polygonAt(parent))
        return polygon->coordinateCount();
    return 0;
}

int SegmentationModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QModelIndex SegmentationModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex checks the position against rowCount and columnCount, so a row out of range or a
    // coordinate as parent ends here.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, nullptr);
    if (CoordinatePolygon *polygon = polygonAt(parent))
        return createIndex(row, column, polygon);
    return QModelIndex();
}

QModelIndex SegmentationModel::parent(const QModelIndex &index) const
{
    if (!index.isValid() || !index.internalPointer())
        return QModelIndex();
    // The row is looked up on each call instead of being stored in the index, so it is still right
    // after polygons before it were removed. A polygon no longer in the region gives -1 and thus
    // an invalid parent.
    const int row = m_region->polygons().indexOf(static_cast<CoordinatePolygon *>(index.internalPointer()));
    return row < 0 ? QModelIndex() : createIndex(row, 0, nullptr);
}

// Grouped coordinates can be edited but not selected; selection goes through the ungrouped ones.
// setSegmentationRegion relies on this flag to find the coordinate it selects.
Qt::ItemFlags SegmentationModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (!index.internalPointer())
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    Qt::ItemFlags result = Qt::ItemIsEditable | Qt::ItemIsEnabled;
    const CoordinatePolygon *polygon = owningPolygon(index);
    if (!polygon || !polygon->coordinateAt(index.row())._isGrouped)
        result |= Qt::ItemIsSelectable;
    return result;
}

QVariant SegmentationModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // The level is answered from the internal pointer alone, before any lookup, so it works for
    // both kinds of index. Roles a level does not know give an invalid QVariant.
    if (role == SegmentationItemLevel)
        return index.internalPointer() ? int(SegmentationLevelCoordinate) : int(SegmentationLevelPolygon);
    if (const CoordinatePolygon *polygon = polygonAt(index)) {
        switch (role) {
        case SegmentationWidth:
            return polygon->baseWidth();
        case SegmentationComplete:
            return polygon->polygonComplete();
        case SegmentationType:
            return polygon->type();
        case SegmentationRegionType:
            return polygon->regionType();
        case SegmentationInclude:
            return polygon->isInclude();
        case SegmentationSubType:
            return polygon->subType();
        case SegmentationBorderPaddingWidth:
            return polygon->borderPaddingWidth();
        case SegmentationIdentifier:
            return polygon->identifier();
        default:
            return QVariant();
        }
    }
    if (const CoordinatePolygon *polygon = owningPolygon(index)) {
        const CoordinateData &data = polygon->coordinateAt(index.row());
        switch (role) {
        case SegmentationWidth:
            return data._width;
        case SegmentationCoordinate:
            return data._coordinate;
        case SegmentationGrouped:
            return data._isGrouped;
        default:
            return QVariant();
        }
    }
    return QVariant();
}

bool SegmentationModel::setCoordinateData(CoordinatePolygon *polygon, int row, const QVariant &value, int role)
{
    if (!polygon || row < 0 || row >= polygon->coordinateCount())
        return false;
    // Works on a copy and writes it back whole, so the fields the role does not name keep their
    // values. An unknown role returns before the write.
    CoordinateData data = polygon->coordinateAt(row);
    switch (role) {
    case SegmentationWidth:
        data._width = value.toDouble();
        break;
    case SegmentationGrouped:
        data._isGrouped = value.toBool();
        break;
    case SegmentationCoordinate:
        data._coordinate = value.toPointF();
        break;
    default:
        return false;
    }
    polygon->setCoordinate(row, data);
    return true;
}

// The polygon must not be null. Neither this nor setCoordinateData emits a signal; setData does
// that for both.
bool SegmentationModel::setPolygonData(CoordinatePolygon *polygon, const QVariant &value, int role)
{
    switch (role) {
    case SegmentationWidth:
        polygon->setBaseWidth(value.toDouble());
        return true;
    case SegmentationComplete:
        polygon->setPolygonComplete(value.toBool());
        return true;
    case SegmentationType:
        polygon->setType(value.toInt());
        return true;
    case SegmentationRegionType:
        polygon->setRegionType(value.toInt());
        return true;
    case SegmentationInclude:
        polygon->setInclude(value.toBool());
        return true;
    case SegmentationSubType:
        polygon->setSubType(value.toInt());
        return true;
    case SegmentationBorderPaddingWidth:
        polygon->setBorderPaddingWidth(value.toDouble());
        return true;
    case SegmentationIdentifier:
        polygon->setIdentifier(value.toInt());
        return true;
    default:
        return false;
    }
}

bool SegmentationModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    bool stored = false;
    if (CoordinatePolygon *polygon = polygonAt(index))
        stored = setPolygonData(polygon, value, role);
    else if (CoordinatePolygon *owner = owningPolygon(index))
        stored = setCoordinateData(owner, index.row(), value, role);
    // Sent for each accepted write, even if the value is the same as before, and naming only the
    // role passed in.
    if (stored)
        emit dataChanged(index, index, {role});
    return stored;
}

bool SegmentationModel::removePolygons(int row, int count)
{
    const int size = m_region->polygons().size();
    // The sum is taken in 64 bits, so a huge count cannot overflow int and slip past the check.
    if (row < 0 || qint64(row) + count > size)
        return false;
    // An empty removal succeeds here, before beginRemoveRows would be given a last row smaller
    // than the first.
    if (count <= 0)
        return true;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // Removes at the same row each time, since the later polygons move up. With row 1 and count 2
    // this takes the former rows 1 and 2.
    for (int i = 0; i < count; ++i)
        m_region->removePolygon(row);
    endRemoveRows();
    return true;
}

// The parent must be a polygon index, as its polygon is used unchecked; removeRows tests that
// first.
bool SegmentationModel::removeCoordinates(int row, int count, const QModelIndex &parent)
{
    CoordinatePolygon *polygon = polygonAt(parent);
    const int size = polygon->coordinateCount();
    if (row < 0 || qint64(row) + count > size)
        return false;
    if (count <= 0)
        return true;
    beginRemoveRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i)
        polygon->removeCoordinate(row);
    endRemoveRows();
    // Taking points off either end opens a closed polygon.
    if ((row == 0 || row + count == size) && polygon->polygonComplete())
        setData(parent, false, SegmentationComplete);
    return true;
}

bool SegmentationModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (!parent.isValid())
        return removePolygons(row, count);
    if (polygonAt(parent))
        return removeCoordinates(row, count, parent);
    return false;
}

QModelIndex SegmentationModel::appendPolygon(int type)
{
    // The old count is announced as the new row, which holds only as long as addPolygon adds
    // exactly one polygon at the end.
    const int row = m_region->polygons().size();
    beginInsertRows(QModelIndex(), row, row);
    m_region->addPolygon(type);
    endInsertRows();
    // The index can only be made after the insertion, because index() rejects rows that do not
    // exist yet.
    return index(row, 0);
}

QModelIndex SegmentationModel::appendCoordinate(const QModelIndex &polygonIndex, const CoordinateData &data)
{
    CoordinatePolygon *polygon = polygonAt(polygonIndex);
    if (!polygon)
        return QModelIndex();
    const int row = polygon->coordinateCount();
    beginInsertRows(polygonIndex, row, row);
    polygon->appendCoordinate(data);
    endInsertRows();
    return index(row, 0, polygonIndex);
}

QModelIndex SegmentationModel::insertCoordinate(const QModelIndex &polygonIndex, int row, const CoordinateData &data)
{
    CoordinatePolygon *polygon = polygonAt(polygonIndex);
    // A row equal to the count is allowed and inserts after the last point.
    if (!polygon || row < 0 || row > polygon->coordinateCount())
        return QModelIndex();
    beginInsertRows(polygonIndex, row, row);
    polygon->insertCoordinate(row, data);
    endInsertRows();
    return index(row, 0, polygonIndex);
}

// Counts the coordinates that flags() leaves selectable; 0 if the index is not a polygon.
int SegmentationModel::ungroupedCount(const QModelIndex &polygonIndex) const
{
    const CoordinatePolygon *polygon = polygonAt(polygonIndex);
    if (!polygon)
        return 0;
    const QList<CoordinateData> &list = polygon->coordinateData();
    return int(std::count_if(list.begin(), list.end(), [](const CoordinateData &d) { return !d._isGrouped; }));
}

// Extends each ungrouped coordinate by the grouped runs next to it, up to and including the
// ungrouped coordinate that ends each run. If rows 1, 2 and 4 of five are grouped, row 0 gives 0
// to 3, and row 3 gives 0 to 4. Grouped coordinates passed in are skipped, and the walk stops at
// the ends of the list, even for a closed polygon.
QModelIndexList SegmentationModel::groupedIndexes(const QModelIndexList &indexes) const
{
    QModelIndexList result;
    auto add = [&result](const QModelIndex &index) {
        // Two anchors can share the run between them, so each index is added once.
        if (!result.contains(index))
            result.append(index);
    };
    for (const QModelIndex &anchor : indexes) {
        const CoordinatePolygon *polygon = owningPolygon(anchor);
        if (!polygon || polygon->coordinateAt(anchor.row())._isGrouped)
            continue;
        const QModelIndex parentIndex = anchor.parent();
        const int r = anchor.row();
        const int n = polygon->coordinateCount();
        auto grouped = [polygon](int i) { return polygon->coordinateAt(i)._isGrouped; };
        add(anchor);
        if (r + 1 < n && grouped(r + 1)) {
            add(index(r + 1, 0, parentIndex));
            for (int i = r + 2; i < n; ++i) {
                add(index(i, 0, parentIndex));
                if (!grouped(i))
                    break;
            }
        }
        // Without a grouped neighbour on this side nothing is added, not even an adjacent
        // ungrouped coordinate.
        if (r >= 1 && grouped(r - 1)) {
            for (int i = r - 1; i >= 0; --i) {
                add(index(i, 0, parentIndex));
                if (!grouped(i))
                    break;
            }
        }
    }
    // The backward walk adds rows in descending order, so they are sorted here. Only the row is
    // compared; coordinates of different polygons with the same row stay in the order they were
    // found.
    std::stable_sort(result.begin(), result.end(),
        [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    return result;
}

// Like the accessors below, gives an empty result when the index is not a polygon of this model.
QList<CoordinateData> SegmentationModel::coordinateData(const QModelIndex &polygonIndex) const
{
    const CoordinatePolygon *polygon = polygonAt(polygonIndex);
    return polygon ? polygon->coordinateData() : QList<CoordinateData>();
}

QList<QPointF> SegmentationModel::coordinates(const QModelIndex &polygonIndex) const
{
    const CoordinatePolygon *polygon = polygonAt(polygonIndex);
    return polygon ? polygon->points() : QList<QPointF>();
}

QList<QPointF> SegmentationModel::points(const QModelIndex &polygonIndex, const QRectF &rect) const
{
    const CoordinatePolygon *polygon = polygonAt(polygonIndex);
    return polygon ? polygon->points(rect) : QList<QPointF>();
}

QPolygonF SegmentationModel::polygonF(const QModelIndex &polygonIndex, const QRectF &rect) const
{
    const CoordinatePolygon *polygon = polygonAt(polygonIndex);
    return polygon ? polygon->polygonF(rect) : QPolygonF();
}

QPainterPath SegmentationModel::outline(const QModelIndex &polygonIndex, const QRectF &rect, bool ignorePadding) const
{
    const CoordinatePolygon *polygon = polygonAt(polygonIndex);
    return polygon ? polygon->outline(rect, ignorePadding) : QPainterPath();
}

void SegmentationModel::paint(QPainter *painter, const QModelIndex &polygonIndex, const QRectF &rect, bool ignorePadding) const
{
    if (const CoordinatePolygon *polygon = polygonAt(polygonIndex))
        polygon->paint(painter, rect, ignorePadding);
}

int SegmentationModel::lassoMarkerRow() const
{
    return m_region->lassoMarkerIndex();
}

void SegmentationModel::setSegmentationRegion(const SegmentationRegion &region, int polygonRow)
{
    // A row past the end rejects the whole call and leaves the current region in place. A negative
    // row is accepted and replaces the region without selecting anything.
    if (polygonRow >= region.polygons().size())
        return;
    // Cleared while the old rows still exist, so listeners hear of the deselection; a model reset
    // drops selections without selectionChanged.
    m_coordinateSelection->clear();
    m_polygonSelection->clear();
    beginResetModel();
    *m_region = region;
    endResetModel();
    if (polygonRow < 0)
        return;
    // Built after the reset, since indexes made before it are no longer valid.
    const QModelIndex polygonIndex = index(polygonRow, 0);
    m_polygonSelection->select(polygonIndex, QItemSelectionModel::ClearAndSelect);
    m_polygonSelection->setCurrentIndex(polygonIndex, QItemSelectionModel::Select);
    // Walks back from the end to the last ungrouped coordinate and makes it both selected and
    // current. If only row 0 of three is ungrouped, row 0 is taken; if none is, the coordinate
    // selection stays empty.
    for (int row = rowCount(polygonIndex) - 1; row >= 0; --row) {
        const QModelIndex coordinate = index(row, 0, polygonIndex);
        if (flags(coordinate) & Qt::ItemIsSelectable) {
            m_coordinateSelection->select(coordinate, QItemSelectionModel::ClearAndSelect);
            m_coordinateSelection->setCurrentIndex(coordinate, QItemSelectionModel::Current);
            break;
        }
    }
}

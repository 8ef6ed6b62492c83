/*
 * Checks an item model that shows the marks of a region as top-level rows and the points of a mark
 * as child rows below it. Writes go in through the model, and results are read back through its
 * roles and from the region underneath, so a change that reaches one side but not the other is
 * noticed. The fixture holds region, model and Qt's model tester together, and gtest builds a new
 * set for each test. The later tests cover runs of grouped points, removals that open a closed
 * mark, and replacing the whole region along with both selection models.
 */
#include "SegmentationModel.h"

#include "CoordinatePolygon.h"
#include "SegmentationRegion.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>

#include <memory>

namespace {

// A model over its own region, checked by Qt's model tester throughout.
class SegmentationModelTest : public ::testing::Test
{
protected:
    // In Fatal mode a failed tester check ends the process instead of failing one expectation, so
    // wrong row signals show up as an abort in whichever test first triggers them.
    SegmentationModelTest()
        : model(&region)
        , tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
    }

    // Adds one mark and then one point per flag, with x growing by 0.1 so that the points differ:
    // {false, true} gives row 0 near x 0.1 and row 1 near x 0.2. The returned index stays usable
    // because the later appends add children under it, not rows beside it.
    QModelIndex polygonWith(std::initializer_list<bool> groupedFlags, int type = CoordinatePolygon::PolygonType)
    {
        const QModelIndex polygon = model.appendPolygon(type);
        double x = 0;
        for (bool grouped : groupedFlags)
            model.appendCoordinate(polygon, CoordinateData(QPointF(x += 0.1, 0), 1.0, grouped));
        return polygon;
    }

    // Order and duplicates are kept, so comparing the result also checks the order in which the
    // model answers. Parents are dropped.
    QList<int> rowsOf(const QModelIndexList &indexes)
    {
        QList<int> rows;
        for (const QModelIndex &index : indexes)
            rows.append(index.row());
        return rows;
    }

    // The declaration order matters: model takes the address of region and tester that of model,
    // so each must be built after the object it watches and destroyed before it.
    SegmentationRegion region;
    SegmentationModel model;
    QAbstractItemModelTester tester;
};

TEST_F(SegmentationModelTest, TwoLevels)
{
    EXPECT_EQ(model.rowCount(), 0);
    const QModelIndex first = model.appendPolygon(CoordinatePolygon::PolygonType);
    EXPECT_EQ(first.row(), 0);
    EXPECT_FALSE(first.parent().isValid());
    EXPECT_EQ(model.rowCount(first), 0);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.appendPolygon(CoordinatePolygon::MarkerType).row(), 1);

    const QModelIndex point = model.appendCoordinate(first, CoordinateData(QPointF(0.5, 0.5)));
    EXPECT_EQ(model.data(first, SegmentationModel::SegmentationItemLevel).toInt(), SegmentationModel::SegmentationLevelPolygon);
    EXPECT_EQ(model.data(point, SegmentationModel::SegmentationItemLevel).toInt(), SegmentationModel::SegmentationLevelCoordinate);
    EXPECT_EQ(point.parent(), first);
    EXPECT_EQ(model.rowCount(point), 0);
    EXPECT_FALSE(model.index(0, 0, point).isValid());
    // There is one column, and the two marks fill rows 0 and 1, so column 1 and row 2 are the
    // first positions out of range.
    EXPECT_FALSE(model.index(0, 1).isValid());
    EXPECT_FALSE(model.index(2, 0).isValid());
    EXPECT_FALSE(model.data(first, Qt::DisplayRole).isValid());
    // The identifier role belongs to marks; a point answers with an invalid variant, not with 0 or
    // its parent's number.
    EXPECT_FALSE(model.data(point, SegmentationModel::SegmentationIdentifier).isValid());
    EXPECT_EQ(model.data(first, SegmentationModel::SegmentationIdentifier).toInt(), 1);
    EXPECT_EQ(model.data(point, SegmentationModel::SegmentationCoordinate).toPointF(), QPointF(0.5, 0.5));

    // A coordinate index whose mark was removed directly from the region has no parent.
    region.removePolygon(0);
    // The removal did not go through the model, so point is a stale index here and the lookup has
    // to cope with a mark that is gone.
    EXPECT_FALSE(model.parent(point).isValid());
}

TEST_F(SegmentationModelTest, PolygonValues)
{
    const QModelIndex polygon = model.appendPolygon(CoordinatePolygon::PolygonType);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(polygon, 1.0, SegmentationModel::SegmentationWidth));
    // Writing an equal value still succeeds and notifies again, hence two signals and not one.
    EXPECT_TRUE(model.setData(polygon, 1.0, SegmentationModel::SegmentationWidth));
    ASSERT_EQ(changed.count(), 2);
    // Argument 2 of dataChanged is the list of roles, which must name just the role that was
    // written.
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{SegmentationModel::SegmentationWidth});
    EXPECT_EQ(region.polygons().at(0)->baseWidth(), 1.0);
    EXPECT_TRUE(model.setData(polygon, CoordinatePolygon::MarkerType, SegmentationModel::SegmentationType));
    EXPECT_EQ(region.polygons().at(0)->type(), CoordinatePolygon::MarkerType);
    // Refused writes send no signal: the grouped flag belongs to points, and an invalid index
    // names no row. The count therefore goes from 2 to 3 through the type change alone.
    EXPECT_FALSE(model.setData(polygon, true, SegmentationModel::SegmentationGrouped));
    EXPECT_FALSE(model.setData(QModelIndex(), 1.0, SegmentationModel::SegmentationWidth));
    EXPECT_EQ(changed.count(), 3);

    const QModelIndex marker = model.appendPolygon(CoordinatePolygon::MarkerType);
    // The defaults are read before anything is written. The subtype, region type and padding set
    // below differ from them, so a write that did nothing would fail when read back.
    EXPECT_EQ(model.data(marker, SegmentationModel::SegmentationRegionType).toInt(), CoordinatePolygon::StandardRegion);
    EXPECT_EQ(model.data(marker, SegmentationModel::SegmentationSubType).toInt(), CoordinatePolygon::Border);
    EXPECT_EQ(model.data(marker, SegmentationModel::SegmentationBorderPaddingWidth).toDouble(), 10.0);
    EXPECT_TRUE(model.setData(marker, CoordinatePolygon::Exclude, SegmentationModel::SegmentationSubType));
    EXPECT_TRUE(model.setData(marker, CoordinatePolygon::DifferenceRegion, SegmentationModel::SegmentationRegionType));
    EXPECT_TRUE(model.setData(marker, 4.5, SegmentationModel::SegmentationBorderPaddingWidth));
    EXPECT_TRUE(model.setData(marker, false, SegmentationModel::SegmentationInclude));
    EXPECT_TRUE(model.setData(marker, true, SegmentationModel::SegmentationComplete));
    EXPECT_TRUE(model.setData(marker, 31, SegmentationModel::SegmentationIdentifier));
    EXPECT_EQ(model.data(marker, SegmentationModel::SegmentationSubType).toInt(), CoordinatePolygon::Exclude);
    EXPECT_EQ(model.data(marker, SegmentationModel::SegmentationRegionType).toInt(), CoordinatePolygon::DifferenceRegion);
    EXPECT_EQ(model.data(marker, SegmentationModel::SegmentationBorderPaddingWidth).toDouble(), 4.5);
    EXPECT_FALSE(model.data(marker, SegmentationModel::SegmentationInclude).toBool());
    EXPECT_TRUE(model.data(marker, SegmentationModel::SegmentationComplete).toBool());
    EXPECT_EQ(model.data(marker, SegmentationModel::SegmentationIdentifier).toInt(), 31);
}

TEST_F(SegmentationModelTest, CoordinateValuesAndFlags)
{
    const QModelIndex polygon = polygonWith({false, true});
    const QModelIndex point = model.index(0, 0, polygon);
    // These fractions are exact in binary, so the whole point can be compared with == further
    // down.
    EXPECT_TRUE(model.setData(point, QPointF(0.125, 0.625), SegmentationModel::SegmentationCoordinate));
    EXPECT_TRUE(model.setData(point, 0.875, SegmentationModel::SegmentationWidth));
    EXPECT_TRUE(model.setData(point, false, SegmentationModel::SegmentationGrouped));
    EXPECT_FALSE(model.setData(point, 3, SegmentationModel::SegmentationType));
    EXPECT_EQ(region.polygons().at(0)->coordinateAt(0), CoordinateData(QPointF(0.125, 0.625), 0.875, false));

    EXPECT_TRUE(model.flags(point) & Qt::ItemIsSelectable);
    // Row 1 is grouped: it can't be selected on its own, yet its data stays editable, so the two
    // flags must not be tied together.
    const Qt::ItemFlags grouped = model.flags(model.index(1, 0, polygon));
    EXPECT_FALSE(grouped & Qt::ItemIsSelectable);
    EXPECT_TRUE(grouped & Qt::ItemIsEditable);
    EXPECT_EQ(model.flags(polygon), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);

    // The quiet form writes without a notification.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // This call names the mark and a row instead of an index. With two points, row 1 is the last
    // one and is written, while row 2 is one past the end and is refused.
    EXPECT_TRUE(model.setCoordinateData(region.polygons().at(0), 1, QPointF(-1, 1), SegmentationModel::SegmentationCoordinate));
    EXPECT_FALSE(model.setCoordinateData(region.polygons().at(0), 2, QPointF(-1, 1), SegmentationModel::SegmentationCoordinate));
    EXPECT_EQ(region.polygons().at(0)->coordinateAt(1)._coordinate, QPointF(-1, 1));
    EXPECT_EQ(changed.count(), 0);
}

// Insertion accepts rows from 0 up to and including the point count. Two points become three at
// row 0, then four at row 3, which equals the count and so appends. Row 5 is beyond four points
// and is refused, as are -1 and any parent that is not a mark. The final count of 4 shows that the
// refused calls added nothing.
TEST_F(SegmentationModelTest, InsertingCoordinates)
{
    const QModelIndex polygon = polygonWith({false, false});
    const QModelIndex first = model.insertCoordinate(polygon, 0, CoordinateData(QPointF(-1, -1)));
    EXPECT_EQ(first.row(), 0);
    EXPECT_EQ(region.polygons().at(0)->coordinateAt(0)._coordinate, QPointF(-1, -1));
    EXPECT_EQ(model.insertCoordinate(polygon, 3, CoordinateData(QPointF(1, 1))).row(), 3);
    EXPECT_FALSE(model.insertCoordinate(polygon, 5, CoordinateData()).isValid());
    EXPECT_FALSE(model.insertCoordinate(polygon, -1, CoordinateData()).isValid());
    EXPECT_FALSE(model.insertCoordinate(first, 0, CoordinateData()).isValid());
    EXPECT_FALSE(model.appendCoordinate(first, CoordinateData()).isValid());
    EXPECT_FALSE(model.appendCoordinate(QModelIndex(), CoordinateData()).isValid());
    EXPECT_EQ(model.rowCount(polygon), 4);
}

TEST_F(SegmentationModelTest, GroupedSelection)
{
    const QModelIndex three = polygonWith({false, true, false});
    EXPECT_EQ(model.ungroupedCount(three), 2);
    // Only a mark has points to count, so a point index gives 0.
    EXPECT_EQ(model.ungroupedCount(model.index(0, 0, three)), 0);
    // Starting from row 0, the run passes through the grouped row 1 and ends at the next ungrouped
    // row 2, which is included.
    EXPECT_EQ(rowsOf(model.groupedIndexes({model.index(0, 0, three)})), (QList<int>{0, 1, 2}));

    // An anchor is an ungrouped point, and its selection takes in the grouped rows on either side
    // up to and including the next anchor. Row 3 has grouped rows on both sides and reaches 0 to
    // 6. Row 6 reaches back to 3 but not on to 7, since no grouped row lies between them. Row 7
    // stays alone, and row 1 is itself grouped, so it yields nothing. Several anchors give one
    // combined list.
    struct Case {
        QList<int> anchors;
        QList<int> rows;
    } cases[] = {
        {{3}, {0, 1, 2, 3, 4, 5, 6}},
        {{0}, {0, 1, 2, 3}},
        {{6}, {3, 4, 5, 6}},
        {{7}, {7}},
        {{1}, {}},
        {{0, 7}, {0, 1, 2, 3, 7}},
    };
    // Flags: anchor, grouped, grouped, anchor, grouped, grouped, anchor, anchor.
    const QModelIndex runs = polygonWith({false, true, true, false, true, true, false, false});
    for (const Case &c : cases) {
        QModelIndexList anchors;
        for (int row : c.anchors)
            anchors.append(model.index(row, 0, runs));
        anchors.append(runs); // polygon indexes are passed over
        EXPECT_EQ(rowsOf(model.groupedIndexes(anchors)), c.rows) << c.anchors.first();
    }
}

TEST_F(SegmentationModelTest, RemovingCoordinatesOpensAtTheEnds)
{
    // Each case starts from five points in a closed mark. Taking rows 3 and 4 or row 0 touches an
    // end and opens the mark, while taking row 1 from the middle keeps it closed. A range such as
    // 4+2 runs past the end and is refused as a whole, not cut short, and a count of 0 succeeds
    // without changing anything.
    struct Case {
        int row;
        int count;
        bool result;
        int left;
        bool complete;
    } cases[] = {
        {3, 2, true, 3, false},
        {1, 1, true, 4, true},
        {0, 1, true, 4, false},
        {4, 2, false, 5, true},
        {-1, 1, false, 5, true},
        {2, 0, true, 5, true},
    };
    for (const Case &c : cases) {
        // Clears the mark of the previous case, so that the new one is again at position 0, where
        // the checks look for it. On the first pass this removes zero rows.
        model.removeRows(0, model.rowCount());
        const QModelIndex polygon = polygonWith({false, false, false, false, false});
        model.setData(polygon, true, SegmentationModel::SegmentationComplete);
        EXPECT_EQ(model.removeRows(c.row, c.count, polygon), c.result) << c.row << "+" << c.count;
        EXPECT_EQ(model.rowCount(polygon), c.left) << c.row << "+" << c.count;
        EXPECT_EQ(region.polygons().at(0)->polygonComplete(), c.complete) << c.row << "+" << c.count;
    }
    // The last case removed nothing, so point 0 still exists and can serve as a parent that has no
    // rows to remove.
    const QModelIndex polygon = model.index(0, 0);
    EXPECT_FALSE(model.removeRows(0, 1, model.index(0, 0, polygon)));
}

TEST_F(SegmentationModelTest, RemovingPolygons)
{
    model.appendPolygon(CoordinatePolygon::PolygonType);
    model.appendPolygon(CoordinatePolygon::MarkerType);
    // Rows 1 to 5 start inside the two marks but end outside, so nothing is removed, not even row
    // 1.
    EXPECT_FALSE(model.removeRows(1, 5));
    EXPECT_FALSE(model.removeRows(-1, 1));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(model.removeRows(0, 0));
    EXPECT_TRUE(model.removePolygons(1, 1));
    EXPECT_EQ(model.rowCount(), 1);
    model.appendPolygon(CoordinatePolygon::MarkerType);
    EXPECT_TRUE(model.removeRows(0, 2));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(SegmentationModelTest, ReplacingTheRegion)
{
    SegmentationRegion other;
    other.addPolygon(CoordinatePolygon::PolygonType);
    CoordinatePolygon *second = other.addPolygon(CoordinatePolygon::PolygonType);
    for (double x : {0.1, 0.2, 0.3})
        second->appendCoordinate(CoordinateData(QPointF(x, 0)));

    // The marks are copied into the fixture's own region, which stays the model's storage. Row 1
    // becomes the current mark, and its last point, row 2 of three, becomes the single selected
    // point.
    model.setSegmentationRegion(other, 1);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(region, other);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.polygonSelectionModel()->currentIndex().row(), 1);
    EXPECT_EQ(model.coordinateSelectionModel()->currentIndex().row(), 2);
    EXPECT_EQ(model.coordinateSelectionModel()->selectedIndexes().size(), 1);

    // The last selectable coordinate is chosen; grouped ones are passed over.
    model.setData(model.index(2, 0, model.index(1, 0)), true, SegmentationModel::SegmentationGrouped);
    // The model writes into region, so a separate copy is handed over to keep source and target
    // apart.
    SegmentationRegion copy(region);
    model.setSegmentationRegion(copy, 1);
    EXPECT_EQ(model.coordinateSelectionModel()->currentIndex().row(), 1);

    // A row past the marks changes nothing; -1 replaces and selects nothing.
    const SegmentationRegion before(region);
    // The row must exist in the incoming region: other has rows 0 and 1, so 2 is refused, and an
    // empty region has no row at all, so even 0 is refused. The selection made earlier survives
    // both calls.
    model.setSegmentationRegion(other, 2);
    model.setSegmentationRegion(SegmentationRegion(), 0);
    EXPECT_EQ(region, before);
    EXPECT_TRUE(model.polygonSelectionModel()->hasSelection());
    model.setSegmentationRegion(SegmentationRegion(), -1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.polygonSelectionModel()->hasSelection());
    EXPECT_FALSE(model.coordinateSelectionModel()->hasSelection());
}

TEST_F(SegmentationModelTest, PassThroughs)
{
    const QModelIndex marker = polygonWith({false, false}, CoordinatePolygon::MarkerType);
    model.setData(marker, CoordinatePolygon::Lasso, SegmentationModel::SegmentationSubType);
    EXPECT_EQ(model.lassoMarkerRow(), 0);
    const QRectF rect(0, 0, 100, 100);
    const QModelIndex point = model.index(0, 0, marker);
    EXPECT_EQ(model.coordinates(marker), region.polygons().at(0)->points());
    EXPECT_EQ(model.points(marker, rect), region.polygons().at(0)->points(rect));
    // Two points give a polygon of three, so its entries must not be matched one to one with rows.
    EXPECT_EQ(model.polygonF(marker, rect).size(), 3);
    EXPECT_FALSE(model.outline(marker, rect, false).isEmpty());
    EXPECT_EQ(model.coordinateData(marker).size(), 2);
    // A point index is not a mark, so these getters answer with empty results instead of falling
    // back to its parent.
    EXPECT_TRUE(model.coordinates(point).isEmpty());
    EXPECT_TRUE(model.points(point, rect).isEmpty());
    EXPECT_TRUE(model.polygonF(point, rect).isEmpty());
    EXPECT_TRUE(model.outline(point, rect, false).isEmpty());
    EXPECT_TRUE(model.coordinateData(QModelIndex()).isEmpty());
}

} // namespace

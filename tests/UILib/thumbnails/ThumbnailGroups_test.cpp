// Where the grid and the strip put their tiles: extents, tile rectangles and
// the thumbnails a rectangle meets, flat and grouped with banners, plus the
// cell pool and the header placement against the grid's own banners.
#include "GroupHeaderManager.h"
#include "GroupedItems.h"
#include "GroupTracker.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGridGroup.h"
#include "ThumbnailGridGroupHeader.h"
#include "ThumbnailLinearGroup.h"
#include "UiGrab.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QStandardItemModel>

namespace {

// Feeds groups a viewport, a column count and rows, then compares sizes, tile rectangles and
// intersected index ranges with figures worked out by hand. A table of rectangles goes through
// thumbnailsIntersecting for flat, grouped and strip layouts alike. Grouped tests share a fixture
// that puts a grid with a tracker in a scene; the header tests then drive it through
// setVisibleRect and read back which headers exist, where they sit and which are spare. Expected
// positions depend on the banner height, so tests that work in exact units set it first.
struct Intersection
{
    QRectF rect;
    int count;
    int first;
    int last;
};

void expectIntersections(const ThumbnailGroup& group, const std::vector<Intersection>& cases)
{
    // The outputs start at -7, which no row can have, so a call that reports a count without
    // writing them fails. For a count of 0 they are not compared; the zeros in such table rows are
    // fillers.
    for (const Intersection& each : cases) {
        int first = -7;
        int last = -7;
        EXPECT_EQ(group.thumbnailsIntersecting(each.rect, first, last), each.count) << each.rect.y();
        if (each.count > 0) {
            EXPECT_EQ(first, each.first) << each.rect.y();
            EXPECT_EQ(last, each.last) << each.rect.y();
        }
    }
}

// Groups of 1, 3, 2 and 1 items under a two-level model the tracker counts.
struct GroupedGrid
{
    explicit GroupedGrid(const QList<int>& sizes = {1, 3, 2, 1})
    {
        fillGroups(model, sizes);
        scene.addItem(grid);
        grid->setNumColumns(2);
        auto* tracker = new GroupTracker;
        // The model was filled before the tracker was attached, so its insert signals are already
        // past; onModelReset is called by hand before itemCount is read.
        tracker->setModel(&model);
        tracker->onModelReset();
        grid->setGroupTracker(tracker);
        // Two tiles of 100 and the one-unit gap between them make 201.
        grid->setViewportSize(QSize(201, 400));
        // The grid gets one row per item, not per group: 1 + 3 + 2 + 1 = 7.
        for (int i = 0; i < tracker->itemCount(); ++i)
            grid->addRow();
    }

    // Declared before the scene so that it is destroyed after it: the scene owns the grid and
    // deletes it while the model still exists.
    QStandardItemModel model;
    QGraphicsScene scene;
    ThumbnailGridGroup* grid = new ThumbnailGridGroup;
};

TEST(ThumbnailGridGroup, FlatTilesFillRowsOfColumnsWithoutGaps)
{
    ThumbnailGridGroup grid;
    EXPECT_EQ(grid.count(), 0);
    EXPECT_EQ(grid.numColumns(), 6);
    EXPECT_EQ(grid.groupBannerHeight(), 0);
    grid.setNumColumns(5);
    grid.setViewportSize(QSize(500, 500));
    EXPECT_EQ(grid.tileSize(), QSizeF(100, 100));
    EXPECT_EQ(grid.size(), QSizeF(500, 0));
    grid.addRow();
    EXPECT_EQ(grid.size(), QSizeF(500, 100));
    for (int i = 0; i < 5; ++i)
        grid.addRow();
    EXPECT_EQ(grid.size(), QSizeF(500, 200));
    EXPECT_EQ(grid.geometryFor(0), QRectF(0, 0, 100, 100));
    EXPECT_EQ(grid.geometryFor(1), QRectF(100, 0, 100, 100));
    EXPECT_EQ(grid.geometryFor(4), QRectF(400, 0, 100, 100));
    EXPECT_EQ(grid.geometryFor(5), QRectF(0, 100, 100, 100));
    // The first rectangle spans y 75 to 125 and so cuts both rows; the second lies in the lower
    // row, which holds item 5 alone; the third starts below the total height of 200.
    expectIntersections(grid, {{QRectF(0, 75, 500, 50), 6, 0, 5}, {QRectF(0, 125, 500, 50), 1, 5, 5},
                               {QRectF(0, 250, 500, 50), 0, 0, 0}});
    grid.removeRow();
    EXPECT_EQ(grid.size(), QSizeF(500, 100));
    grid.clearRows();
    EXPECT_EQ(grid.size(), QSizeF(500, 0));
    // Removing from an empty grid must not take the count below zero.
    grid.removeRow();
    EXPECT_EQ(grid.count(), 0);
}

TEST(ThumbnailGridGroup, BatchedRowsSizeOnceAndAZeroWidthViewportMeetsNothing)
{
    ThumbnailGridGroup grid;
    grid.setViewportSize(QSize(600, 300));
    grid.beginUpdate();
    for (int i = 0; i < 13; ++i)
        grid.addRow();
    // Inside the batch the height stays at its old value although 13 rows were added; endUpdate
    // brings it up to date.
    EXPECT_EQ(grid.size(), QSizeF(600, 0));
    grid.endUpdate();
    // 13 items in 6 columns: 3 rows of 100.
    EXPECT_EQ(grid.size(), QSizeF(600, 300));
    // Six columns in no width leave tiles of no size, so the query has to answer 0 even though 13
    // rows exist.
    grid.setViewportSize(QSize(0, 300));
    int first = -1;
    int last = -1;
    EXPECT_EQ(grid.thumbnailsIntersecting(QRectF(0, 0, 0, 300), first, last), 0);
}

TEST(ThumbnailGridGroup, GroupedTilesSitBelowTheirBannersOneUnitApart)
{
    GroupedGrid fixture;
    ThumbnailGridGroup& grid = *fixture.grid;
    EXPECT_EQ(grid.groupBannerHeight(), 40);
    grid.setGroupBannerHeight(30);
    EXPECT_EQ(grid.tileSize(), QSizeF(100, 100));
    // Rows 1 + 2 + 1 + 1 of 101, four banners of 30.
    EXPECT_EQ(grid.size(), QSizeF(201, 625));
    // Group 1 starts at 30 + 101 = 131, so its tiles begin at 161 and its second row at 262. Group
    // 2 starts at 363 with tiles at 393, group 3 at 494 with its tile at 524.
    const QList<QPointF> corners{{0, 30}, {0, 161}, {101, 161}, {0, 262}, {0, 393}, {101, 393}, {0, 524}};
    for (int i = 0; i < corners.size(); ++i)
        EXPECT_EQ(grid.geometryFor(i), QRectF(corners.at(i), QSizeF(100, 100))) << i;
    // From 350 to 400 the rectangle catches item 3, whose tile ends at 362, and items 4 and 5 from
    // 393. The second one lies wholly inside the first banner, and a banner is no thumbnail.
    expectIntersections(grid, {{QRectF(0, 350, 500, 50), 3, 3, 5}, {QRectF(0, 0, 500, 20), 0, 0, 0},
                               {QRectF(0, 600, 500, 100), 1, 6, 6}});

    // More columns than the width holds leaves tiles of no size: nothing meets them.
    grid.setNumColumns(20);
    // Twenty columns need 19 one-unit gaps, which use up the whole width of 19.
    grid.setViewportSize(QSize(19, 400));
    int first = -7;
    int last = -7;
    EXPECT_EQ(grid.thumbnailsIntersecting(QRectF(0, 0, 19, 400), first, last), 0);
    // The outputs are left untouched when nothing is met, so callers must look at the count first.
    EXPECT_EQ(first, -7);
    grid.setNumColumns(2);
    grid.setViewportSize(QSize(201, 400));

    grid.setGroupBannerHeight(35);
    // The five rows still take 505 and the four banners now 140. Item 6 has four banners above it
    // and moves down by 4 x 5, from 524 to 544.
    EXPECT_EQ(grid.size(), QSizeF(201, 645));
    EXPECT_EQ(grid.geometryFor(0).topLeft(), QPointF(0, 35));
    EXPECT_EQ(grid.geometryFor(6).topLeft(), QPointF(0, 544));
    // Item 3 now covers 272 to 372 and group 2's tiles start at 408, so a rectangle ending at 400
    // misses them and one ending at 450 does not.
    expectIntersections(grid, {{QRectF(0, 350, 500, 50), 1, 3, 3}, {QRectF(0, 350, 500, 100), 3, 3, 5}});
}

TEST(ThumbnailGridGroup, VisualOrderRunsByRowsOrByColumns)
{
    ThumbnailGridGroup grid;
    grid.setNumColumns(3);
    grid.setViewportSize(QSize(300, 300));
    for (int i = 0; i < 6; ++i)
        grid.addRow();
    QList<int> rows{5, 0, 4, 1, 3, 2};
    grid.sortByPosition(rows, Qt::Horizontal);
    EXPECT_EQ(rows, (QList<int>{0, 1, 2, 3, 4, 5}));
    // The tiles stand as 0 1 2 over 3 4 5; reading down the columns gives 0 3, 1 4, 2 5.
    grid.sortByPosition(rows, Qt::Vertical);
    EXPECT_EQ(rows, (QList<int>{0, 3, 1, 4, 2, 5}));
}

TEST(ThumbnailLinearGroup, OneRowOfSquaresAsHighAsTheViewport)
{
    ThumbnailLinearGroup strip;
    strip.setViewportSize(QSize(700, 120));
    for (int i = 0; i < 10; ++i)
        strip.addRow();
    // The tile side comes from the viewport's height, so the length is 10 x 120 whatever the
    // viewport's width of 700.
    EXPECT_EQ(strip.size(), QSizeF(1200, 120));
    EXPECT_EQ(strip.tileSize(), QSizeF(120, 120));
    EXPECT_EQ(strip.geometryFor(3), QRectF(360, 0, 120, 120));
    // Tile 3 starts at 360, inside the first rectangle. Tile 8 ends at 1080, before the second.
    // The third only touches the strip's end at 1200, and touching does not count.
    expectIntersections(strip, {{QRectF(100, 0, 300, 120), 4, 0, 3}, {QRectF(1100, 0, 300, 120), 1, 9, 9},
                                {QRectF(1200, 0, 300, 120), 0, 0, 0}});
    QList<int> rows{3, 1, 2};
    strip.sortByPosition(rows, Qt::Vertical);
    EXPECT_EQ(rows, (QList<int>{1, 2, 3}));
}

TEST(ThumbnailGroup, CellsArePooledAndReusedLastInFirstOut)
{
    QGraphicsScene scene;
    // Released cells become children of this hidden item, and Qt does not show the children of a
    // hidden item.
    auto* pool = scene.addRect(QRectF());
    pool->setVisible(false);
    auto* grid = new ThumbnailGridGroup;
    scene.addItem(grid);
    grid->setPoolParent(pool);
    grid->setNumColumns(5);
    grid->setViewportSize(QSize(500, 500));
    for (int i = 0; i < 8; ++i)
        grid->addRow();

    bool created = false;
    ThumbnailGraphicsWidget* a = grid->acquireCell(6, &created);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(a->pos(), QPointF(100, 100));
    EXPECT_EQ(a->boundingRect(), QRectF(0, 0, 100, 100));
    EXPECT_EQ(a->parentItem(), grid);
    EXPECT_NE(a->transparencyBrush(), nullptr);
    // A row that already has a cell yields null instead of a second one, as do rows outside 0 to
    // 7.
    EXPECT_EQ(grid->acquireCell(6), nullptr);
    EXPECT_EQ(grid->acquireCell(8), nullptr);
    EXPECT_EQ(grid->acquireCell(-1), nullptr);

    grid->releaseCell(a);
    EXPECT_EQ(a->index(), -1);
    EXPECT_EQ(a->parentItem(), pool);
    EXPECT_EQ(grid->cellForRow(6), nullptr);
    ThumbnailGraphicsWidget* b = grid->acquireCell(0, &created);
    EXPECT_EQ(b, a);
    EXPECT_FALSE(created);
    EXPECT_EQ(b->pos(), QPointF(0, 0));

    // Fewer columns move the live cell to its new tile.
    ThumbnailGraphicsWidget* c = grid->acquireCell(7);
    grid->setNumColumns(4);
    // Four columns make tiles of 500 / 4 = 125; row 7 is then the fourth tile of the second line,
    // at 3 x 125 across and 125 down.
    EXPECT_EQ(c->pos(), QPointF(375, 125));
    EXPECT_EQ(c->boundingRect().size(), QSizeF(125, 125));
}

TEST(GroupHeaderManager, HeadersLandOnTheGridsBanners)
{
    GroupedGrid fixture;
    ThumbnailGridGroup& grid = *fixture.grid;
    grid.setGroupBannerHeight(30);
    grid.setVisibleRect(QRectF(0, 0, 201, 625));
    GroupHeaderManager* headers = grid.headerManager();
    ASSERT_NE(headers, nullptr);
    ASSERT_EQ(headers->visibleHeaders().size(), 4);
    // Each header sits one banner above the first tile of its group (tiles
    // at 30, 161, 393, 524 with banner 30): 0, 131, 363, 494.
    const int firstOfGroup[] = {0, 1, 4, 6};
    const double expectedY[] = {0, 131, 363, 494};
    for (int g = 0; g < 4; ++g) {
        ThumbnailGridGroupHeader* header = headers->visibleHeaders().value(g);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->pos(), QPointF(0, expectedY[g])) << g;
        EXPECT_EQ(header->pos().y() + 30, grid.geometryFor(firstOfGroup[g]).y()) << g;
        EXPECT_EQ(header->size(), QSizeF(201, 30));
        EXPECT_EQ(header->groupIndex(), g);
        EXPECT_EQ(header->value().toString(), QStringLiteral("Group %1").arg(g));
    }
    EXPECT_EQ(headers->visibleHeaders().value(1)->countText(), QStringLiteral("3 Images"));
    EXPECT_EQ(headers->visibleHeaders().value(3)->countText(), QStringLiteral("1 Image"));

    // The banners are drawn where the headers sit, the gaps between them left.
    QImage picture(201, 625, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    fixture.scene.render(&painter, QRectF(0, 0, 201, 625), QRectF(0, 0, 201, 625));
    painter.end();
    const QImage drawn = UiGrab::ofImage(picture).image();
    for (double y : expectedY) {
        // Both samples, 5 and 25 below the banner's top, fall within its height of 30 and must
        // share one colour other than the black fill.
        const QColor banner(drawn.pixel(190, int(y) + 5));
        EXPECT_NE(banner, QColor(Qt::black)) << y;
        EXPECT_EQ(QColor(drawn.pixel(190, int(y) + 25)), banner) << y;
    }
    // Group 0 has a single item, so the second column beside it is empty and keeps the fill.
    EXPECT_EQ(QColor(drawn.pixel(190, 100)), QColor(Qt::black));

    // Only group 2's banner, 363 to 393, lies between 200 and 400. Tiles of group 1 are in view
    // too, but its banner ends at 161, so it gets no header.
    grid.setVisibleRect(QRectF(0, 200, 201, 200));
    ASSERT_EQ(headers->visibleHeaders().size(), 1);
    EXPECT_TRUE(headers->visibleHeaders().contains(2));
    EXPECT_EQ(headers->lastGroupWalked(), 2);
    EXPECT_EQ(headers->spareHeaderCount(), 3);
}

TEST(GroupHeaderManager, AHeaderScrolledOutAndBackIsTheSameObject)
{
    GroupedGrid fixture;
    ThumbnailGridGroup& grid = *fixture.grid;
    grid.setGroupBannerHeight(30);
    grid.setVisibleRect(QRectF(0, 0, 201, 100));
    GroupHeaderManager* headers = grid.headerManager();
    ThumbnailGridGroupHeader* first = headers->visibleHeaders().value(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->scene(), &fixture.scene);
    // Group 0 leaves first, so group 3 takes its header from the spares.
    grid.setVisibleRect(QRectF(0, 500, 201, 100));
    EXPECT_FALSE(headers->visibleHeaders().contains(0));
    EXPECT_EQ(headers->visibleHeaders().value(3), first);
    EXPECT_EQ(first->groupIndex(), 3);
    // No banner lies between 161 and 363, so the header becomes a spare: its index goes to -1 and
    // it leaves the scene.
    grid.setVisibleRect(QRectF(0, 250, 201, 100));
    EXPECT_TRUE(headers->visibleHeaders().isEmpty());
    EXPECT_EQ(first->groupIndex(), -1);
    EXPECT_EQ(first->scene(), nullptr);
    grid.setVisibleRect(QRectF(0, 0, 201, 100));
    EXPECT_EQ(headers->visibleHeaders().value(0), first);
    // An empty rectangle leaves the headers where they are.
    grid.setVisibleRect(QRectF(0, 0, 0, 0));
    EXPECT_EQ(headers->visibleHeaders().value(0), first);
}

TEST(GroupHeaderManager, ASecondTrackerReplacesTheHeaderManager)
{
    GroupedGrid fixture;
    ThumbnailGridGroup& grid = *fixture.grid;
    grid.setVisibleRect(QRectF(0, 0, 201, 625));
    // A QPointer turns null when its object is deleted, which is how the test sees the old manager
    // go.
    QPointer<GroupHeaderManager> old = grid.headerManager();
    ASSERT_FALSE(old->visibleHeaders().isEmpty());
    const int itemsBefore = fixture.scene.items().size();
    auto* tracker = new GroupTracker;
    tracker->setModel(&fixture.model);
    tracker->onModelReset();
    grid.setGroupTracker(tracker);
    EXPECT_TRUE(old.isNull());
    EXPECT_NE(grid.headerManager(), nullptr);
    // With the default banner height of 40 the banners start at 0, 141, 383 and 524, so this shows
    // two headers and the next call all four. The equal item count then proves that none of the
    // old manager's headers stayed in the scene.
    grid.setVisibleRect(QRectF(0, 0, 201, 300));
    grid.setVisibleRect(QRectF(0, 0, 201, 625));
    EXPECT_EQ(grid.headerManager()->visibleHeaders().size(), 4);
    EXPECT_EQ(fixture.scene.items().size(), itemsBefore);
}

}  // namespace

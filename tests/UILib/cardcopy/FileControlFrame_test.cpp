/*
 * Exercises a single grid cell, its folder header and the pool that hands cells out, with no grid
 * or model around them. A FileControlMaster comes first in each test because cells and headers are
 * constructed from it. The cell tests lead from cell size to thumbnail area, from that area to the
 * composed pixmap, and from mouse events to signals. The pool test follows two cells through
 * taking, releasing and a change of parking item.
 */
#include "DirControlFrame.h"
#include "FileControlFrame.h"
#include "FileControlMaster.h"
#include "GraphicsSpacerItem.h"
#include "StyleManager.h"

#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTest>

namespace {

// Expected colours are looked up at run time, so the frame checks follow the current style instead
// of fixed values.
QColor style(const char* name)
{
    return StyleManager::instance()->color(QString::fromLatin1(name));
}

TEST(FileControlFrame, ThumbnailAreaIsTheCellLessItsMarginsAtLeastFiveByFive)
{
    FileControlMaster master;
    FileControlFrame cell(&master);
    struct Case {
        QSizeF cell;
        QSize area;
    };
    // The area is the cell less 10 in width and 30 in height: 60 x 60 gives 50 x 30, and 155.5 x
    // 156 gives 145.5 x 126, rounded to 146 x 126. One side below 5 pulls the other down too, so
    // 100 x 34 yields 5 x 5 and not 90 x 5.
    const Case cases[] = {
        {{50, 50}, {40, 20}},  // the new cell's size
        {{60, 60}, {50, 30}},
        {{155.5, 156}, {146, 126}}, // halves round up
        {{14, 100}, {5, 5}},   // 4 wide is below 5: both become 5
        {{100, 34}, {5, 5}},
    };
    for (const Case& c : cases) {
        cell.setCellSize(c.cell);
        EXPECT_EQ(cell.thumbnailSize(), c.area) << c.cell.width() << "x" << c.cell.height();
        EXPECT_EQ(cell.size(), c.cell);
    }
}

TEST(FileControlFrame, ComposesFramedRendersAndDimsUncheckedFiles)
{
    FileControlMaster master;
    FileControlFrame cell(&master);
    cell.setCellSize(QSizeF(130, 120)); // area 120 x 90
    QPixmap render(100, 80);
    render.fill(Qt::white);

    struct Case {
        bool checked;
        QSize rendered;
        QSize canvas;     // area + 2 for rendered ones, the pixmap's own + 2 for stock
        bool frame;
    };
    // A rendered size of (-1, -1) marks a stock picture; a real size marks a render, which gets
    // the frame.
    const Case cases[] = {
        {true, {100, 80}, {122, 92}, true},  // another size: scaled fast into the area
        {false, {100, 80}, {122, 92}, true},
        {true, {-1, -1}, {122, 92}, false},  // stock picture: never enlarged, no frame
    };
    for (const Case& c : cases) {
        cell.setChecked(c.checked);
        cell.setPixmap(render, c.rendered);
        const QImage shown = cell.thumbnailItem()->pixmapItem()->pixmap().toImage();
        ASSERT_EQ(shown.size(), c.canvas);
        const QPoint middle(shown.width() / 2, shown.height() / 2);
        // The picture keeps its aspect: 100 x 80 fitted into 120 x 90 is
        // 112 x 90, centred.
        const QColor picture = shown.pixelColor(middle);
        if (c.checked)
            EXPECT_EQ(picture, QColor(Qt::white));
        else
            EXPECT_LT(picture.lightness(), 170) << "unchecked files are veiled";
        if (c.frame) {
            // The centre is x = 61 and the picture reaches 56 to either side, so its left edge is
            // x = 5 and the frame is the pixel before it, x = 4.
            const int frameX = middle.x() - 56 - 1;
            const QColor frame = shown.pixelColor(frameX, middle.y());
            EXPECT_EQ(frame, style(c.checked ? "BackgroundSelectedCurrent" : "COLOR1")) << frameX;
        }
    }
    QPixmap stock(40, 30);
    stock.fill(Qt::white);
    cell.setChecked(true);
    cell.setPixmap(stock, QSize(-1, -1));
    const QImage small = cell.thumbnailItem()->pixmapItem()->pixmap().toImage();
    ASSERT_EQ(small.size(), QSize(122, 92));
    EXPECT_EQ(small.pixelColor(61, 46), QColor(Qt::white));
    // Centred on 61, a picture 40 wide starts at x = 41. At x = 36 the canvas must still be
    // transparent; a picture enlarged to fill the area would be white there.
    EXPECT_EQ(small.pixelColor(61 - 25, 46).alpha(), 0) << "a small stock picture is not enlarged";
    cell.setCellSize(QSizeF(14, 100));
    EXPECT_TRUE(cell.thumbnailItem()->pixmapItem()->pixmap().isNull()) << "a cell this small shows no image";
}

TEST(FileControlFrame, ClicksBecomeTheFiveSignals)
{
    FileControlMaster master;
    QGraphicsScene scene;
    // The scene owns the cell once it is added, so nothing deletes it here. The master is declared
    // before the scene and therefore outlives the cell.
    auto* cell = new FileControlFrame(&master);
    scene.addItem(cell);
    cell->setCellSize(QSizeF(200, 200));
    QPixmap render(160, 160);
    render.fill(Qt::gray);
    cell->setPixmap(render, QSize(190, 170));
    cell->setPath(QStringLiteral("/card/DCIM/100TESTS/A_VERY_LONG_FILE_NAME_FROM_A_CAMERA_0001.JPG"));
    QGraphicsView view(&scene);
    view.resize(260, 260);
    view.show();
    // Points are mapped after the view is exposed, because showing it settles the viewport
    // geometry that the mapping depends on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QSignalSpy checkbox(cell, &FileControlFrame::checkboxClicked);
    QSignalSpy clicked(cell, &FileControlFrame::pixmapClicked);
    QSignalSpy toggled(cell, &FileControlFrame::pixmapToggleClicked);
    QSignalSpy extended(cell, &FileControlFrame::pixmapExtendClicked);
    QSignalSpy activated(cell, &FileControlFrame::pixmapActivated);
    auto at = [&](QGraphicsItem* item) {
        return view.mapFromScene(item->mapToScene(item->boundingRect().center()));
    };
    const QPoint name = at(cell->nameItem());
    const QPoint picture = at(cell->thumbnailItem());

    // Six clicks give four signals. Plain on the name is the checkbox, Ctrl on the name toggles
    // like Ctrl on the picture, Ctrl with Shift counts as Ctrl, and Shift alone extends. Alt and
    // the right button give none.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, name);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, name);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, picture);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, picture);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::AltModifier, picture);
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, picture);
    EXPECT_EQ(checkbox.size(), 1);
    EXPECT_EQ(toggled.size(), 2);
    EXPECT_EQ(extended.size(), 1);
    EXPECT_EQ(clicked.size(), 0);
    // A double click: press, release, the second press, release.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, picture);
    // The preceding click has already emitted pixmapClicked. The double click adds pixmapActivated
    // without a second pixmapClicked, and the closing release adds nothing.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, picture);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, picture);
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_EQ(activated.size(), 1);
    EXPECT_EQ(checkbox.size(), 1);
    // The name loses its beginning, never its extension.
    EXPECT_TRUE(cell->nameItem()->text().endsWith(QStringLiteral("A_VERY_LONG_FILE_NAME_FROM_A_CAMERA_0001.JPG")));
}

TEST(FileControlMaster, HandsOutTheLastReturnedCellAndFreesOnlyIdleOnes)
{
    FileControlMaster master;
    GraphicsSpacerItem parking;
    master.setParkingItem(&parking);
    int built = 0;
    auto init = [&built](FileControlFrame*) { ++built; };
    FileControlFrame* a = master.takeFileControlFrame(init);
    FileControlFrame* b = master.takeFileControlFrame(init);
    EXPECT_EQ(built, 2);
    master.releaseFileControlFrame(a);
    master.releaseFileControlFrame(b);
    master.releaseFileControlFrame(b); // twice: ignored
    EXPECT_EQ(master.idleFileFrameCount(), 2);
    // Idle cells come back last in, first out: b was returned after a, so b is handed out first.
    // No new cell is built, and the count stays at 2.
    EXPECT_EQ(master.takeFileControlFrame(init), b);
    EXPECT_EQ(master.takeFileControlFrame(init), a);
    EXPECT_EQ(built, 2);
    master.releaseFileControlFrame(a);
    EXPECT_EQ(a->parentItem(), &parking);

    GraphicsSpacerItem other;
    // A QPointer turns null when its object is deleted, which lets the test ask about a cell
    // without touching freed memory.
    QPointer<FileControlFrame> idle(a);
    QPointer<FileControlFrame> inUse(b);
    // Changing the parking item deletes the idle cell a. The cell b is in use and survives, then
    // parks under the new item when released.
    master.setParkingItem(&other);
    EXPECT_TRUE(idle.isNull());
    ASSERT_FALSE(inUse.isNull());
    master.releaseFileControlFrame(b);
    EXPECT_EQ(b->parentItem(), &other);
    // Locals are destroyed in reverse order, so other goes before master; the master is detached
    // from it while it still exists.
    master.setParkingItem(nullptr);
}

TEST(DirControlFrame, CountsFilesAndFoldsWithItsArrow)
{
    FileControlMaster master;
    DirControlFrame header(&master);
    EXPECT_EQ(header.cellSize(), QSizeF(100, 30));
    EXPECT_TRUE(header.isRevealed());
    EXPECT_FALSE(header.isChecked());
    EXPECT_EQ(header.fileCountText(), QStringLiteral("0 files"));
    // Zero follows two to show the text being rebuilt in both directions; 1000 has no group
    // separator.
    const std::pair<int, const char*> counts[] = {{1, "1 file"}, {2, "2 files"}, {0, "0 files"}, {1000, "1000 files"}};
    for (const auto& c : counts) {
        header.setFileCount(c.first);
        EXPECT_EQ(header.fileCountText(), QString::fromLatin1(c.second));
    }
    header.setRevealed(false);
    // Equal cache keys mean that both pixmaps share the same image data, a stricter check than
    // equal pixels.
    EXPECT_EQ(header.revealItem()->pixmapItem()->pixmap().cacheKey(), master.leftArrowPixmap().cacheKey());
    header.setChecked(true);
    EXPECT_EQ(header.checkBoxItem()->pixmapItem()->pixmap().cacheKey(), master.checkedPixmap().cacheKey());
}

} // namespace

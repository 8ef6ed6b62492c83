#include "CardFolders.h"
#include "CardRenderServer.h"
#include "ExternalTools.h"
#include "DirControlFrame.h"
#include "FileControlFrame.h"
#include "FileControlMaster.h"
#include "FileGraphicsWidget.h"
#include "FileItemsModel.h"
#include "FileRenderer.h"
#include "ImageMediaItem.h"

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <memory>
#include <set>

namespace {

// Rows of different folders would merge in this set, so it serves a grid with one folder.
std::set<int> revealedRows(const FileGraphicsWidget& grid)
{
    std::set<int> rows;
    for (FileControlFrame* cell : grid.fileFrames())
        rows.insert(cell->modelIndex().row());
    return rows;
}

class GridTest : public ::testing::Test
{
protected:
    void build(std::initializer_list<int> counts, int columns, int width)
    {
        card = std::make_unique<CardFolders>(counts);
        model.reset(card->makeModel());
        grid = std::make_unique<FileGraphicsWidget>(&server);
        // Columns and viewport are set before the model, so the first layout already uses the
        // final cell size.
        grid->setColumns(columns);
        grid->setViewportSize(QSize(width, 400));
        grid->setModel(model.get());
    }
    QModelIndex file(int folder, int row) const { return model->index(row, 0, model->index(folder, 0)); }

    // Members are destroyed in reverse order: the grid goes first, while the model it shows, the
    // card's files and the server it was given still exist.
    CardRenderServer server;
    std::unique_ptr<CardFolders> card;
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<FileGraphicsWidget> grid;
};

TEST_F(GridTest, CellsDivideTheViewportAndFoldersStack)
{
    struct Case {
        int columns;
        int width;
        double cellWidth;
        double cellHeight;
    };
    // Width is the viewport divided by the columns and stays fractional; height is that width
    // rounded, at least 1. So 622 / 4 = 155.5 gives 156, and 622 / 3 = 207.33 gives 207.
    const Case cases[] = {
        {4, 622, 155.5, 156},
        {3, 622, 622.0 / 3, 207},
        {20, 622, 31.1, 31},
        {4, 0, 0, 1}, // a zero width still gives rows of height 1
    };
    build({9, 0, 7}, 4, 622);
    for (const Case& c : cases) {
        grid->setColumns(c.columns);
        grid->setViewportSize(QSize(c.width, 400));
        EXPECT_DOUBLE_EQ(grid->cellSize().width(), c.cellWidth) << c.columns << " " << c.width;
        EXPECT_DOUBLE_EQ(grid->cellSize().height(), c.cellHeight) << c.columns << " " << c.width;
    }
    grid->setColumns(4);
    grid->setViewportSize(QSize(622, 400));
    // 9 files in 3 rows, an empty folder, 7 files in 2 rows.
    EXPECT_EQ(grid->contentSize(), QSizeF(622, 3 * 30 + 5 * 156));
    // Folding the last folder removes its 2 rows but keeps its header, so the height drops from
    // 870 to 558.
    model->setData(model->index(2, 0), false, FileGraphicsWidget::RevealedRole);
    EXPECT_EQ(grid->contentSize(), QSizeF(622, 3 * 30 + 3 * 156));

    // 0 and 21 are refused and leave the count alone, while 20 is accepted below; 4 is the count
    // already set.
    for (int ignored : {0, 21, 4}) {
        grid->setColumns(ignored);
        EXPECT_EQ(grid->columns(), 4);
    }
    grid->setColumns(20);
    EXPECT_EQ(grid->columns(), 20);
    // Without a model the height falls to 0, but the width still comes from the viewport.
    grid->setModel(nullptr);
    EXPECT_EQ(grid->contentSize(), QSizeF(622, 0));
}

TEST_F(GridTest, TheShownAreaIsClosedAtTheTopAndOpenAtTheBottom)
{
    // One folder of 9 files, 4 columns of 155.5 x 156: header 0-30, rows at
    // 30, 186 and 342.
    struct Case {
        double y;
        double height;
        bool header;
        std::set<int> rows;
    };
    // A header still counts when the area begins on its bottom edge, but a row of files does not:
    // the area from 186 leaves out the first row, which ends at 186. At the lower end, something
    // that merely starts on the area's edge is left out, as the first row is for 0 to 30.
    const Case cases[] = {
        {0, 30, true, {}},                      // ends on the first row's top edge
        {30, 10, true, {0, 1, 2, 3}},           // starts on the header's bottom edge
        {31, 10, false, {0, 1, 2, 3}},
        {186, 156, false, {4, 5, 6, 7}},        // exactly the second row
        {185, 2, false, {0, 1, 2, 3, 4, 5, 6, 7}},
        {342, 500, false, {8}},
        {498, 100, false, {}},                  // below the grid
        {0, 1000, true, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    build({9}, 4, 622);
    for (const Case& c : cases) {
        // With false as the second argument the pass runs before the call returns, so the cells
        // can be checked at once. With true, as at the end of this test, it is put off to the
        // event loop.
        grid->setRevealedRect(QRectF(0, c.y, 622, c.height), false);
        EXPECT_EQ(grid->dirFrames().size(), c.header ? 1 : 0) << c.y << "+" << c.height;
        EXPECT_EQ(revealedRows(*grid), c.rows) << c.y << "+" << c.height;
        for (FileControlFrame* cell : grid->fileFrames()) {
            const int row = cell->modelIndex().row();
            // File 5, for instance, is in column 1 of row 1, at x = 155.5 and y = 30 + 156 = 186.
            EXPECT_EQ(cell->pos(), QPointF((row % 4) * 155.5, 30 + (row / 4) * 156));
            EXPECT_EQ(cell->parentItem(), grid.get());
        }
    }
    QSignalSpy passes(grid.get(), &FileGraphicsWidget::revealedItemsUpdated);
    // The last case above already set this area.
    grid->setRevealedRect(QRectF(0, 0, 622, 1000), false);
    EXPECT_EQ(passes.size(), 0) << "the same area runs no pass";
    grid->setRevealedRect(QRectF(0, 5, 622, 1000), true);
    EXPECT_EQ(passes.size(), 0);
    EXPECT_TRUE(waitFor([&] { return passes.size() == 1; }));
}

TEST_F(GridTest, CellsAreRecycledAndThumbnailsComeBackThroughTheModel)
{
    build({9, 7, 14}, 4, 622);
    grid->setRevealedRect(QRectF(0, 0, 622, 400), false);
    // The rows start at 30, 186 and 342, all above 400, so the whole first folder is shown; its
    // cells end at 498, which keeps the second folder out.
    const int shown = grid->fileFrames().size();
    ASSERT_EQ(shown, 9); // the first folder's three rows
    EXPECT_EQ(grid->controlMaster()->fileFramesInUseCount(), shown);
    // Parsed on the pool, then rendered at the cells' thumbnail size.
    ASSERT_TRUE(waitFor([&] { return server.pendingCount() == shown; }));
    EXPECT_EQ(grid->parseJobCount(), 0);
    EXPECT_EQ(grid->pendingRenderCount(), shown);
    // The request asks for the cell's thumbnail area, 155.5 x 156 less 10 and 30, rounded.
    EXPECT_EQ(server.submitted.first().request.targetSize, QSize(146, 126));
    server.answerAll(Qt::green);
    EXPECT_EQ(grid->pendingRenderCount(), 0);
    for (FileControlFrame* cell : grid->fileFrames()) {
        EXPECT_EQ(cell->modelIndex().data(FileGraphicsWidget::ThumbnailSizeRole).toSize(), QSize(146, 126));
        EXPECT_FALSE(cell->pixmap().isNull());
    }

    // A new column count cancels the outstanding renders first: never more
    // than one live request per cell.
    grid->setColumns(3);
    // The pass after a column change is deferred. Once it has run, the 6 cells in the rows at 30
    // and 237 have one request each, because the stored 146 x 126 thumbnails no longer fit the new
    // size.
    ASSERT_TRUE(waitFor([&] { return !grid->isRevealPending(); }));
    EXPECT_EQ(grid->pendingRenderCount(), int(grid->fileFrames().size()));
    EXPECT_EQ(server.pendingCount(), int(grid->fileFrames().size()));

    // Scrolling away gives every cell back, and every render id with it.
    grid->setRevealedRect(QRectF(0, 2000, 622, 400), false);
    EXPECT_EQ(grid->pendingRenderCount(), 0);
    EXPECT_EQ(server.pendingCount(), 0);
    const int idle = grid->controlMaster()->idleFileFrameCount();
    grid->setRevealedRect(QRectF(0, 0, 622, 400), false);
    EXPECT_LT(grid->controlMaster()->idleFileFrameCount(), idle) << "the pool hands the idle cells out again";
    // Cells revealed again show what the model stored for their size.
    grid->setRevealedRect(QRectF(0, 2000, 622, 400), false);
    // The renders for three columns were never answered, so the model still holds 146 x 126
    // thumbnails. They fit again at four columns and no new request is needed.
    grid->setColumns(4);
    grid->setRevealedRect(QRectF(0, 0, 622, 400), false);
    EXPECT_EQ(grid->pendingRenderCount(), 0);
    for (FileControlFrame* cell : grid->fileFrames())
        EXPECT_EQ(cell->renderedSize(), QSize(146, 126));
}

TEST_F(GridTest, AParsedFileCarriesItsMetadataAndModificationTime)
{
    // Writing the orientation needs the external program, so the test is skipped where it is
    // absent.
    if (!ExternalTools::present(QStringLiteral("exiftool")))
        GTEST_SKIP() << "exiftool is not installed";
    build({2}, 4, 622);
    // The camera turned on its side for the first photo.
    const QString turned = card->files().first();
    // The tag is written before the area is revealed, because revealing is what starts the
    // parsing; a later write could miss it.
    ASSERT_TRUE(ExternalTools::exiftoolWrite(turned, {QStringLiteral("-Orientation#=6")}));
    grid->setRevealedRect(QRectF(0, 0, 622, 400), false);
    // Parse state 2 is the one in which the media item can be read; both files must reach it, in
    // whichever order their jobs end.
    ASSERT_TRUE(waitFor([&] { return file(0, 1).data(FileGraphicsWidget::ParseStateRole).toInt() == 2 &&
                                     file(0, 0).data(FileGraphicsWidget::ParseStateRole).toInt() == 2; }));
    // Sizes as shown, turned with the camera; a file without the tag has none.
    struct Case { int row; int orientation; QSize size; } const cases[] = {{0, 6, QSize(32, 48)},
                                                                           {1, 0, QSize(48, 32)}};
    // Orientation 6 is a quarter turn, so the 48 x 32 photo is reported as 32 x 48. The untouched
    // photo reports orientation 0 and keeps its size.
    for (const auto& c : cases) {
        const auto item = std::dynamic_pointer_cast<ImageMediaItem>(
            file(0, c.row).data(FileGraphicsWidget::MediaItemRole).value<MediaItemPtr>());
        ASSERT_TRUE(item) << c.row;
        EXPECT_EQ(item->orientation(), c.orientation) << c.row;
        EXPECT_EQ(item->imageSize(), c.size) << c.row;
        EXPECT_EQ(item->mediaFile().lastModified(), QFileInfo(card->files()[c.row]).lastModified()) << c.row;
    }
}

TEST_F(GridTest, RowsGoingAwayTakeTheirCellsAndTheCurrentFileMoves)
{
    build({9, 7}, 3, 300);
    // The area is taller than the content, 2 x 30 + 6 x 100 = 660, so all 16 files have cells
    // before any row is removed.
    grid->setRevealedRect(QRectF(0, 0, 300, 2000), false);
    QItemSelectionModel* selection = grid->selectionModel();
    selection->select(file(0, 1), QItemSelectionModel::Select);
    selection->select(file(0, 6), QItemSelectionModel::Select);
    selection->setCurrentIndex(file(0, 4), QItemSelectionModel::Select);
    QSignalSpy totals(grid.get(), &FileGraphicsWidget::currentIndexTotalChanged);

    // Of the selected rows 1, 4 and 6, the current one, 4, goes. The old row 6 moves up to row 3,
    // and row 1 begins the first range left, so it becomes current.
    model->item(0)->removeRows(3, 3); // 3, 4 (current) and 5
    ASSERT_TRUE(selection->currentIndex().isValid());
    EXPECT_EQ(selection->currentIndex(), file(0, 1)) << "the first selected range's top left";
    EXPECT_EQ(grid->fileFrames().size(), 13u);
    for (FileControlFrame* cell : grid->fileFrames()) {
        EXPECT_TRUE(cell->modelIndex().isValid());
        // Cells below the gap now have other row numbers; comparing paths shows that they still
        // stand for the same files.
        EXPECT_EQ(cell->modelIndex().data(FileGraphicsWidget::PathRole).toString(), cell->path());
    }
    EXPECT_EQ(grid->controlMaster()->fileFramesInUseCount(), 13);
    ASSERT_FALSE(totals.isEmpty());
    // The signal's second argument is the total, 6 + 7 = 13 files after the removal.
    EXPECT_EQ(totals.last()[1].toInt(), 13);
    EXPECT_EQ(grid->dirFrames().value(card->folders()[0])->fileCountText(), QStringLiteral("6 files"));

    // A whole folder, the current file's, goes.
    model->removeRows(0, 1);
    EXPECT_EQ(grid->fileFrames().size(), 7u);
    EXPECT_EQ(grid->contentSize(), QSizeF(300, 30 + 3 * 100));
    EXPECT_EQ(grid->dirFrames().size(), 1u);
}

TEST_F(GridTest, DestroyedWhileParsingItDeliversNothing)
{
    build({9, 7, 14}, 4, 622);
    // The area covers all 30 files, so jobs are under way, and none can be counted as finished
    // before events are processed.
    grid->setRevealedRect(QRectF(0, 0, 622, 5000), false);
    EXPECT_GT(grid->parseJobCount(), 0);
    grid.reset();
    // The pool was waited for: every job's finished step is posted by now.
    QCoreApplication::processEvents();
    // Running the event loop delivers whatever the jobs posted. The model outlives the grid, so a
    // late result would show up there as a media item.
    QCoreApplication::processEvents();
    for (int folder = 0; folder < model->rowCount(); ++folder)
        for (int row = 0; row < model->rowCount(model->index(folder, 0)); ++row)
            EXPECT_FALSE(file(folder, row).data(FileGraphicsWidget::MediaItemRole).value<MediaItemPtr>())
                << folder << "/" << row;
}

TEST_F(GridTest, OrdersFilesByRowsOrByColumns)
{
    build({7, 2}, 3, 300);
    QModelIndexList list;
    // Vertical order walks the columns across folder borders: column 0 holds files 0, 3 and 6 of
    // the first folder and then file 0 of the second. Column 2 ends at file 5, as neither folder's
    // last row reaches it.
    grid->orderedIndexes(list, Qt::Vertical, true);
    std::vector<std::pair<int, int>> order;
    for (const QModelIndex& index : list)
        order.emplace_back(index.parent().row(), index.row());
    const std::vector<std::pair<int, int>> expected{{0, 0}, {0, 3}, {0, 6}, {1, 0}, {0, 1},
                                                    {0, 4}, {1, 1}, {0, 2}, {0, 5}};
    EXPECT_EQ(order, expected);

    // No area has been revealed here, so making the file current is by itself enough to have it
    // parsed.
    grid->selectionModel()->setCurrentIndex(file(0, 6), QItemSelectionModel::ClearAndSelect);
    server.submitted.clear();
    ASSERT_TRUE(waitFor([&] { return file(0, 6).data(FileGraphicsWidget::ParseStateRole).toInt() == 2; }));
    // Neighbours are handed over once parsed: next (1/0) and previous (0/5).
    QList<MediaItemPtr> neighbours;
    grid->neighbourMediaItems(neighbours);
    EXPECT_TRUE(neighbours.isEmpty());
    grid->setRevealedRect(QRectF(0, 0, 300, 1000), false);
    ASSERT_TRUE(waitFor([&] { return grid->parseJobCount() == 0; }));
    grid->neighbourMediaItems(neighbours);
    // The neighbours follow row order, not the column order above: after file 6 of the first
    // folder comes file 0 of the second, before it file 5. The next one is listed first.
    ASSERT_EQ(neighbours.size(), 2);
    EXPECT_EQ(std::static_pointer_cast<ImageMediaItem>(neighbours[0])->mediaFile().path().fileName(), QStringLiteral("IMG_0000.JPG"));
    EXPECT_EQ(std::static_pointer_cast<ImageMediaItem>(neighbours[1])->mediaFile().path().fileName(), QStringLiteral("IMG_0005.JPG"));
}

TEST_F(GridTest, FolderMarksFollowTheirFilesOverTheRealItemsModel)
{
    // The list type is spelled out because make_unique cannot deduce it from bare braces.
    card = std::make_unique<CardFolders>(std::initializer_list<int>{9, 7, 14});
    FileItemsModel items;
    grid = std::make_unique<FileGraphicsWidget>(&server);
    grid->setViewportSize(QSize(622, 400));
    // The grid gets the model while it is still empty, so the folders and files reach it as later
    // insertions.
    grid->setModel(&items);
    for (const QString& folder : card->folders())
        items.addFolder(folder);
    // 9 + 7 + 14 = 30: files arrive over time and start out marked, so the number to copy tells
    // when all are in.
    ASSERT_TRUE(waitFor([&] { return items.numToCopy() == 30; }));
    grid->setRevealedRect(QRectF(0, 0, 622, 5000), false);
    ASSERT_TRUE(waitFor([&] { return grid->fileFrames().size() == 30u && grid->dirFrames().size() == 3u; }));
    DirControlFrame* header = grid->dirFrames().value(card->folders()[1]);
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isChecked());
    EXPECT_EQ(header->fileCountText(), QStringLiteral("7 files"));

    const QModelIndex folder = items.index(1, 0);
    // One unmarked file out of 7 is enough to uncheck the header.
    items.setData(items.index(3, 0, folder), false, FileGraphicsWidget::CheckedRole);
    EXPECT_FALSE(header->isChecked()) << "a partly marked folder shows unchecked";
    grid->checkAll();
    EXPECT_TRUE(header->isChecked());
    EXPECT_EQ(items.numToCopy(), 30);
    grid->uncheckAll();
    EXPECT_EQ(items.numToCopy(), 0);
    for (FileControlFrame* cell : grid->fileFrames())
        EXPECT_FALSE(cell->isChecked());

    items.setData(folder, false, FileGraphicsWidget::RevealedRole);
    // Folding hides the second folder's 7 cells in a later pass, leaving 23, while its header
    // stays in place and shows itself folded.
    ASSERT_TRUE(waitFor([&] { return grid->fileFrames().size() == 23u; }));
    EXPECT_FALSE(header->isRevealed());
}

} // namespace

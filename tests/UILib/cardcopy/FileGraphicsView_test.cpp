/*
 * Drives the grid through its scrolling view, with real key, mouse and wheel events, and checks
 * the outcome in the grid's selection model. The fixture builds a card of test folders, a model
 * over it and a shown view three columns wide. Input goes to the view or its viewport, the grid
 * changes the current index, the selection or the marks, and the tests read these back. Cells
 * appear some time after a scroll, so helpers and tests wait for them instead of expecting them at
 * once.
 */
#include "CardFolders.h"
#include "CardRenderServer.h"
#include "FileControlFrame.h"
#include "FileGraphicsView.h"
#include "FileGraphicsWidget.h"
#include "ShortcutManager.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <memory>
#include <set>
#include <vector>

namespace {

// The helpers currentRow, selectedRows, start and clickFile deal in bare row numbers. They suit
// cards with one folder; tests with several folders compare whole indexes through file().
class GridViewTest : public ::testing::Test
{
protected:
    void build(std::initializer_list<int> counts)
    {
        card = std::make_unique<CardFolders>(counts);
        model.reset(card->makeModel());
        view = std::make_unique<FileGraphicsView>(nullptr, &server);
        view->setColumns(3);
        // The view keeps 22 of its width for the scroll bar, so 322 leaves 300 and three columns
        // of 100. The scroll position worked out in clickFile relies on these cells.
        view->resize(322, 400);
        view->setModel(model.get());
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // The key tests need the view to have the focus, which it can take once its window is up.
        view->setFocus();
    }
    FileGraphicsWidget* grid() const { return view->gridWidget(); }
    QModelIndex file(int folder, int row) const { return model->index(row, 0, model->index(folder, 0)); }
    int currentRow() const
    {
        const QModelIndex current = grid()->selectionModel()->currentIndex();
        return current.isValid() ? current.row() : -1;
    }
    std::set<int> selectedRows() const
    {
        // A set drops the order in which the selection model lists its ranges, and would merge
        // equal rows of different folders.
        std::set<int> rows;
        for (const QModelIndex& index : grid()->selectionModel()->selectedIndexes())
            rows.insert(index.row());
        return rows;
    }
    void start(int current, std::set<int> selected)
    {
        QItemSelectionModel* selection = grid()->selectionModel();
        // Clearing drops the current index along with the selection, so a case starts without
        // leftovers from the one before.
        selection->clear();
        for (int row : selected)
            selection->select(file(0, row), QItemSelectionModel::Select);
        // Select, not ClearAndSelect, keeps the rows chosen above; the current file joins them if
        // it was not among them.
        selection->setCurrentIndex(file(0, current), QItemSelectionModel::Select);
    }
    // Clicks the middle of a file's cell (scrolled into view first).
    void clickFile(int row, Qt::KeyboardModifiers modifiers)
    {
        // With a header of 30 and rows of 100, file 7 is in row 2 and its cell spans y from 230 to
        // 330.
        view->ensureVisible(QRectF(0, 30 + (row / 3) * 100, 300, 100), 0, 0);
        QCoreApplication::processEvents();
        FileControlFrame* cell = nullptr;
        // A scroll brings in cells with a delay, so the cell may not exist yet. The assertion
        // leaves the helper before a null cell could be used below.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (FileControlFrame* each : grid()->fileFrames())
                if (each->modelIndex() == file(0, row))
                    cell = each;
            return cell != nullptr;
        }));
        const QPoint at = view->mapFromScene(cell->mapToScene(cell->boundingRect().center() + QPointF(0, 10)));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, at);
    }

    CardRenderServer server;
    std::unique_ptr<CardFolders> card;
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<FileGraphicsView> view;
};

TEST_F(GridViewTest, HandsTheGridItsWidthLessTheScrollBar)
{
    build({7});
    view->resize(300, 400);
    QCoreApplication::processEvents();
    // 300 less the 22 kept for the scroll bar is 278.
    EXPECT_DOUBLE_EQ(grid()->contentSize().width(), 278);
    EXPECT_EQ(view->sceneRect().size(), grid()->contentSize());
}

TEST_F(GridViewTest, ArrowsWrapThroughTheFilesAndShiftExtends)
{
    build({9});
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int current;
        std::set<int> selected;
    };
    // The steps of a case build on each other: each one starts from the current file and selection
    // that the previous one left.
    struct Case {
        const char* name;
        int current;
        std::set<int> selected;
        std::vector<Step> steps;
    };
    // Plain arrows with one file selected move the selection. With Shift the current file stays at
    // 2 and the far end moves, so Right, Right, Left leaves {2, 3}; adding Ctrl changes nothing.
    // With several selected, the current file walks among them, 4 to 7 to 1, and the selection
    // stays.
    const Case cases[] = {
        {"right selects and wraps", 8, {8}, {{Qt::Key_Right, Qt::NoModifier, 0, {0}}, {Qt::Key_Left, Qt::NoModifier, 8, {8}}}},
        // Columns of 9 files in 3: 0 3 6 | 1 4 7 | 2 5 8.
        {"down follows the columns", 6, {6}, {{Qt::Key_Down, Qt::NoModifier, 1, {1}}, {Qt::Key_Up, Qt::NoModifier, 6, {6}}}},
        {"down wraps from the last", 8, {8}, {{Qt::Key_Down, Qt::NoModifier, 0, {0}}}},
        {"shift extends from the current", 2, {2},
         {{Qt::Key_Right, Qt::ShiftModifier, 2, {2, 3}},
          {Qt::Key_Right, Qt::ShiftModifier, 2, {2, 3, 4}},
          {Qt::Key_Left, Qt::ShiftModifier, 2, {2, 3}},
          {Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier, 2, {2, 3, 4}}}},
        {"several selected: the current cycles", 4, {1, 4, 7},
         {{Qt::Key_Right, Qt::NoModifier, 7, {1, 4, 7}}, {Qt::Key_Right, Qt::NoModifier, 1, {1, 4, 7}}}},
    };
    for (const Case& c : cases) {
        start(c.current, c.selected);
        for (const Step& step : c.steps) {
            QTest::keyClick(view.get(), step.key, step.modifiers);
            EXPECT_EQ(currentRow(), step.current) << c.name;
            EXPECT_EQ(selectedRows(), step.selected) << c.name;
        }
    }
}

TEST_F(GridViewTest, TheFirstArrowMakesTheFirstFileCurrentAndUnfoldsIt)
{
    // The first folder is empty, so the first file on the card is row 0 of the second folder,
    // which is then folded to show that the arrow opens it.
    build({0, 4, 3});
    model->setData(model->index(1, 0), false, FileGraphicsWidget::RevealedRole);
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(grid()->selectionModel()->currentIndex(), file(1, 0));
    EXPECT_TRUE(model->index(1, 0).data(FileGraphicsWidget::RevealedRole).toBool());
    // Right from a folder's last file goes on into the next folder.
    grid()->selectionModel()->setCurrentIndex(file(1, 3), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(grid()->selectionModel()->currentIndex(), file(2, 0));
}

TEST_F(GridViewTest, ModifiedClicksToggleAndExtend)
{
    build({9});
    QSignalSpy cleared(view.get(), &FileGraphicsView::currentMediaItemCleared);
    clickFile(4, Qt::NoModifier);
    EXPECT_EQ(currentRow(), 4);
    EXPECT_EQ(selectedRows(), std::set<int>({4}));
    // Ctrl on the sole selected file leaves nothing to be current, which is the case that emits
    // currentMediaItemCleared.
    clickFile(4, Qt::ControlModifier);
    EXPECT_EQ(currentRow(), -1);
    EXPECT_TRUE(selectedRows().empty());
    EXPECT_EQ(cleared.size(), 1);

    clickFile(1, Qt::NoModifier);
    // Ctrl-clicks add files without moving the current one, which stays at 1 until it is itself
    // deselected; then 4, still selected, takes over.
    clickFile(7, Qt::ControlModifier);
    clickFile(4, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), std::set<int>({1, 4, 7}));
    EXPECT_EQ(currentRow(), 1);
    clickFile(1, Qt::ControlModifier); // the current one: it moves on
    EXPECT_EQ(currentRow(), 4);
    EXPECT_EQ(selectedRows(), std::set<int>({4, 7}));
    // Shift replaces the selection with the range from the current file to the clicked one, 4 to
    // 8, so 5 and 6 come in between the old picks.
    clickFile(8, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(), std::set<int>({4, 5, 6, 7, 8}));
    EXPECT_EQ(currentRow(), 4);
    clickFile(6, Qt::AltModifier);
    EXPECT_EQ(selectedRows(), std::set<int>({4, 5, 6, 7, 8})) << "Alt-click does nothing";
    clickFile(5, Qt::NoModifier); // a selected file: the selection stays
    EXPECT_EQ(currentRow(), 5);
    EXPECT_EQ(selectedRows().size(), 5u);
    clickFile(0, Qt::NoModifier);
    EXPECT_EQ(selectedRows(), std::set<int>({0}));
}

TEST_F(GridViewTest, ShortcutsSelectAndDeselectAllAndSpaceMarks)
{
    build({4, 3});
    // Select all also makes the first file current when there was none, which gives Space below a
    // mark to start from.
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid()->selectionModel()->selectedIndexes().size(), 7);
    EXPECT_EQ(grid()->selectionModel()->currentIndex(), file(0, 0));
    // Space gives every selected file the opposite of the current file's mark.
    QTest::keyClick(view.get(), Qt::Key_Space);
    // The current file is in the first folder; looking at the second shows that Space reaches
    // across folders. The files start out marked, so the opposite is unmarked.
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(file(1, row).data(FileGraphicsWidget::CheckedRole).toBool());
    QTest::keyClick(view.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(grid()->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_FALSE(grid()->selectionModel()->currentIndex().isValid());
    // The first file was just unmarked, so a stray toggle here would show up as a mark.
    QTest::keyClick(view.get(), Qt::Key_Space);
    EXPECT_FALSE(file(0, 0).data(FileGraphicsWidget::CheckedRole).toBool()) << "no current file: nothing changes";
}

TEST_F(GridViewTest, ScrollingRevealsAfterABurstAndSidewaysSwipesPass)
{
    build({9, 9, 9, 9});
    QSignalSpy passes(grid(), &FileGraphicsWidget::revealedItemsUpdated);
    // Two scroll steps in a row must end in one pass over the cells. None runs while the steps
    // come in, and the single pass uses the last position, 600.
    view->verticalScrollBar()->setValue(300);
    view->verticalScrollBar()->setValue(600);
    EXPECT_EQ(passes.size(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return passes.size() == 1; }, 5000));
    for (FileControlFrame* cell : grid()->fileFrames())
        EXPECT_TRUE(cell->mapRectToScene(cell->boundingRect()).intersects(QRectF(0, 600, 300, 400)));
    const int value = view->verticalScrollBar()->value();
    // The delta is mainly horizontal, -120 against 10, so even its small vertical part must not
    // move the vertical scroll bar.
    QWheelEvent sideways(QPointF(50, 50), view->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(-120, 10),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &sideways);
    EXPECT_EQ(view->verticalScrollBar()->value(), value);
}

} // namespace

TEST_F(GridViewTest, TheSelectionShortcutsAreTheUsersKeys)
{
    // The keys the user gave the two commands before the dialog opened.
    QAction selectAll;
    QAction deselect;
    ShortcutManager* shortcuts = ShortcutManager::instance();
    ASSERT_NE(shortcuts->addAction(QStringLiteral("selectAll"), QStringLiteral("Select All"),
                                   QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_A), &selectAll),
              nullptr);
    ASSERT_NE(shortcuts->addAction(QStringLiteral("deselectAllOthers"), QStringLiteral("Deselect All Others"),
                                   QKeySequence(Qt::Key_F7), &deselect),
              nullptr);
    build({4, 3});
    // Once other keys are set, the default Ctrl+A and Ctrl+D must do nothing; the count staying at
    // 7 after Ctrl+D proves the second half.
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(grid()->selectionModel()->selectedIndexes().isEmpty());
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(grid()->selectionModel()->selectedIndexes().size(), 7);
    QTest::keyClick(view.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(grid()->selectionModel()->selectedIndexes().size(), 7);
    QTest::keyClick(view.get(), Qt::Key_F7);
    EXPECT_TRUE(grid()->selectionModel()->selectedIndexes().isEmpty());
    // The actions are locals and die with this body, while the fixture would keep the view longer.
    // The view is destroyed first so that it does not outlive them.
    view.reset();
}

// The history panel over the real main window's edits: hovering a state
// shows it after half a second and the real state comes back when the
// pointer leaves, a click commits, and the two shortcuts step through the
// states, also while the panel is collapsed.
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "FilterWindow.h"
#include "FourCharCode.h"
#include "HistoryPanel.h"
#include "HistoryTableModel.h"
#include "HistoryTableView.h"
#include "ImageMediaItem.h"
#include "MediaItemsSelectionModel.h"
#include "ShortcutManager.h"
#include "SimpleMediaItemsModel.h"
#include "TestItems.h"
#include "Undoer.h"

#include <QAction>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The same key sends the edits to the window and reads them back from the item.
constexpr int Exposure = fourCharCode("CFex");

// The fixture makes its edits through the window first and then puts a history model and panel
// over them. Rows run from the newest state to the oldest: row 0 is exposure 1.5, row 1 is 1.0 and
// row 2 is 0.5.
class HistoryPanelInTheWindow : public ::testing::Test
{
protected:
    // Runs once before the first fixture object exists, so the parameters are registered when the
    // window member is constructed.
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        item_ = makeItem(QStringLiteral("/history/"), QStringLiteral("a.jpg"));
        item_->setFilled(true);
        model_.appendMediaItem(item_);
        auto* selection = qobject_cast<MediaItemsSelectionModel*>(model_.selectionModel());
        attachWindow(window_, model_, undoer_);
        selection->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::ClearAndSelect);
        // Three states after the first: exposure 0.5, 1.0, 1.5.
        for (double exposure : { 0.5, 1.0, 1.5 }) {
            // The value is changed first and then closed off as a step; without the second call
            // the three exposures would not be separate states.
            window_.OnUIParameterChanged(Exposure, exposure);
            window_.AddStepToUndoStack(QVariant(Exposure));
        }
        panel_ = std::make_unique<HistoryPanel>();
        // Shorter than the 150 ms the tests wait after entering a row, so a preview has begun by
        // the time they look.
        panel_->setHoverDelay(100);
        history_ = new HistoryTableModel(&model_, panel_.get());
        panel_->setExpanded(true);
        panel_->setModel(history_);
        panel_->setHoverPreviewEnabled(true);
        panel_->resize(300, 300);
    }

    // Reads the item's own parameters, not the panel's: a hover preview changes the item itself,
    // so previewed and committed states are both seen here.
    double exposure() const { return item_->params().value(Exposure).toDouble(); }

    // The panel is declared after the model, the undoer and the window, so it is destroyed before
    // them.
    SimpleMediaItemsModel model_;
    std::shared_ptr<ImageMediaItem> item_;
    Undoer undoer_;
    FilterWindow window_ { nullptr, nullptr };
    std::unique_ptr<HistoryPanel> panel_;
    HistoryTableModel* history_ = nullptr;
};

TEST_F(HistoryPanelInTheWindow, RestingOnAStateShowsItUntilThePointerLeaves)
{
    ASSERT_EQ(history_->rowCount(), 3);
    ASSERT_EQ(history_->currentRow(), 0);
    EXPECT_DOUBLE_EQ(exposure(), 1.5);
    QSignalSpy hovering(panel_.get(), &HistoryPanel::hoveringPreviewChanged);
    HistoryTableView* view = panel_->view();
    // A rest shorter than the delay and away: nothing. The delay is long
    // here so that a busy machine's slow turn cannot outlast it.
    panel_->setHoverDelay(60000);
    emit view->entered(history_->index(2, 0));
    QTest::qWait(30);
    QEvent leave(QEvent::Leave);
    // sendEvent handles the event before it returns, which is why the same event object can be
    // sent again further down.
    QCoreApplication::sendEvent(view->viewport(), &leave);
    panel_->setHoverDelay(100);
    QTest::qWait(150);
    EXPECT_EQ(hovering.count(), 0);
    EXPECT_DOUBLE_EQ(exposure(), 1.5);

    // Rows 2 and 1 are the states of 0.5 and 1.0.
    emit view->entered(history_->index(2, 0));
    QTest::qWait(150);
    ASSERT_EQ(hovering.count(), 1);
    EXPECT_TRUE(hovering.at(0).at(0).toBool());
    EXPECT_DOUBLE_EQ(exposure(), 0.5);
    // Once a preview is on, another row shows at once: there is no wait before the check, and no
    // second signal, as the count reaches 2 only with the leave.
    emit view->entered(history_->index(1, 0));
    EXPECT_DOUBLE_EQ(exposure(), 1.0);
    QCoreApplication::sendEvent(view->viewport(), &leave);
    ASSERT_EQ(hovering.count(), 2);
    EXPECT_FALSE(hovering.at(1).at(0).toBool());
    EXPECT_DOUBLE_EQ(exposure(), 1.5);
    // Previewing never moved the current row, so the leave had the state of row 0 to return to.
    EXPECT_EQ(history_->currentRow(), 0);
}

TEST_F(HistoryPanelInTheWindow, AClickOnAPreviewedStateKeepsIt)
{
    HistoryTableView* view = panel_->view();
    emit view->entered(history_->index(2, 0));
    QTest::qWait(150);
    emit view->clicked(history_->index(2, 0));
    // The click ends the preview by keeping it. The leave that follows must therefore not bring
    // 1.5 back, as it does after a mere hover.
    EXPECT_FALSE(panel_->isPreviewing());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view->viewport(), &leave);
    EXPECT_DOUBLE_EQ(exposure(), 0.5);
    // The current row moves down to 2, so the two newer states are still listed above it.
    EXPECT_EQ(history_->currentRow(), 2);
    EXPECT_EQ(view->selectionModel()->currentIndex().row(), 2);
}

TEST_F(HistoryPanelInTheWindow, WithoutTheHoverPreviewHoveringChangesNothing)
{
    panel_->setHoverPreviewEnabled(false);
    emit panel_->view()->entered(history_->index(3, 0));
    QTest::qWait(150);
    EXPECT_DOUBLE_EQ(exposure(), 1.5);
    // A click does not depend on a preview having shown the state first: row 1 is applied
    // directly.
    emit panel_->view()->clicked(history_->index(1, 0));
    EXPECT_DOUBLE_EQ(exposure(), 1.0);
}

TEST_F(HistoryPanelInTheWindow, TheShortcutsStepOneStateAndStopAtTheEnds)
{
    QAction* back = ShortcutManager::instance()->actionForIdentifier(QStringLiteral("historyBack"));
    QAction* forward = ShortcutManager::instance()->actionForIdentifier(QStringLiteral("historyForward"));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(back->shortcut(), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z));
    EXPECT_EQ(forward->shortcut(), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Y));
    // On the newest state forward does nothing.
    forward->trigger();
    EXPECT_DOUBLE_EQ(exposure(), 1.5);
    back->trigger();
    EXPECT_DOUBLE_EQ(exposure(), 1.0);
    // Collapsed, the step still happens and the model stays suspended.
    panel_->setExpanded(false);
    // Suspended by hand here, to see that a step neither needs a running model nor leaves it
    // resumed.
    history_->setSuspended(true);
    back->trigger();
    EXPECT_DOUBLE_EQ(exposure(), 0.5);
    EXPECT_TRUE(history_->isSuspended());
    panel_->setExpanded(true);
    const int oldest = history_->rowCount() - 1;
    // Row 2 of three is already the oldest, so all six steps run against the end; a row counted
    // past it would make the single forward step below land elsewhere.
    for (int i = 0; i < 6; ++i)
        back->trigger();
    EXPECT_EQ(history_->currentRow(), oldest);
    forward->trigger();
    EXPECT_EQ(history_->currentRow(), oldest - 1);
}

TEST_F(HistoryPanelInTheWindow, WithNoCurrentStateBackGoesToTheNewestAndForwardStays)
{
    QAction* back = ShortcutManager::instance()->actionForIdentifier(QStringLiteral("historyBack"));
    QAction* forward = ShortcutManager::instance()->actionForIdentifier(QStringLiteral("historyForward"));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(forward, nullptr);
    // Row -1 stands for no current state. Back from there goes to row 0, not to row 1 as it would
    // from the newest state, and forward has nowhere to go.
    history_->setCurrentRow(-1);
    ASSERT_EQ(history_->currentRow(), -1);
    forward->trigger();
    EXPECT_EQ(history_->currentRow(), -1);
    back->trigger();
    EXPECT_EQ(history_->currentRow(), 0);
    EXPECT_DOUBLE_EQ(exposure(), 1.5);
    // The view's selection has to follow the model's current row, also when the step came from a
    // shortcut and not from a click.
    EXPECT_EQ(panel_->view()->selectionModel()->currentIndex().row(), 0);
}

// Needs no window or history: a plain item model stands in, with row 0 filled in all three
// columns, row 1 in two and the others in the first alone.
TEST(HistoryTableViewTest, ShortRowsSpanTheirEmptyCellsAndTheViewShowsEveryRow)
{
    QStandardItemModel rows(12, 3);
    for (int row = 0; row < 12; ++row)
        rows.setItem(row, 0, new QStandardItem(QStringLiteral("step %1").arg(row)));
    rows.setItem(0, 1, new QStandardItem(QStringLiteral("+0.50")));
    rows.setItem(0, 2, new QStandardItem(QStringLiteral("x")));
    rows.setItem(1, 1, new QStandardItem(QStringLiteral("Auto")));
    // Declared after the rows, so the view is gone before the model it shows.
    HistoryTableView view;
    view.setModel(&rows);
    EXPECT_EQ(view.columnSpan(0, 0), 1);
    // The last filled cell takes over the empty ones to its right: in row 1 that is column 1 over
    // columns 1 and 2, in row 2 the name over all three.
    EXPECT_EQ(view.columnSpan(1, 1), 2);
    EXPECT_EQ(view.columnSpan(2, 0), 3);
    // 12 rows of 30 px.
    EXPECT_EQ(view.sizeHint(), QSize(150, 360));
    view.resize(1000, 360);
    view.show();
    // The widest a column may be depends on the view's width: 200 in a view 1000 wide, 75 once it
    // has shrunk to 200.
    EXPECT_EQ(view.horizontalHeader()->maximumSectionSize(), 200);
    view.resize(200, 360);
    // Lets pending events from the resize be handled before the limit is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.horizontalHeader()->maximumSectionSize(), 75);
}

} // namespace

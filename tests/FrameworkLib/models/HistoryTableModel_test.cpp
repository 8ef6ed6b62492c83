/*
 * Checks a table model that lists the edit history of the current image, newest step first, over a
 * fake items model with three images. The fixture plants histories in the fake without the table
 * noticing, and the tests then drive the table through the selection model, dataChanged signals
 * and its own setters. Results are read back from the cells, from signal spies and from the list
 * of writes the fake records. The table starts suspended and stays empty until
 * setSuspended(false), so a test has to resume it before rows appear.
 */
#include "FakeMediaItemsModel.h"
#include "FourCharCode.h"
#include "HistoryTableModel.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {
const int EXva = fourCharCode("EXva");

// Entry i stores 10 * (i + 1) under EXva, so three descriptions give 10, 20 and 30 and a test can
// tell from the value which step was used. With a negative index the history stays at its last
// entry; 0 or more moves it back and leaves the later entries as undone steps.
MediaParamsHistory historyWith(const QStringList &descriptions, int index = -1)
{
    MediaParamsHistory history;
    for (int i = 0; i < descriptions.size(); ++i) {
        history.setValue(EXva, 10 * (i + 1));
        history.addEntry(0, descriptions.at(i));
    }
    if (index >= 0)
        history.setIndex(index);
    return history;
}

class HistoryTableModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A description is split at its semicolons into the columns, and an empty part takes no
        // column: "Enable Strip 1;;On" shows "On" in column 1 and leaves column 2 blank.
        items.setHistoryQuietly(0, historyWith({"Exposure;+0.50;0.50", "Contrast;+10;10", "Enable Strip 1;;On"}));
        items.setHistoryQuietly(1, historyWith({"Warm Sunset"}));
        model = std::make_unique<HistoryTableModel>(&items);
        // The tester watches the model for breaches of the QAbstractItemModel contract during the
        // whole test, and Fatal ends the run at the first one.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    void makeCurrent(int row)
    {
        // NoUpdate moves the current index without selecting anything, so the tests show that the
        // table follows the current image and not the selection.
        items.selectionModel()->setCurrentIndex(items.index(row), QItemSelectionModel::NoUpdate);
    }

    QString text(int row, int column) const { return model->index(row, column).data().toString(); }
    QStringList row(int r) const { return {text(r, 0), text(r, 1), text(r, 2)}; }

    // Members are destroyed in reverse order, so the tester goes before the model it watches, and
    // the model before the items it points to.
    FakeMediaItemsModel items{3};
    std::unique_ptr<HistoryTableModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(HistoryTableModelTest, StartsSuspendedAndEmpty)
{
    EXPECT_TRUE(model->isSuspended());
    // Image 0 has three steps, yet a suspended table stays empty and reports -1 as its current
    // row.
    makeCurrent(0);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->currentRow(), -1);
}

TEST_F(HistoryTableModelTest, ListsStepsNewestFirst)
{
    makeCurrent(0);
    // The spy is attached before resuming, so the one signal it counts is the move from row -1 to
    // row 0 during the first load.
    QSignalSpy rowChanges(model.get(), &HistoryTableModel::currentRowChanged);
    model->setSuspended(false);
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(row(0), (QStringList{"Enable Strip 1", "On", ""}));
    EXPECT_EQ(row(1), (QStringList{"Contrast", "+10", "10"}));
    EXPECT_EQ(row(2), (QStringList{"Exposure", "+0.50", "0.50"}));
    EXPECT_EQ(model->currentRow(), 0);
    EXPECT_EQ(rowChanges.count(), 1);
    // A table has no children, so a valid parent index must give no rows and no columns.
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 0);
    EXPECT_EQ(model->columnCount(model->index(0, 0)), 0);
    EXPECT_EQ(model->index(0, 0).data(Qt::TextAlignmentRole), QVariant(129));
    EXPECT_EQ(model->index(0, 2).data(Qt::TextAlignmentRole), QVariant(130));
    EXPECT_FALSE(model->index(0, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(model->index(0, 0).data(Qt::EditRole).isValid());
}

TEST_F(HistoryTableModelTest, UndoneStepsAreGreyed)
{
    // Rows run against the entry order: with three entries, index 0 is row 3 - 1 - 0 = 2. Rows 0
    // and 1 hold the undone steps "c" and "b" and are greyed, while row 2 returns no colour and
    // keeps the view's default.
    items.setHistoryQuietly(0, historyWith({"a", "b", "c"}, 0));
    makeCurrent(0);
    model->setSuspended(false);
    EXPECT_EQ(model->currentRow(), 2);
    const QColor disabled("#777777");
    EXPECT_EQ(model->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), disabled);
    EXPECT_EQ(model->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), disabled);
    EXPECT_FALSE(model->index(2, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(row(0), (QStringList{"c", "", ""}));
}

TEST_F(HistoryTableModelTest, HistoryWithoutStepsHasNoRows)
{
    // Image 2 was given no history in SetUp. The current row is then 0 although there are no rows,
    // unlike the -1 for no current image, so a caller must check rowCount before using it as an
    // index.
    makeCurrent(2);
    model->setSuspended(false);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->currentRow(), 0);
}

TEST_F(HistoryTableModelTest, FollowsTheCurrentImageWhileResumed)
{
    model->setSuspended(false);
    EXPECT_EQ(model->rowCount(), 0);
    makeCurrent(1);
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(row(0), (QStringList{"Warm Sunset", "", ""}));
    makeCurrent(0);
    EXPECT_EQ(model->rowCount(), 3);
    items.selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->currentRow(), -1);

    makeCurrent(0);
    items.reset();
    EXPECT_EQ(model->rowCount(), 0);

    makeCurrent(1);
    // Suspending empties the table at once, and later changes of the current image are ignored.
    model->setSuspended(true);
    EXPECT_EQ(model->rowCount(), 0);
    makeCurrent(0);
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(HistoryTableModelTest, ReloadsOnlyForTheHistoryRoleOfTheCurrentImage)
{
    makeCurrent(0);
    model->setSuspended(false);
    // The new history has one step and arrives unannounced, so the row count shows whether a
    // reload took place: 3 means the old rows, 1 the new.
    items.setHistoryQuietly(0, historyWith({"x"}));
    // An empty role list does not cause a reload; 318 has to be among the roles.
    emit items.dataChanged(items.index(0), items.index(0), {});
    EXPECT_EQ(model->rowCount(), 3);
    emit items.dataChanged(items.index(0), items.index(0), {315});
    EXPECT_EQ(model->rowCount(), 3);
    // Rows 1 to 2 leave out the current image, row 0. The last signal covers rows 0 to 1 and lists
    // 318, so only that one reloads.
    emit items.dataChanged(items.index(1), items.index(2), {318});
    EXPECT_EQ(model->rowCount(), 3);
    emit items.dataChanged(items.index(0), items.index(1), {315, 318});
    EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(HistoryTableModelTest, IdenticalRowsAreNotReset)
{
    makeCurrent(0);
    model->setSuspended(false);
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy rowChanges(model.get(), &HistoryTableModel::currentRowChanged);
    // Moving the history from index 2 to 0 changes no row text, so the current row becomes 2
    // without a model reset. Announcing the same state again emits neither signal.
    items.setData(items.index(0), 0, MediaItemsModel::HistoryIndexRole); // undo twice
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(rowChanges.count(), 1);
    EXPECT_EQ(rowChanges.at(0).at(0).toInt(), 2);
    emit items.dataChanged(items.index(0), items.index(0), {318});
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(rowChanges.count(), 1);
}

TEST_F(HistoryTableModelTest, PreviewWritesTheStepEditWithoutCommitting)
{
    makeCurrent(0);
    model->setSuspended(false);
    QSignalSpy rowChanges(model.get(), &HistoryTableModel::currentRowChanged);

    model->setCurrentRow(0); // already current
    EXPECT_TRUE(items.writes.isEmpty());
    EXPECT_EQ(rowChanges.count(), 0);

    // Row 2 is the oldest step, hence the value 10. The preview goes out as a single write while
    // the history keeps its index; only applyRow moves that.
    model->setCurrentRow(2);
    ASSERT_EQ(items.writes.size(), 1);
    EXPECT_EQ(items.writes.at(0).role, 310);
    EXPECT_EQ(items.writes.at(0).value.value<MediaParams>().value(EXva), QVariant(10));
    EXPECT_EQ(items.history(0).index(), 2); // nothing moved yet
    EXPECT_EQ(model->currentRow(), 2);
    EXPECT_EQ(rowChanges.count(), 1);

    items.writes.clear();
    // Row 5 lies past the three steps. It is neither clamped nor refused: it becomes the current
    // row and is signalled, but there is no step to write.
    model->setCurrentRow(5);
    EXPECT_TRUE(items.writes.isEmpty());
    EXPECT_EQ(model->currentRow(), 5);
    EXPECT_EQ(rowChanges.count(), 2);
}

TEST_F(HistoryTableModelTest, ApplyRowMovesTheHistory)
{
    makeCurrent(0);
    model->setSuspended(false);
    // Row 1 is entry 3 - 1 - 1 = 1, which stores 20. The history is moved and not cut, so all
    // three rows remain.
    model->applyRow(1);
    EXPECT_EQ(items.history(0).index(), 1);
    EXPECT_EQ(items.history(0).params().value(EXva), QVariant(20));
    EXPECT_EQ(model->currentRow(), 1);
    EXPECT_EQ(model->rowCount(), 3);

    // Applying the current row again writes nothing.
    items.writes.clear();
    model->applyRow(1);
    EXPECT_TRUE(items.writes.isEmpty());
}

TEST_F(HistoryTableModelTest, RememberedLayerSurvivesThePreview)
{
    MediaParamsHistory history;
    MediaParams edit;
    edit.appendLayer();
    edit.appendLayer(); // three layers, current 2
    history.applySettings(edit, MediaParamsHistory::Replace);
    history.addEntry(0, QStringLiteral("layers"));
    history.setValue(EXva, 5);
    history.addEntry(0, QStringLiteral("amount"));
    items.setHistoryQuietly(0, history);
    makeCurrent(0);
    model->setSuspended(false);

    // The layer index, 2 at this point, is kept by the model and put into the params that the
    // preview writes.
    model->rememberCurrentLayer();
    model->setCurrentRow(1);
    ASSERT_FALSE(items.writes.isEmpty());
    EXPECT_EQ(items.writes.last().value.value<MediaParams>().currentLayerIndex(), 2);
    model->applyRow(1);
    EXPECT_EQ(items.history(0).index(), 0);
    // The write for the remembered layer comes last, after the history has moved, so the applied
    // step also ends up with layer 2.
    EXPECT_EQ(items.writes.last().role, 331);
    EXPECT_EQ(items.history(0).params().currentLayerIndex(), 2);

    // Forgotten: the step's own current layer shows.
    model->rememberCurrentLayer();
    model->forgetCurrentLayer();
    items.writes.clear();
    model->setCurrentRow(0);
    ASSERT_EQ(items.writes.size(), 1);
    EXPECT_EQ(items.writes.at(0).value.value<MediaParams>().currentLayerIndex(), 0);
}

TEST_F(HistoryTableModelTest, ClearHistoryOfEverySelectedImage)
{
    for (int r = 0; r < 3; ++r) {
        MediaParamsHistory history = items.history(r);
        // Each image gets its own value, 70, 71 or 72, on top of its entries. The single entry
        // left after clearing must carry that value and not the one of the last committed step.
        history.setValue(EXva, 70 + r); // uncommitted
        items.setHistoryQuietly(r, history);
        items.selectionModel()->select(items.index(r), QItemSelectionModel::Select);
    }
    // The three images stay selected, as makeCurrent does not touch the selection, and
    // clearHistory works on all of them while the table shows only image 0.
    makeCurrent(0);
    model->setSuspended(false);
    model->clearHistory();
    for (int r = 0; r < 3; ++r) {
        const MediaParamsHistory cleared = items.history(r);
        const MediaParamsHistoryEntries entries = cleared.entries();
        ASSERT_EQ(entries.list.size(), 1) << r;
        EXPECT_EQ(entries.index, 0);
        EXPECT_EQ(entries.list.at(0).description, QStringLiteral("Clear history"));
        EXPECT_EQ(entries.list.at(0).params.value(EXva), QVariant(70 + r));
    }
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(row(0), (QStringList{"Clear history", "", ""}));
}
} // namespace

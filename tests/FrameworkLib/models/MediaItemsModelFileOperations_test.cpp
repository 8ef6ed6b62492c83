/*
 * Tests the commands a model runs on its items: copying, moving, duplicating, trashing, renaming,
 * pasting and making or deleting virtual copies. Commands builds a model with masters in the first
 * rows and virtual copies of row 0 after them, selects rows, and the tests then look at the
 * signals, the questions asked, the undo steps and the resulting selection. CommandsModel answers
 * questions itself and decides which copies can be removed. The last two tests use models without
 * such overrides, which fall back on handlers set for the whole program or on a message box.
 */
#include "Analytics.h"
#include "BrowserTestItems.h"
#include "LvMessageBox.h"
#include "MediaItemsSelectionModel.h"
#include "SimpleMediaItemsModel.h"

#include <QAbstractItemModelTester>
#include <QPushButton>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Model = MediaItemsModel;

// A simple model whose pool removes only the copies the test allows, and
// whose message boxes are answered by the test.
class CommandsModel : public SimpleMediaItemsModel
{
public:
    CommandsModel()
    {
        // Rows taken over from the pool are dropped, because the tests address items by fixed
        // rows.
        while (rowCount() > 0)
            removeMediaItemAt(index(0, 0));
        // The lambda reads answer when a question is asked, so a test can change it between two
        // commands. Each request is kept in asked for later checks.
        setMessageAsker([this](const MessageRequest& request) {
            asked.append(request);
            return answer;
        });
    }

    QVector<MessageRequest> asked;
    // Position of the chosen button in the request's list: with "Cancel" and "Move to Trash", 0
    // declines and 1 goes ahead.
    int answer = 1;
    // The pointers serve as identities for the lookup and are never dereferenced.
    QSet<const MediaItem*> removable;

protected:
    MediaList removeVirtualCopiesFromPool(const MediaList& copies) override
    {
        MediaList gone;
        for (const MediaItemPtr& copy : copies)
            if (removable.contains(copy.get()))
                gone << copy;
        // Tells the model that these copies have gone, so that their rows leave. Copies not in
        // removable are absent from both the notice and the result, which is how a partial failure
        // is played out.
        onOwnItemsChanged(gone, CopiesRemoved);
        return gone;
    }
};

struct Commands
{
    // Masters "m0", "m1", … and virtual copies "c0", … of the first master.
    Commands(int masters, int copies)
    {
        // Masters fill rows 0 to masters - 1 and the copies follow: Commands(2, 1) has masters at
        // 0 and 1 and a copy at 2. Copies need at least one master, as they are made from row 0.
        for (int i = 0; i < masters; ++i)
            model.appendMediaItem(browserItem(QStringLiteral("/a/m%1.jpg").arg(i)));
        const MediaItemPtr first = model.mediaItem(model.index(0, 0));
        for (int i = 0; i < copies; ++i)
            model.appendMediaItem(first->createVirtualCopy());
    }
    void select(const QList<int>& rows, int current)
    {
        QItemSelectionModel* selection = model.selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(model.index(row, 0), QItemSelectionModel::Select);
        // NoUpdate moves the current row without touching the selection, so current need not be
        // among the selected rows.
        selection->setCurrentIndex(model.index(current, 0), QItemSelectionModel::NoUpdate);
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : model.selectionModel()->selectedIndexes())
            rows << index.row();
        // selectedIndexes() promises no order, so the rows are sorted before they are compared.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    MediaItemPtr at(int row) const { return model.mediaItem(model.index(row, 0)); }

    CommandsModel model;
    // Declared after model, so it is created once the model exists and destroyed before it.
    QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::Fatal };
};

TEST(MediaItemCommands, OnlyMastersAreCopiedMovedOrDuplicated)
{
    Commands commands(1, 3);
    // Rows 1 to 3 are copies, so no master is left to duplicate: the user is told and no signal
    // goes out.
    commands.select({ 1, 2, 3 }, 1);
    QSignalSpy duplicates(&commands.model, &Model::duplicateItems);
    commands.model.duplicateSelectedItems();
    EXPECT_EQ(duplicates.count(), 0);
    ASSERT_EQ(commands.model.asked.size(), 1);
    EXPECT_EQ(commands.model.asked.first().title, " All the selected photos are virtual copies. ");
    EXPECT_EQ(commands.model.asked.first().text, "Only master files can be duplicated.");

    Commands mixed(2, 1);
    mixed.select({ 0, 1, 2 }, 0);
    QSignalSpy aboutToChange(&mixed.model, &Model::mediaFilesAboutToChange);
    QSignalSpy copies(&mixed.model, &Model::copyItemsToDir);
    mixed.model.copySelectedToDir("/dst/");
    ASSERT_EQ(copies.count(), 1);
    // Row 2 is a copy and is left out without a question, since two masters remain. The third
    // signal argument tells a move from a copy: false here, true for moveIndexesToDir below.
    EXPECT_EQ(copies.first().at(0).value<MediaList>(), (MediaList { mixed.at(0), mixed.at(1) }));
    EXPECT_EQ(copies.first().at(1).toString(), "/dst/");
    EXPECT_FALSE(copies.first().at(2).toBool());
    EXPECT_EQ(aboutToChange.count(), 1);
    mixed.model.moveIndexesToDir({ mixed.model.index(0, 0), mixed.model.index(2, 0) }, "/dst/");
    ASSERT_EQ(copies.count(), 2);
    EXPECT_EQ(copies.last().at(0).value<MediaList>(), (MediaList { mixed.at(0) }));
    EXPECT_TRUE(copies.last().at(2).toBool());
    EXPECT_TRUE(mixed.model.asked.isEmpty());
}

TEST(MediaItemCommands, MovingOneItemToTheTrashAsksAndStepsToTheNextRow)
{
    Commands commands(3, 0);
    QSignalSpy deleted(&commands.model, &Model::deleteItemFiles);
    commands.select({ 0 }, 0);
    // Declining must leave the files alone: the question is recorded, but deleteItemFiles is not
    // emitted.
    commands.model.answer = 0;
    commands.model.moveItemToTrash(commands.model.index(0, 0));
    EXPECT_EQ(deleted.count(), 0);
    ASSERT_EQ(commands.model.asked.size(), 1);
    EXPECT_EQ(commands.model.asked.first().text,
              "Are you sure you want to move 'm0.jpg' to the Trash? Any associated virtual copies will be deleted "
              "as well.");
    EXPECT_EQ(commands.model.asked.first().buttons, (QStringList { "Cancel", "Move to Trash" }));
    EXPECT_EQ(commands.model.asked.first().defaultButton, 1);
    commands.model.answer = 1;
    commands.model.moveItemToTrash(commands.model.index(0, 0));
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.first().first().value<MediaList>(), (MediaList { commands.at(0) }));
    // The command emits the request and steps on to row 1, while the row of the trashed item is
    // still in the model.
    EXPECT_EQ(commands.model.selectionModel()->currentIndex().row(), 1);
    // The last row keeps the selection where it is.
    commands.select({ 2 }, 2);
    commands.model.moveItemToTrash(commands.model.index(2, 0));
    EXPECT_EQ(commands.model.selectionModel()->currentIndex().row(), 2);
}

TEST(MediaItemCommands, DeletingTheSelectionNamesTheFilesAndMovesTheSelectionAway)
{
    Commands commands(4, 0);
    commands.select({ 1 }, 1);
    QSignalSpy deleted(&commands.model, &Model::deleteItemFiles);
    // The selection's files go to the Trash through the file operations,
    // whose answer is the command's.
    QList<MediaList> trashed;
    MediaFileOperations trash;
    // The stub notes the list and reports success without removing any row, so the same four rows
    // serve every selection below.
    trash.moveItemsToTrash = [&](const MediaList& items) {
        trashed << items;
        return true;
    };
    commands.model.setFileOperations(trash);
    commands.model.deleteSelectedItems(true);
    // One file is named in the question; several are given as a number.
    EXPECT_TRUE(commands.model.asked.last().text.startsWith("Are you sure you want to move 'm1.jpg' to the Trash?"));
    commands.select({ 1, 3 }, 3);
    commands.model.deleteSelectedItems(true);
    EXPECT_TRUE(commands.model.asked.last().text.startsWith("Are you sure you want to move 2 images to the Trash?"));
    // Rows 0, 1 and 3 go: the one row left, found forward from the current
    // row and wrapping, becomes the selection.
    commands.select({ 0, 1, 3 }, 3);
    commands.model.deleteSelectedItems(true);
    EXPECT_EQ(commands.selectedRows(), (QList<int> { 2 }));
    EXPECT_EQ(commands.model.selectionModel()->currentIndex().row(), 2);
    // Every row goes: nothing stays selected.
    commands.select({ 0, 1, 2, 3 }, 0);
    const int questions = commands.model.asked.size();
    // In removal order: the last row first.
    const MediaList every { commands.at(3), commands.at(2), commands.at(1), commands.at(0) };
    // The cast is needed for the spy, as undoableChanged belongs to the model's own selection
    // class and not to QItemSelectionModel.
    auto* selection = qobject_cast<MediaItemsSelectionModel*>(commands.model.selectionModel());
    ASSERT_NE(selection, nullptr);
    QSignalSpy selectionSteps(selection, &MediaItemsSelectionModel::undoableChanged);
    // With false no question is asked, so the number of questions must not grow.
    EXPECT_TRUE(commands.model.moveSelectedToTrash(false));
    EXPECT_EQ(commands.model.asked.size(), questions);
    EXPECT_TRUE(commands.selectedRows().isEmpty());
    // The emptied selection is a step of its own, undone with the others.
    EXPECT_EQ(selectionSteps.count(), 1);
    // Three confirmed deletions and this one make 4 calls. They went through the file operations,
    // so the deleteItemFiles signal stays silent.
    ASSERT_EQ(trashed.size(), 4);
    EXPECT_EQ(trashed.last(), every);
    EXPECT_EQ(deleted.count(), 0);

    // A Trash that fails is the command's failure.
    trash.moveItemsToTrash = [](const MediaList&) { return false; };
    commands.model.setFileOperations(trash);
    commands.select({ 0 }, 0);
    EXPECT_FALSE(commands.model.moveSelectedToTrash(false));
}

TEST(MediaItemCommands, DeletedVirtualCopiesAreOneUndoStepEvenWhenSomeStay)
{
    Commands commands(1, 3);
    commands.model.removable = { commands.at(1).get(), commands.at(2).get(), commands.at(3).get() };
    QSignalSpy undoable(&commands.model, &Model::undoableChanged);
    commands.select({ 1, 2 }, 1);
    // Two of three copies go, which leaves the master and one copy. Deleting copies asks nothing
    // even though true is passed, and the two together are one undo step.
    EXPECT_TRUE(commands.model.deleteSelectedItems(true));
    EXPECT_TRUE(commands.model.asked.isEmpty());
    EXPECT_EQ(undoable.count(), 1);
    EXPECT_EQ(commands.model.rowCount(), 2);
    // One copy the pool keeps: the ones it deleted still are an undo step,
    // and the user is told of the others.
    const MediaItemPtr kept = commands.model.mediaItem(commands.model.index(1, 0));
    commands.model.removable.clear();
    // The new copy becomes row 2 and is the one the pool will give up; row 1 stays. The command
    // therefore returns false, yet it adds a second undo step for the copy that did go.
    commands.model.appendMediaItem(commands.at(0)->createVirtualCopy());
    commands.model.removable = { commands.at(2).get() };
    commands.select({ 1, 2 }, 1);
    EXPECT_FALSE(commands.model.deleteSelectedVirtualCopies());
    EXPECT_EQ(undoable.count(), 2);
    ASSERT_EQ(commands.model.asked.size(), 1);
    EXPECT_EQ(commands.model.asked.first().text, "Failed to delete some virtual copies!");
    EXPECT_EQ(commands.model.indexOfMediaItem(kept).row(), 1);
    // Row 0 is a master, which deleteVirtualCopy refuses.
    EXPECT_FALSE(commands.model.deleteVirtualCopy(commands.model.index(0, 0)));
}

// A selection of masters holds no virtual copy: none of none is deleted,
// which is no failure.
TEST(MediaItemCommands, DeletingTheCopiesOfASelectionWithoutAnyIsNoFailure)
{
    Commands commands(2, 0);
    QSignalSpy undoable(&commands.model, &Model::undoableChanged);
    commands.select({ 0, 1 }, 0);
    EXPECT_TRUE(commands.model.deleteSelectedVirtualCopies());
    EXPECT_TRUE(commands.model.asked.isEmpty());
    // The signal comes once even though no copy was deleted.
    EXPECT_EQ(undoable.count(), 1);
    EXPECT_EQ(commands.model.rowCount(), 2);
}

TEST(MediaItemCommands, NewVirtualCopiesAreSelected)
{
    Commands commands(2, 0);
    QSignalSpy undoable(&commands.model, &Model::undoableChanged);
    // An invalid index gives an item that is null, not an empty pointer, and leaves no undo step.
    EXPECT_TRUE(commands.model.createVirtualCopy(QModelIndex(), true)->isNull());
    EXPECT_EQ(undoable.count(), 0);
    // With true the new copy becomes both the current item and the whole selection.
    const MediaItemPtr copy = commands.model.createVirtualCopy(commands.model.index(0, 0), true);
    ASSERT_TRUE(copy && copy->isVirtualCopy());
    EXPECT_EQ(copy->masterId(), commands.at(0)->id());
    EXPECT_EQ(commands.model.mediaItem(commands.model.selectionModel()->currentIndex()), copy);
    EXPECT_EQ(commands.selectedRows().size(), 1);
    EXPECT_EQ(undoable.count(), 1);
    // Notices still waiting in the queue are handled before the rows are counted, so the number
    // taken next is settled.
    deliverQueuedEvents();
    const int rows = commands.model.rowCount();
    EXPECT_EQ(commands.model.indexOfMediaItem(copy).isValid(), true);
    // The invalid index in the middle is skipped: two copies are appended at rows and rows + 1,
    // both are selected, and they make one undo step.
    EXPECT_TRUE(commands.model.createVirtualCopies({ commands.model.index(0, 0), QModelIndex(), commands.model.index(1, 0) }));
    deliverQueuedEvents();
    EXPECT_EQ(commands.model.rowCount(), rows + 2);
    EXPECT_EQ(commands.selectedRows(), (QList<int> { rows, rows + 1 }));
    EXPECT_EQ(undoable.count(), 2);
    // An empty request makes nothing and counts as a failure.
    EXPECT_FALSE(commands.model.createVirtualCopies({}));
}

TEST(MediaItemCommands, PastingOnlyMissingFilesDoesNothing)
{
    Commands commands(1, 0);
    Analytics::create();
    // The instance has to exist before the spy can connect to it, and it is destroyed at the end
    // so that it does not live on into other tests.
    QSignalSpy events(Analytics::instance(), &Analytics::eventTracked);
    EXPECT_FALSE(commands.model.pasteFiles({ "/no/such/file.jpg" }, "/dst/", false));
    EXPECT_EQ(events.count(), 0);
    Analytics::destroyInstance();
}

TEST(MediaItemCommands, ModelsWithoutTheirOwnUseTheProgramsBoxesTipsAndFileOperations)
{
    QStringList tips;
    QVector<Model::MessageRequest> programAsked;
    QStringList renamed;
    // These three setters are static and apply to every model in the process. The lambdas refer to
    // local variables of this test, so they have to be replaced before it returns.
    Model::setTipShower([&](const QString& tip) { tips << tip; });
    Model::setProgramMessageAsker([&](const Model::MessageRequest& request) {
        programAsked << request;
        return 0;
    });
    MediaFileOperations operations;
    operations.renameItemFile = [&](const MediaItem& item, const QString& name) {
        // Noted as "old>new", so renaming row 1 gives "m1.jpg>n.jpg".
        renamed << item.filePath().fileName() + QStringLiteral(">") + name;
        return true;
    };
    Model::setProgramFileOperations(operations);

    // A selection with a virtual copy: the copy is left out and the tip says so.
    Commands mixed(2, 1);
    mixed.select({ 0, 1, 2 }, 0);
    mixed.model.copySelectedToDir("/dst/");
    EXPECT_EQ(tips, QStringList { "VirtualCopiesIgnored" });
    // Moving chosen rows never shows it.
    mixed.model.moveIndexesToDir({ mixed.model.index(0, 0), mixed.model.index(2, 0) }, "/dst/");
    EXPECT_EQ(tips.size(), 1);
    EXPECT_TRUE(mixed.model.renameItemFile(mixed.model.index(1, 0), "n.jpg"));
    EXPECT_EQ(renamed, QStringList { "m1.jpg>n.jpg" });
    // A model's own asker stays its own.
    EXPECT_TRUE(programAsked.isEmpty());

    SimpleMediaItemsModel plain;
    while (plain.rowCount() > 0)
        plain.removeMediaItemAt(plain.index(0, 0));
    const MediaItemPtr master = browserItem("/a/m.jpg");
    plain.appendMediaItem(master);
    plain.appendMediaItem(master->createVirtualCopy());
    // Row 1 is the copy, so duplicating finds no master and has to tell the user. This model has
    // no asker of its own, and the request goes to the program's.
    plain.selectionModel()->select(plain.index(1, 0), QItemSelectionModel::Select);
    plain.duplicateSelectedItems();
    ASSERT_EQ(programAsked.size(), 1);
    EXPECT_EQ(programAsked.first().text, "Only master files can be duplicated.");

    // A model's own file operations win over the program's.
    MediaFileOperations own;
    own.renameItemFile = [](const MediaItem&, const QString&) { return false; };
    plain.setFileOperations(own);
    EXPECT_FALSE(plain.renameItemFile(plain.index(0, 0), "n.jpg"));
    // The program's operation would have added a second entry; the model's own one answered
    // instead and its false was passed on.
    EXPECT_EQ(renamed.size(), 1);

    // Takes back the handlers that hold references to this test's variables. With the unavailable
    // operations in place, the same rename that worked before now returns false.
    Model::setTipShower({});
    Model::setProgramMessageAsker({});
    Model::setProgramFileOperations(MediaFileOperations::unavailable());
    EXPECT_FALSE(mixed.model.renameItemFile(mixed.model.index(1, 0), "n.jpg"));
}

TEST(MediaItemCommands, WithoutAnyAskerTheProgramsMessageBoxAsksWithTheButtonsRoles)
{
    SimpleMediaItemsModel model;
    while (model.rowCount() > 0)
        model.removeMediaItemAt(model.index(0, 0));
    model.appendMediaItem(browserItem("/a/m.jpg"));
    QStringList roles;
    QString title, defaultText;
    // The answerer receives the box in place of a user. The one set before is kept and put back
    // after the command, since this lambda also refers to local variables.
    const LvMessageBox::Answerer before = LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        QAbstractButton* moveButton = nullptr;
        for (QAbstractButton* button : box.buttons()) {
            // Text and role are noted together, for instance "Cancel:" followed by the number of
            // NoRole.
            roles << QStringLiteral("%1:%2").arg(button->text()).arg(int(box.buttonRole(button)));
            if (button->text() == "Move to Trash")
                moveButton = button;
        }
        title = box.windowTitle();
        defaultText = box.defaultButton() ? box.defaultButton()->text() : QString();
        // Ends the lambda, not the test, when the button is missing; without it the click would go
        // through a null pointer.
        ASSERT_TRUE(moveButton);
        moveButton->click();
    });
    QSignalSpy deleted(&model, &Model::deleteItemFiles);
    model.moveItemToTrash(model.index(0, 0));
    LvMessageBox::setAnswerer(before);
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(title, "Confirm Move to Trash");
    EXPECT_EQ(defaultText, "Move to Trash");
    // The button box orders the buttons by the platform's rule.
    roles.sort();
    EXPECT_EQ(roles, (QStringList { QStringLiteral("Cancel:%1").arg(int(QMessageBox::NoRole)),
                                    QStringLiteral("Move to Trash:%1").arg(int(QMessageBox::YesRole)) }));
}

} // namespace

// The manage presets dialog offscreen, driven through its tree and buttons:
// pending edits and their questions, deleting, hiding, renaming categories,
// moving presets between categories, and export and import files.
#include "BrushPresetManager.h"
#include "LvMessageBox.h"
#include "ManagePresetsDialog.h"
#include "PicklistWidget.h"
#include "Preset.h"
#include "PresetItemModel.h"
#include "PresetItemNode.h"
#include "PresetWidget.h"
#include "UiGrab.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A message box as the answerer saw it, copied before a button is pressed, so a test can check its
// texts after the box has gone.
struct Box {
    QString title;
    QString text;
};

// Each test starts from the same tree: factory presets "Feather" and "Mist" in "Soft", user
// presets Alpha in "Soft", Beta in "Hard" and Gamma with no category, with Beta selected. Message
// boxes and file choosers are answered by hooks that read the members below at the moment they are
// called, so a test must set its answers before the click that raises the question.
class ManagePresetsDialogTest : public ::testing::Test
{
protected:
    // The order matters: the factory store is saved before the tested manager loads it, and the
    // hooks are in place before a dialog exists that could ask something.
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown(), which
        // copes with a dialog that was never made.
        ASSERT_TRUE(userFolder.isValid() && factoryFolder.isValid() && files.isValid());
        {
            // The factory store: two presets in "Soft".
            BrushPresetManager factory;
            // This short-lived manager treats the factory folder as its own store. The tested
            // manager is given the same folder as its third argument, and the presets saved here
            // then come back with isFactory() true.
            factory.load(false, factoryFolder.path(), QString());
            for (const char* name : {"Feather", "Mist"})
                add(factory, name, "Soft");
            ASSERT_TRUE(factory.save());
        }
        manager.load(true, userFolder.path(), factoryFolder.path());
        alpha = add(manager, "Alpha", "Soft");
        beta = add(manager, "Beta", "Hard");
        gamma = add(manager, "Gamma", "");
        // The dialog opens on whatever the manager has selected, so the choice is made before
        // setPresetManager(). Tests rely on Beta being the preset first shown.
        manager.selectPreset(beta->uuid());
        // The box is recorded first and answered second, so even a box that no button matches is
        // counted. Buttons are tried in the box's own order and the first match wins.
        LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            boxes.append({box.windowTitle(), box.text()});
            for (QAbstractButton* button : box.buttons()) {
                // A button matches by its text or by its standard role. The NoButton test is
                // needed because QMessageBox reports NoButton for custom buttons: without it, an
                // unset standardAnswer would press the first custom button.
                if (button->text() == answer
                    || (standardAnswer != QMessageBox::NoButton && box.standardButton(button) == standardAnswer)) {
                    button->click();
                    return;
                }
            }
            // No button matched, so the box is ended with a result that stands for none of them.
            // Otherwise it would stay open and block the test.
            box.done(-1);
        });
        // Takes the place of the file dialog: it notes the caption, the suggested path and the
        // direction, then hands back the path the test has put in chosenFile. The parent and the
        // fourth argument are ignored.
        ManagePresetsDialog::setFileChooser(
            [this](QWidget*, const QString& caption, const QString& start, const QString&, bool forSaving) {
                chooserCaption = caption;
                chooserStart = start;
                chooserSaving = forSaving;
                return chosenFile;
            });
        dialog = std::make_unique<ManagePresetsDialog>();
        dialog->setPresetManager(&manager);
        tree = dialog->findChild<QTreeView*>(QStringLiteral("presetTreeView"));
        widget = dialog->findChild<PresetWidget*>(QStringLiteral("presetWidget"));
        // Rows under a collapsed parent have no visual rectangle, so click() could not hit a
        // preset inside a category without this.
        tree->expandAll();
        dialog->show();
        dialog->activateWindow();
        // Lets the show and activation events run, so rows have their places before a test
        // measures or clicks them.
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The dialog goes while its manager and the hooks still exist. The hooks are static and
        // capture this fixture, so they must be cleared before it is destroyed, or a later box or
        // chooser would call into a dead object.
        dialog.reset();
        LvMessageBox::setAnswerer({});
        ManagePresetsDialog::setFileChooser({});
    }

    // Creates, names and saves in one go, so the preset is already in the store file when the
    // pointer is returned. It takes the base class and serves both the factory manager and the
    // tested one.
    static Preset* add(PresetManager& to, const char* name, const char* category)
    {
        Preset* preset = to.createPreset(true);
        preset->setPresetName(QString::fromUtf8(name));
        preset->setPresetCategory(QString::fromUtf8(category));
        to.save();
        return preset;
    }

    // The isFactory() check keeps a user preset of the same name from being returned. Gives null
    // when no factory preset has the name.
    Preset* factoryPreset(const char* name) const
    {
        for (Preset* preset : manager.presets()) {
            if (preset->isFactory() && preset->presetName() == QString::fromUtf8(name))
                return preset;
        }
        return nullptr;
    }

    // Searches only the direct children of the root and compares names exactly. The invalid index
    // for a missing category is itself used by tests to show that a category has gone. Call it
    // again after a change to the tree rather than keeping the index.
    QModelIndex categoryIndex(const QString& name) const
    {
        for (PresetItemNode* child : dialog->model()->rootNode()->children()) {
            if (child->isCategory() && child->category() == name)
                return dialog->model()->indexForNode(child);
        }
        return {};
    }

    // Clicks the middle of a row like a user. The row is scrolled into view first because
    // visualRect() is in viewport coordinates and a row outside it could not be hit. Events are
    // processed afterwards so that steps queued by the selection change have run.
    void click(const QModelIndex& index)
    {
        ASSERT_TRUE(index.isValid());
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(index).center());
        QApplication::processEvents();
    }

    // The index is looked up at each click, so a preset that has moved to another category is
    // still found.
    void click(Preset* preset) { click(dialog->model()->indexForPreset(preset)); }

    // The object name of the visible stack page tells which kind of item the dialog is showing,
    // such as "presetPage" or "categoryPage".
    QString page() const
    {
        return dialog->findChild<QStackedWidget*>(QStringLiteral("controlStack"))->currentWidget()->objectName();
    }

    QPushButton* button(const char* name) const { return dialog->findChild<QPushButton*>(QString::fromUtf8(name)); }

    // Reads the names from the store file and not from the manager, so a test can tell a change
    // that was written from one that is only in memory. A file that cannot be opened gives an
    // empty list.
    QStringList storedNames() const
    {
        QFile file(manager.storeFilePath());
        QStringList names;
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonArray presets =
                QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("presets")).toArray();
            for (const QJsonValue& value : presets)
                names << value.toObject().value(QStringLiteral("name")).toString();
        }
        return names;
    }

    QTemporaryDir userFolder;
    QTemporaryDir factoryFolder;
    QTemporaryDir files;
    BrushPresetManager manager;
    Preset* alpha = nullptr;
    Preset* beta = nullptr;
    Preset* gamma = nullptr;
    std::unique_ptr<ManagePresetsDialog> dialog;
    QTreeView* tree = nullptr;
    PresetWidget* widget = nullptr;
    // Boxes in the order they appeared. Tests clear the list between steps so that sizes and
    // positions count from the latest action.
    QList<Box> boxes;
    // Text of the button to press. It stays in force for later boxes until a test changes it, and
    // works alongside standardAnswer.
    QString answer;
    // Role of the button to press; NoButton switches this way of matching off and leaves only the
    // text.
    QMessageBox::StandardButton standardAnswer = QMessageBox::NoButton;
    QString chosenFile;
    QString chooserCaption;
    QString chooserStart;
    bool chooserSaving = false;
};

TEST_F(ManagePresetsDialogTest, OpensOnTheSelectedUserPresetAndOnNothingForTheDefault)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Manage Presets"));
    EXPECT_EQ(page(), QStringLiteral("presetPage"));
    EXPECT_EQ(widget->nameEdit()->text(), QStringLiteral("Beta"));
    EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("buttonHolder"))->isVisible());
    EXPECT_TRUE(button("exportButton")->isEnabled());
    EXPECT_FALSE(button("applyButton")->isEnabled());
    UiGrab::of(*dialog, QStringLiteral("manage-presets-dialog"));

    // The opening state is checked on a second dialog because the first has already opened on
    // Beta. With the default preset selected, the new one stays on stack page 0 and has nothing to
    // export.
    manager.selectPreset(manager.defaultPreset()->uuid());
    ManagePresetsDialog second;
    second.setPresetManager(&manager);
    EXPECT_EQ(second.findChild<QStackedWidget*>(QStringLiteral("controlStack"))->currentIndex(), 0);
    EXPECT_FALSE(second.findChild<QPushButton*>(QStringLiteral("exportButton"))->isEnabled());
}

// Goes through the three answers in turn: Cancel keeps both the selection and the typed text,
// Apply stores and moves on, Revert discards and moves on.
TEST_F(ManagePresetsDialogTest, LeavingAnEditedPresetAsksAndCancelKeepsTheEdit)
{
    // Puts the cursor at the end without selecting, so the typed keys are appended: "Beta" becomes
    // "Beta Two".
    widget->nameEdit()->end(false);
    QTest::keyClicks(widget->nameEdit(), QStringLiteral(" Two"));
    ASSERT_TRUE(dialog->isModified());
    EXPECT_TRUE(button("applyButton")->isEnabled());

    answer = QStringLiteral("Cancel");
    click(gamma);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).title, QStringLiteral("Outstanding Changes"));
    EXPECT_EQ(boxes.at(0).text,
              QStringLiteral("You must Apply or Revert the outstanding changes before selecting another preset."));
    QApplication::processEvents(); // the queued step restores the selection
    EXPECT_EQ(tree->currentIndex(), dialog->model()->indexForPreset(beta));
    EXPECT_EQ(widget->nameEdit()->text(), QStringLiteral("Beta Two"));
    EXPECT_TRUE(dialog->isModified());
    // The edit lives only in the page's widgets until Apply; the preset itself still has its old
    // name.
    EXPECT_EQ(beta->presetName(), QStringLiteral("Beta"));

    // A keyboard step asks too, and Apply stores the edit once.
    answer = QStringLiteral("Apply");
    boxes.clear();
    // The answer to a mouse click must hold for keyboard movement too. The row above Beta is not
    // named here; it is enough that the page no longer shows Beta.
    QTest::keyClick(tree, Qt::Key_Up);
    QApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).title, QStringLiteral("Outstanding Changes"));
    EXPECT_EQ(beta->presetName(), QStringLiteral("Beta Two"));
    EXPECT_TRUE(storedNames().contains(QStringLiteral("Beta Two")));
    EXPECT_FALSE(dialog->isModified());
    EXPECT_NE(widget->nameEdit()->text(), QStringLiteral("Beta Two")); // the page moved on

    // Revert drops the edit and moves on.
    click(gamma);
    widget->nameEdit()->end(false);
    QTest::keyClicks(widget->nameEdit(), QStringLiteral("!"));
    answer = QStringLiteral("Revert");
    click(alpha);
    EXPECT_EQ(gamma->presetName(), QStringLiteral("Gamma"));
    EXPECT_EQ(widget->nameEdit()->text(), QStringLiteral("Alpha"));
}

TEST_F(ManagePresetsDialogTest, ApplyWritesTheThreeTextsInOneStoreWriteAndMovesThePreset)
{
    // Connected after SetUp() has done its own saves, so the count starts at zero and a single
    // Apply must bring it to exactly one, although name, category and description all change.
    QSignalSpy saved(&manager, &PresetManager::saved);
    widget->nameEdit()->setText(QStringLiteral("Beta "));
    PicklistWidget* picklist = widget->categoryPicklist();
    // The row is found by its text, so the test does not depend on the order of categories in the
    // list.
    picklist->editCurrentIndex(picklist->findText(QStringLiteral("Soft")));
    widget->descriptionEdit()->setPlainText(QStringLiteral("firm"));
    ASSERT_TRUE(dialog->isModified());
    button("applyButton")->click();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(beta->presetName(), QStringLiteral("Beta ")); // as typed
    EXPECT_EQ(beta->presetCategory(), QStringLiteral("Soft"));
    EXPECT_EQ(beta->presetDescription(), QStringLiteral("firm"));
    // Checks the tree as well as the preset: Beta's node must now hang under the "Soft" node.
    EXPECT_EQ(dialog->model()->nodeForIndex(dialog->model()->indexForPreset(beta))->parentNode()->category(),
              QStringLiteral("Soft"));
    // Beta was the only preset in "Hard", so moving it leaves no category node to find.
    EXPECT_FALSE(categoryIndex(QStringLiteral("Hard")).isValid()); // emptied and gone
    EXPECT_EQ(page(), QStringLiteral("presetPage"));
}

TEST_F(ManagePresetsDialogTest, EscapeRevertsPendingEditsBeforeItCloses)
{
    widget->nameEdit()->end(false);
    QTest::keyClicks(widget->nameEdit(), QStringLiteral("x"));
    // With an edit pending, the first Escape takes the edit back and leaves the dialog open.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModified());
    EXPECT_EQ(widget->nameEdit()->text(), QStringLiteral("Beta"));

    // Closing with pending edits asks; Cancel keeps the dialog.
    widget->nameEdit()->end(false);
    QTest::keyClicks(widget->nameEdit(), QStringLiteral("y"));
    answer = QStringLiteral("Cancel");
    dialog->close();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).title, QStringLiteral("Unsaved Changes"));
    EXPECT_TRUE(dialog->isVisible());
    answer = QStringLiteral("Apply");
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(beta->presetName(), QStringLiteral("Betay"));

    // An item being renamed in place refuses the close.
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    QApplication::processEvents();
    const QModelIndex soft = categoryIndex(QStringLiteral("Soft"));
    tree->setCurrentIndex(soft);
    tree->edit(soft);
    QApplication::processEvents();
    // Makes sure a line edit has the focus before the close is tried, since the refusal below is
    // only meaningful while an item is being renamed.
    ASSERT_NE(qobject_cast<QLineEdit*>(dialog->focusWidget()), nullptr);
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ManagePresetsDialogTest, DeletingAsksAndForgetsThePreset)
{
    click(gamma);
    standardAnswer = QMessageBox::No;
    button("deleteButton")->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).title, QStringLiteral("Confirm Deletion"));
    EXPECT_EQ(boxes.at(0).text, QStringLiteral("Delete 'Gamma': are you sure?"));
    EXPECT_TRUE(manager.presets().contains(gamma));

    standardAnswer = QMessageBox::Yes;
    // The id is copied first because gamma must not be touched once the preset is deleted. From
    // here on, the manager is asked by id.
    const QUuid uuid = gamma->uuid();
    button("deleteButton")->click();
    // Objects released with deleteLater() are normally destroyed when control returns to the event
    // loop. Sending those events now means the checks below run with such objects really gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(manager.findPreset(uuid), nullptr);
    EXPECT_FALSE(storedNames().contains(QStringLiteral("Gamma")));
    EXPECT_NE(widget->nameEdit()->text(), QStringLiteral("Gamma"));
}

// A factory preset still uses the preset page, but with the button row hidden and the name
// read-only. Hiding is the one change allowed, and it bypasses Apply.
TEST_F(ManagePresetsDialogTest, AFactoryPresetIsHiddenAtOnceAndCannotBeEditedOrDeleted)
{
    Preset* feather = factoryPreset("Feather");
    ASSERT_NE(feather, nullptr);
    click(feather);
    EXPECT_EQ(page(), QStringLiteral("presetPage"));
    EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("buttonHolder"))->isVisible());
    EXPECT_TRUE(widget->nameEdit()->isReadOnly());
    QCheckBox* hidden = widget->hiddenCheckBox();
    ASSERT_TRUE(hidden->isVisible());
    // The click reaches the manager directly, so the dialog has no pending edit afterwards.
    hidden->click();
    EXPECT_TRUE(manager.isPresetHidden(feather));
    EXPECT_FALSE(dialog->isModified());
    // Calls the slot itself and not the button, to show that the slot refuses a factory preset on
    // its own and does not rely on the button being out of reach.
    dialog->onDeleteClicked();
    EXPECT_TRUE(manager.presets().contains(feather));
}

TEST_F(ManagePresetsDialogTest, RenamingACategoryMovesItsUserPresetsAndWarnsAboutFactoryOnes)
{
    const QModelIndex soft = categoryIndex(QStringLiteral("Soft"));
    click(soft);
    ASSERT_EQ(page(), QStringLiteral("categoryPage"));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("categoryNameEdit"));
    EXPECT_EQ(name->text(), QStringLiteral("Soft"));
    EXPECT_FALSE(button("deleteButton")->isVisible());
    // With the old text selected, the typed name replaces "Soft" instead of being added to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Gentle"));
    ASSERT_TRUE(dialog->isModified());
    standardAnswer = QMessageBox::Ok;
    button("applyButton")->click();

    // The category splits: Alpha follows the new name while the factory presets stay in "Soft", so
    // both categories exist afterwards.
    EXPECT_EQ(alpha->presetCategory(), QStringLiteral("Gentle"));
    EXPECT_EQ(factoryPreset("Mist")->presetCategory(), QStringLiteral("Soft"));
    const QModelIndex gentle = categoryIndex(QStringLiteral("Gentle"));
    ASSERT_TRUE(gentle.isValid());
    // The renamed category has to remain current and expanded, so the user does not lose their
    // place in the tree.
    EXPECT_EQ(tree->currentIndex(), gentle);
    EXPECT_TRUE(tree->isExpanded(gentle));
    // Two factory presets, Feather and Mist, stay behind, yet the warning comes once for the whole
    // rename.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).title, QStringLiteral("Factory Presets"));
    EXPECT_EQ(boxes.at(0).text, QStringLiteral("Factory presets cannot be moved to other categories"));
    EXPECT_EQ(name->text(), QStringLiteral("Gentle"));
}

TEST_F(ManagePresetsDialogTest, APresetDraggedOntoACategoryMovesThere)
{
    PresetItemModel* model = dialog->model();
    EXPECT_EQ(tree->dragDropMode(), QAbstractItemView::InternalMove);
    // The caller owns the object returned by mimeData(), hence the unique_ptr.
    std::unique_ptr<QMimeData> data(model->mimeData({model->indexForPreset(gamma)}));
    // Row and column -1 with a valid parent is Qt's way of saying that the drop landed on the item
    // itself, not between its children.
    ASSERT_TRUE(model->dropMimeData(data.get(), Qt::MoveAction, -1, -1, categoryIndex(QStringLiteral("Hard"))));
    EXPECT_EQ(gamma->presetCategory(), QStringLiteral("Hard"));
    EXPECT_TRUE(storedNames().contains(QStringLiteral("Gamma")));
}

TEST_F(ManagePresetsDialogTest, ExportWritesEachChosenPresetOnceAndAsksBeforeOverwriting)
{
    chosenFile = files.filePath(QStringLiteral("mine.presets"));
    // Select adds to the selection and does not replace it. Beta, the preset the dialog opened on,
    // is also the only one in "Hard"; the file must still hold it once.
    tree->selectionModel()->select(categoryIndex(QStringLiteral("Hard")), QItemSelectionModel::Select);
    standardAnswer = QMessageBox::NoButton;
    answer = QStringLiteral("Close");
    button("exportButton")->click();
    EXPECT_EQ(chooserCaption, QStringLiteral("Select Export File"));
    EXPECT_TRUE(chooserSaving);
    EXPECT_TRUE(chooserStart.endsWith(QStringLiteral("/BrushPreset.presets")));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).title, QStringLiteral("Export Succsessful"));
    EXPECT_EQ(boxes.at(0).text, QStringLiteral("1 preset successfully exported"));
    QFile file(chosenFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
    // Closed so that the same QFile can be opened again below and read from the start.
    file.close();
    EXPECT_EQ(document.value(QStringLiteral("identifier")).toString(), QStringLiteral("BrushPreset"));
    const QJsonArray presets = document.value(QStringLiteral("presets")).toArray();
    ASSERT_EQ(presets.size(), 1);
    EXPECT_EQ(presets.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Beta"));

    // A second export over it is declined: the file stays as it was.
    boxes.clear();
    standardAnswer = QMessageBox::No;
    // Alpha joins the selection so that an overwrite would show: the file would then hold more
    // than the one preset still expected at the end.
    tree->selectionModel()->select(dialog->model()->indexForPreset(alpha), QItemSelectionModel::Select);
    button("exportButton")->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).title, QStringLiteral("Confirm Overwrite"));
    EXPECT_EQ(boxes.at(0).text, QStringLiteral("'mine.presets' already exists: overwrite?"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("presets")).toArray().size(), 1);
}

TEST_F(ManagePresetsDialogTest, ImportAddsTheFamilysPresetsAndRefusesOtherFiles)
{
    const QString other = files.filePath(QStringLiteral("other.presets"));
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Well-formed, but its identifier names another preset family, so it must be refused with no
    // preset added.
    file.write(R"({"identifier": "WatermarkPreset", "schemaVersion": 1, "presets": [{"name": "W"}]})");
    file.close();
    chosenFile = other;
    standardAnswer = QMessageBox::Ok;
    // Taken before the first import and compared after each kind of file: unchanged by the refused
    // one, and two higher after the good one.
    const int count = manager.presets().size();
    button("importButton")->click();
    EXPECT_FALSE(chooserSaving);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).title, QStringLiteral("Error Reading File"));
    EXPECT_EQ(boxes.at(0).text, QStringLiteral("No 'BrushPreset' presets found in file '%1'").arg(other));
    EXPECT_EQ(manager.presets().size(), count);

    chosenFile = files.filePath(QStringLiteral("missing.presets"));
    boxes.clear();
    button("importButton")->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).text, QStringLiteral("Could not read file '%1'").arg(chosenFile));

    const QString ours = files.filePath(QStringLiteral("ours.presets"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFile mine(ours);
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    // Alpha and Gamma are exported from the same manager that then imports them. They count as two
    // additional presets, so an import does not merge with presets already there.
    mine.write(manager.exportPresets({alpha, gamma}));
    mine.close();
    chosenFile = ours;
    boxes.clear();
    button("importButton")->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).title, QStringLiteral("Successful Import"));
    EXPECT_EQ(boxes.at(0).text, QStringLiteral("2 presets imported"));
    EXPECT_EQ(manager.presets().size(), count + 2);
}

} // namespace

namespace {

// A refusal must leave everything as it was: no store write, the old values in the preset, and the
// typed text still pending in the page.
TEST_F(ManagePresetsDialogTest, ABlankNameOrCategoryIsRefusedAndACategoryIsTrimmed)
{
    standardAnswer = QMessageBox::Ok;
    QSignalSpy saved(&manager, &PresetManager::saved);
    widget->nameEdit()->selectAll();
    // Three spaces replace the selected name. The field is not empty, but a name of spaces alone
    // counts as blank.
    QTest::keyClicks(widget->nameEdit(), QStringLiteral("   "));
    ASSERT_TRUE(dialog->isModified());
    button("applyButton")->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).text, QStringLiteral("Preset name cannot be blank"));
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(beta->presetName(), QStringLiteral("Beta"));
    EXPECT_TRUE(dialog->isModified());
    // Nor does closing with Apply drop the refused edit.
    boxes.clear();
    // Both ways of answering are now in use: "Apply" presses the button in the closing question,
    // and Ok dismisses the refusal that follows. Hence two boxes, with the refusal at position 1,
    // and a dialog that stays open.
    answer = QStringLiteral("Apply");
    dialog->close();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes.at(1).text, QStringLiteral("Preset name cannot be blank"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModified());
    EXPECT_EQ(widget->nameEdit()->text(), QStringLiteral("   "));

    // Clears the pending edit first; otherwise the click on "Soft" would raise the outstanding
    // changes question.
    button("revertButton")->click();
    click(categoryIndex(QStringLiteral("Soft")));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("categoryNameEdit"));
    const struct
    {
        const char* typed;
        // A null refused text marks the input that must be accepted. The blank case comes first
        // because it leaves "Soft" in place for the second, which renames it for good.
        const char* refused;
    } cases[] = {{" ", "Preset category cannot be blank"}, {"  Gentle  ", nullptr}};
    for (const auto& c : cases) {
        boxes.clear();
        name->selectAll();
        QTest::keyClicks(name, QString::fromUtf8(c.typed));
        button("applyButton")->click();
        if (c.refused) {
            // Only the first box is examined. The accepted rename is not checked for boxes, as
            // "Soft" also holds factory presets and so brings their warning, answered with Ok.
            ASSERT_FALSE(boxes.isEmpty());
            EXPECT_EQ(boxes.at(0).text, QString::fromUtf8(c.refused));
            EXPECT_EQ(alpha->presetCategory(), QStringLiteral("Soft"));
            EXPECT_TRUE(dialog->isModified());
        }
    }
    // The spaces around "  Gentle  " are gone from the stored category, unlike a preset name
    // applied in this dialog, which keeps a trailing space.
    EXPECT_EQ(alpha->presetCategory(), QStringLiteral("Gentle"));
    EXPECT_TRUE(categoryIndex(QStringLiteral("Gentle")).isValid());
}

} // namespace

namespace {

TEST_F(ManagePresetsDialogTest, ExportAddsTheSuffixAndReportsAFileThatCannotBeWritten)
{
    tree->selectionModel()->select(categoryIndex(QStringLiteral("Hard")), QItemSelectionModel::Select);
    standardAnswer = QMessageBox::NoButton;
    answer = QStringLiteral("Close");
    // Each row gives the path the chooser returns, the file that must result, and the title of the
    // last box. "plain" gains ".presets", while "Upper.PRESETS" is kept because the suffix is
    // recognised in any case. A null file marks the export that must fail.
    const struct
    {
        const char* chosen;
        const char* written;
        const char* title;
    } cases[] = {
        {"plain", "plain.presets", "Export Succsessful"},
        {"Upper.PRESETS", "Upper.PRESETS", "Export Succsessful"},
        // A folder stands where the file would go.
        {"blocked.presets", nullptr, "Error Writing File"},
    };
    // The directory makes the target path exist, which triggers the overwrite question, yet it
    // cannot be opened as a file for writing.
    ASSERT_TRUE(QDir(files.path()).mkpath(QStringLiteral("blocked.presets")));
    for (const auto& c : cases) {
        boxes.clear();
        chosenFile = files.filePath(QString::fromUtf8(c.chosen));
        // The folder in the way is something to overwrite: yes.
        standardAnswer = c.written ? QMessageBox::NoButton : QMessageBox::Yes;
        button("exportButton")->click();
        ASSERT_FALSE(boxes.isEmpty()) << c.chosen;
        // The blocked case shows the overwrite question before its error, so the outcome is the
        // last box, not the first.
        EXPECT_EQ(boxes.last().title, QString::fromUtf8(c.title));
        if (c.written) {
            EXPECT_TRUE(QFileInfo(files.filePath(QString::fromUtf8(c.written))).isFile()) << c.chosen;
        }
    }
    // Even after the overwrite was confirmed, the failed export has not removed the folder.
    EXPECT_TRUE(QFileInfo(files.filePath(QStringLiteral("blocked.presets"))).isDir());
}

} // namespace

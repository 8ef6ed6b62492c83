// The "External Editors" page over the real editor model: adding names the
// editor after its application and gives it the new-editor settings, the
// file widgets write back into the row, removing and duplicate names ask,
// the favourite follows its editor, an unusable template keeps the row, and
// every hide saves the model.
#include "ChooseApplication.h"
#include "CustomLineEdit.h"
#include "DuplicateExternalEditorDialog.h"
#include "ExternalAppsPreferences.h"
#include "ExternalEditorDefinition.h"
#include "ExternalEditorModel.h"
#include "FileNamingSettings.h"
#include "FileNamingWidget.h"
#include "FileTypeWidget.h"
#include "ImageSaveOptions.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "PicklistWidget.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives the page the way a user does, with mouse clicks, row changes and field edits, and then
// checks three places against each other: the page's widgets, the shared model and the stored
// settings. The model belongs to the fixture and so outlives the page, which is a local of each
// test body. Questions that would block a test are answered through replaceable hooks for the
// application chooser, the message box and the naming warning. A hook has to be installed before
// the click that triggers it, and the destructor takes all three out again.
class ExternalAppsPreferencesTest : public ::testing::Test
{
protected:
    ExternalAppsPreferencesTest() { QSettings().remove("external editors"); }
    ~ExternalAppsPreferencesTest() override
    {
        // The hooks outlive a test, while the installed lambdas may point at that test's locals,
        // such as the counter given to answerRemoval. Left in place, they could write through a
        // dead pointer in a later test.
        setApplicationChooser(nullptr);
        LvMessageBox::setAnswerer({});
        FileNamingSettings::setWarner(nullptr);
        QSettings().remove("external editors");
    }
    static ExternalEditorDefinition editor(const QString& name)
    {
        ExternalEditorDefinition definition;
        definition.name = name;
        definition.path = QStringLiteral("/usr/bin/") + name.toLower();
        return definition;
    }
    static void answerRemoval(QMessageBox::StandardButton button, int* asked)
    {
        // The answerer stays installed until it is replaced, so one call can serve several
        // removals. The counter is captured as a pointer and must live as long as the answerer
        // does. A box with any other title fails the test.
        LvMessageBox::setAnswerer([button, asked](LvMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Remove Item?"));
            ++*asked;
            box.button(button)->click();
        });
    }
    static QStringList favorites(ExternalAppsPreferences& page)
    {
        QStringList texts;
        // Entries without text are left out, so the tests compare just the labelled choices.
        for (int i = 0; i < page.favoritePicklist()->count(); ++i)
            if (!page.favoritePicklist()->itemText(i).isEmpty())
                texts << page.favoritePicklist()->itemText(i);
        return texts;
    }

    ExternalEditorModel model;
};

TEST_F(ExternalAppsPreferencesTest, AnEmptyModelOffersOnlyAddingAndSavesNothing)
{
    // A leftover favourite with no editor behind it. The hide below has to clear even this key,
    // because childGroups() lists a group as long as it holds any key.
    QSettings().setValue("external editors/favorite", 3);
    ExternalAppsPreferences page(&model, nullptr, nullptr);
    page.show();
    EXPECT_FALSE(page.editorNameField()->isEnabled());
    EXPECT_FALSE(page.fileTypeWidget()->isEnabled());
    EXPECT_TRUE(page.addEditorButton()->isEnabled());
    EXPECT_EQ(favorites(page), QStringList{ "None" });
    EXPECT_TRUE(page.validate());
    page.hide();
    EXPECT_FALSE(QSettings().childGroups().contains("external editors"));
}

TEST_F(ExternalAppsPreferencesTest, AddingNamesTheEditorAfterItsApplicationWithTheNewEditorSettings)
{
    ExternalAppsPreferences page(&model, nullptr, nullptr);
    page.show();
    // An empty path stands for a cancelled choice and must not leave a half-made row behind.
    setApplicationChooser([] { return QString(); });
    QTest::mouseClick(page.addEditorButton(), Qt::LeftButton);
    EXPECT_EQ(model.rowCount(), 0);
    setApplicationChooser([] { return QStringLiteral("/opt/My.Editor.app"); });
    QTest::mouseClick(page.addEditorButton(), Qt::LeftButton);
    ASSERT_EQ(model.rowCount(), 1);
    // The name ends at the first dot of the file name, not the last: "/opt/My.Editor.app" gives
    // "My", not "My.Editor".
    EXPECT_EQ(model.name(0), QStringLiteral("My"));
    EXPECT_EQ(page.editorNameField()->text(), QStringLiteral("My"));
    EXPECT_EQ(model.formatId(0), 4);
    EXPECT_EQ(model.bitDepthId(0), 2);
    EXPECT_EQ(model.colorSpaceId(0), 1003);
    EXPECT_EQ(model.jpegQuality(0), 100);
    EXPECT_EQ(model.tiffCompressionType(0), QStringLiteral("ORIGINAL"));
    EXPECT_EQ(model.resolution(0), 300);
    EXPECT_EQ(page.workingNaming()->numComponents(), 2);
    EXPECT_EQ(page.fileTypeWidget()->fileType(), 4);
    EXPECT_TRUE(page.editorNameField()->isEnabled());
    UiGrab::of(page, "added");

    // Another application keeps the name.
    setApplicationChooser([] { return QStringLiteral("/opt/Other.app"); });
    QTest::mouseClick(page.browseFilesButton(), Qt::LeftButton);
    EXPECT_EQ(model.path(0), QStringLiteral("/opt/Other.app"));
    EXPECT_EQ(model.name(0), QStringLiteral("My"));

    // A changed template reaches the row at once; a hide saves the model.
    page.workingNaming()->removeComponent(1);
    // The page edits the row's own copy of the template. A freshly made definition must still have
    // two components, or the removal would have leaked into the defaults of later editors.
    EXPECT_EQ(ExternalEditorDefinition().naming.numComponents(), 2);
    ImageSaveOptions options;
    // The row's template is read back through the save options, before any hide, which shows that
    // the edit did not wait for the save.
    model.applyToSaveOptions(0, options);
    EXPECT_EQ(options.naming.numComponents(), 1);
    page.openPicklist()->editCurrentIndex(1);
    EXPECT_EQ(model.openMode(0), 1);
    page.hide();
    // A second model sees nothing but what the hide stored, so these checks cannot pass on values
    // still held in memory.
    ExternalEditorModel reloaded;
    ASSERT_TRUE(reloaded.load());
    ASSERT_GE(reloaded.rowCount(), 1);
    EXPECT_EQ(reloaded.path(0), QStringLiteral("/opt/Other.app"));
    EXPECT_EQ(reloaded.openMode(0), 1);
}

TEST_F(ExternalAppsPreferencesTest, RemovingAsksAndTheFavouriteFollowsItsEditor)
{
    for (const char* name : { "Alpha", "Beta", "Gamma" })
        model.addEditor(editor(name));
    // Rows are 0 Alpha, 1 Beta, 2 Gamma. The favourite is held as a row index, so each removal
    // above it has to shift it.
    model.setFavorite(2);
    ExternalAppsPreferences page(&model, nullptr, nullptr);
    page.show();
    EXPECT_EQ(page.favoritePicklist()->currentText(), QStringLiteral("Gamma"));
    int asked = 0;
    answerRemoval(QMessageBox::No, &asked);
    QTest::mouseClick(page.removeEditorButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(model.rowCount(), 3);

    // Above the favourite: it stays the same editor, one row up.
    answerRemoval(QMessageBox::Yes, &asked);
    QTest::mouseClick(page.removeEditorButton(), Qt::LeftButton);
    ASSERT_EQ(model.rowCount(), 2);
    // Alpha was row 0, so Gamma's index drops from 2 to 1. An index left at 2 would point past the
    // end of the two remaining rows.
    EXPECT_EQ(model.favorite(), 1);
    EXPECT_EQ(page.favoritePicklist()->currentText(), QStringLiteral("Gamma"));
    // The neighbour is shown as it is in the model.
    EXPECT_EQ(page.editorNameField()->text(), model.name(page.editorsListbox()->currentRow()));
    EXPECT_EQ(model.name(0), QStringLiteral("Beta"));

    // Row 1 is now Gamma, the favourite itself. Removing it resets the index to -1, shown as
    // "None", and does not pass the favourite on to Beta.
    page.editorsListbox()->setCurrentRow(1);
    QTest::mouseClick(page.removeEditorButton(), Qt::LeftButton);
    EXPECT_EQ(model.favorite(), -1);
    EXPECT_EQ(page.favoritePicklist()->currentText(), QStringLiteral("None"));
    // No row is selected here first: the click relies on the page having moved its selection to
    // the one editor left.
    QTest::mouseClick(page.removeEditorButton(), Qt::LeftButton);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(page.editorNameField()->isEnabled());
}

TEST_F(ExternalAppsPreferencesTest, ADuplicateNameIsRenamedOrRemovedAndCaseMakesNamesDiffer)
{
    model.addEditor(editor("Editor"));
    model.addEditor(editor("Other"));
    ExternalAppsPreferences page(&model, nullptr, nullptr);
    page.show();
    page.editorsListbox()->setCurrentRow(1);
    // Setting the text alone does not run the duplicate check; the lost-focus slot does, and it is
    // called directly so that the test does not depend on real window focus. "editor" differs from
    // row 0's "Editor" by case only and is accepted.
    page.editorNameField()->setText("editor");
    // Not a duplicate: no dialog.
    page.on_editorNameField_lostFocus();
    EXPECT_EQ(model.name(1), QStringLiteral("editor"));

    page.editorNameField()->setText("Editor");
    bool renameWasOff = false;
    // The answer has to be armed before the slot is called, since the modal dialog opens and
    // closes inside that call. Rename is off while the dialog still holds the taken name and comes
    // on with a free one.
    UiTestApplication::answerNextModal<DuplicateExternalEditorDialog>([&renameWasOff](DuplicateExternalEditorDialog* d) {
        renameWasOff = !d->renameButton()->isEnabled();
        d->nameField()->setText("Editor 2");
        EXPECT_TRUE(d->renameButton()->isEnabled());
        d->renameButton()->click();
    });
    page.on_editorNameField_lostFocus();
    EXPECT_TRUE(renameWasOff);
    EXPECT_EQ(model.name(1), QStringLiteral("Editor 2"));
    EXPECT_EQ(page.editorsListbox()->item(1)->text(), QStringLiteral("Editor 2"));
    EXPECT_EQ(page.editorNameField()->text(), QStringLiteral("Editor 2"));

    page.editorNameField()->setText("Editor");
    int asked = 0;
    // Choosing Remove in the duplicate dialog still leads to the usual removal question, so both
    // answers are needed.
    answerRemoval(QMessageBox::Yes, &asked);
    UiTestApplication::answerNextModal<DuplicateExternalEditorDialog>(
        [](DuplicateExternalEditorDialog* d) { d->removeButton()->click(); });
    page.on_editorNameField_lostFocus();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(page.editorsListbox()->count(), 1);
    EXPECT_EQ(favorites(page), (QStringList{ "None", "Editor" }));
}

TEST_F(ExternalAppsPreferencesTest, AnUnusableTemplateKeepsTheRowAndThePage)
{
    model.addEditor(editor("First"));
    model.addEditor(editor("Second"));
    ExternalAppsPreferences page(&model, nullptr, nullptr);
    page.show();
    ASSERT_EQ(page.editorsListbox()->currentRow(), 0);
    // A static can be used by a lambda that captures nothing. It is zeroed separately because its
    // initialisation runs once per process, and a repeated test would otherwise carry on from the
    // old count.
    static int warnings;
    warnings = 0;
    FileNamingSettings::setWarner([](QWidget*, const QString&, const QString&) { ++warnings; });
    while (page.workingNaming()->numComponents() > 0)
        page.workingNaming()->removeComponent(0);
    EXPECT_FALSE(page.validate());
    EXPECT_EQ(warnings, 1);
    page.editorsListbox()->setCurrentRow(1);
    // The list may return to the refused row only after setCurrentRow() has come back, so the test
    // waits for it instead of checking at once. The refused switch warns once more, which takes
    // the count from 1 to 2.
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return page.editorsListbox()->currentRow() == 0; }, 2000));
    EXPECT_EQ(page.editorNameField()->text(), QStringLiteral("First"));
    EXPECT_EQ(warnings, 2);
    page.workingNaming()->appendComponent(FileNamingSettings::originalNameComponent());
    EXPECT_TRUE(page.validate());
    page.editorsListbox()->setCurrentRow(1);
    // Pending events run before the check, so a late jump back to row 0 would be noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(page.editorNameField()->text(), QStringLiteral("Second"));
}

} // namespace

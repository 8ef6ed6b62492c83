// The edit preset dialog offscreen: its checks on OK, the texts it hands its
// caller, its remembered state, and the replace and delete helpers.
#include "BrushPresetManager.h"
#include "EditPresetDialog.h"
#include "LvMessageBox.h"
#include "MediaParams.h"
#include "PicklistWidget.h"
#include "Preset.h"
#include "PresetWidget.h"
#include "UiGrab.h"

#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <QRegularExpression>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// A copy of what a message box said, kept because the tests look at it after the box has been
// answered.
struct Warning {
    QString title;
    QString text;
};

class EditPresetDialogTest : public ::testing::Test
{
protected:
    EditPresetDialogTest()
    {
        // Stands in for the user in every test of this fixture. A box with a single button is a
        // notice and is closed with that button; one with more is a question and gets the test's
        // answer.
        LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            warnings.append({box.windowTitle(), box.text()});
            box.button(box.buttons().size() == 1 ? box.standardButton(box.buttons().at(0)) : answer)->click();
        });
    }
    // The function holds a pointer to this fixture, so it must be removed before the fixture goes.
    ~EditPresetDialogTest() override { LvMessageBox::setAnswerer({}); }

    QList<Warning> warnings;
    // Read when a box comes up, not when the function is installed, so a test can change it
    // between two questions.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

TEST_F(EditPresetDialogTest, OkChecksTheEntriesInTurnAndStopsAtTheFirstFault)
{
    const QString newCategory = QStringLiteral("New Category...");
    // One row for each outcome of OK. The rows also fix how names are matched: "recently used" is
    // refused because of "Recently Used", so case is ignored, and the message quotes the protected
    // list's spelling, not the user's.
    const struct {
        const char* name;
        bool required;
        QStringList categories;
        const char* choose; // a listed entry, or "" to keep the first one
        const char* typed;  // into the new-category field
        QStringList protectedCategories;
        const char* title; // "" when OK is accepted
        const char* text;
    } cases[] = {
        {"   ", false, {}, "", "", {}, "Blank Name", "Preset name cannot be blank"},
        {"A", true, {}, "", "", {}, "Blank Category", "Preset category cannot be blank"},
        {"A", true, {"Soft"}, "Soft", "", {}, "", ""},
        {"A", false, {"Soft"}, "New Category...", "  ", {}, "Blank Category", "Preset category cannot be blank"},
        {"A", false, {"Soft"}, "None", "", {}, "", ""},
        {"A", false, {}, "New Category...", "recently used", {"Favourites", "Recently Used"}, "Protected Category",
         "\"Recently Used\" is a protected category and cannot be used"},
        {"A", false, {"Soft"}, "Soft", "", {"soft"}, "Protected Category",
         "\"soft\" is a protected category and cannot be used"},
    };
    for (const auto& c : cases) {
        // Each row starts with no warnings and a dialog of its own, so a count of one belongs to
        // this row alone.
        warnings.clear();
        EditPresetDialog dialog(QStringLiteral("Checks"));
        dialog.setCategories(c.categories, c.required, c.protectedCategories);
        PresetWidget* widget = dialog.presetWidget();
        widget->nameEdit()->setText(QString::fromUtf8(c.name));
        // Tests the first character: an empty string leaves the picklist on the entry it opened
        // with.
        if (*c.choose)
            widget->categoryPicklist()->editCurrentIndex(widget->categoryPicklist()->findText(c.choose));
        // The typed text matters only when the new-category entry is chosen, so the other rows
        // leave the field alone.
        if (widget->isNewCategory())
            widget->categoryEdit()->setText(QString::fromUtf8(c.typed));
        // Called directly, without exec(), so no event loop runs and the outcome is read from
        // result().
        dialog.onOk();
        // Names the row in any failure below. The std::string in the middle is needed, since two C
        // strings can't be joined with +.
        SCOPED_TRACE(c.name + std::string(" / ") + c.choose);
        if (*c.title) {
            // Exactly one warning shows that OK stopped at the first fault. It is fatal so that
            // at(0) is not reached on an empty list.
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_EQ(warnings.at(0).title, QString::fromUtf8(c.title));
            EXPECT_EQ(warnings.at(0).text, QString::fromUtf8(c.text));
            EXPECT_NE(dialog.result(), int(QDialog::Accepted));
        } else {
            EXPECT_TRUE(warnings.isEmpty());
            EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        }
        Q_UNUSED(newCategory);
    }
}

TEST_F(EditPresetDialogTest, TheCallerGetsTrimmedNamesAndTheDescriptionAsTyped)
{
    // Declared before the manager that loads from it, so the directory is removed only after the
    // manager is gone.
    QTemporaryDir folder;
    BrushPresetManager manager;
    manager.load(true, folder.path(), QString());
    Preset* soft = manager.createPreset(true);
    soft->setPresetName(QStringLiteral("Soft"));
    // The category has to exist before the dialog is given the manager, because the picklist entry
    // chosen below is found by this text.
    soft->setPresetCategory(QStringLiteral("Brushes"));

    EditPresetDialog dialog(QStringLiteral("Tests"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Preset"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    dialog.setPresetManager(&manager, false);
    PresetWidget* widget = dialog.presetWidget();
    widget->nameEdit()->setText(QStringLiteral("  Hard edge "));
    PicklistWidget* picklist = widget->categoryPicklist();
    picklist->editCurrentIndex(picklist->findText(QStringLiteral("Brushes")));
    widget->descriptionEdit()->setPlainText(QStringLiteral("  two\nlines "));
    UiGrab::of(dialog, QStringLiteral("edit-preset-dialog"));
    dialog.onOk();
    ASSERT_EQ(dialog.result(), int(QDialog::Accepted));
    // "  Hard edge " loses its outer spaces but keeps the one inside. The description, two lines
    // with spaces at both ends, comes back unchanged.
    EXPECT_EQ(dialog.presetName(), QStringLiteral("Hard edge"));
    EXPECT_EQ(dialog.presetCategory(), QStringLiteral("Brushes"));
    EXPECT_EQ(dialog.presetDescription(), QStringLiteral("  two\nlines "));
    EXPECT_EQ(manager.previousCategory(), QStringLiteral("Brushes")); // remembered for the next one
    // isHidden tells whether the widget itself was hidden, whatever its parents do. Without an
    // edit there are no adjustments to choose from.
    EXPECT_TRUE(dialog.findChild<QWidget*>(QStringLiteral("settingsHolder"))->isHidden());
}

TEST_F(EditPresetDialogTest, WithAnEditTheChoiceOfAdjustmentsIsOfferedAndChecked)
{
    EditPresetDialog dialog(QStringLiteral("Settings"));
    // A category is required and none is picked in this test. The accepted OK at the end shows
    // that the first listed one, "Looks", counts as the choice.
    dialog.setCategories({QStringLiteral("Looks")}, true);
    dialog.presetWidget()->nameEdit()->setText(QStringLiteral("Look"));
    MediaParams edit;
    // The layer is added before the edit is handed over, so that the per-layer choice has
    // something to list.
    edit.appendLayer();
    dialog.setMediaParams(edit, 0);
    EXPECT_FALSE(dialog.findChild<QWidget*>(QStringLiteral("settingsHolder"))->isHidden());
    EXPECT_EQ(dialog.presetWidget()->descriptionEdit()->height(), 75);
    auto* settingsButton = dialog.findChild<QPushButton*>(QStringLiteral("settingsButton"));
    auto* selectAll = dialog.findChild<QPushButton*>(QStringLiteral("selectAllButton"));
    EXPECT_FALSE(settingsButton->isChecked()); // collapsed until the user opens it
    settingsButton->click();
    EXPECT_FALSE(selectAll->isHidden());
    UiGrab::of(dialog, QStringLiteral("edit-preset-dialog-settings"));

    // Per layer with no layer included, OK tells the user and stays open.
    dialog.findChild<QRadioButton*>(QStringLiteral("perLayerRadioButton"))->click();
    // The pattern is anchored at both ends and wants digits in the middle, so only the numbered
    // boxes are clicked, one for each layer. Each click turns an included layer off.
    for (QCheckBox* include : dialog.findChildren<QCheckBox*>(QRegularExpression(QStringLiteral("^Include\\d+CheckBox$"))))
        include->click();
    dialog.onOk();
    // Fatal, because last() needs an entry.
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_EQ(warnings.last().title, QStringLiteral("Error"));
    EXPECT_NE(dialog.result(), int(QDialog::Accepted));
    // The same dialog goes on after the refused OK: selecting everything mends the choice, and the
    // second OK is accepted.
    selectAll->click();
    dialog.onOk();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_GE(dialog.selectedMediaParams().layerCount(), 1);
}

TEST_F(EditPresetDialogTest, ClosingRejectsAndTheGeometryIsRememberedPerOwner)
{
    QByteArray stored;
    {
        // The first dialog lives in its own block, so it is closed and destroyed before the
        // settings are read and the second one is made.
        EditPresetDialog dialog(QStringLiteral("Owner"));
        EXPECT_EQ(dialog.objectName(), QStringLiteral("EditPresetDialog-Owner"));
        EXPECT_EQ(dialog.size(), QSize(500, 300)); // nothing remembered yet
        dialog.show();
        dialog.resize(620, 360);
        dialog.close();
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    }
    QSettings settings;
    // The key is the dialog's object name followed by "/geometry". The owner's name is part of it,
    // so an owner that never opened a dialog has no entry.
    EXPECT_FALSE(settings.value(QStringLiteral("EditPresetDialog-Owner/geometry")).toByteArray().isEmpty());
    EXPECT_FALSE(settings.contains(QStringLiteral("EditPresetDialog-Other/geometry")));
    EditPresetDialog again(QStringLiteral("Owner"));
    // Checked without show(), so the remembered size must already be applied during construction.
    EXPECT_EQ(again.size(), QSize(620, 360));
}

TEST_F(EditPresetDialogTest, ReplacingAsksOnlyForAFileThatIsThereAndOnlyYesReplaces)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Soft.r1o"));
    // No file is there yet, so the answer is yes and no box appears.
    EXPECT_TRUE(EditPresetDialog::confirmReplace(nullptr, path, QStringLiteral("Soft")));
    EXPECT_TRUE(warnings.isEmpty());
    QFile file(path);
    // Opening for writing creates the file. It stays empty, since only its existence counts.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    answer = QMessageBox::No;
    EXPECT_FALSE(EditPresetDialog::confirmReplace(nullptr, path, QStringLiteral("Soft")));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.at(0).title, QStringLiteral("Lumivane"));
    EXPECT_EQ(warnings.at(0).text,
              QStringLiteral(" 'Soft' already exists. Would you like to replace it? This operation cannot be undone"));
    answer = QMessageBox::Yes;
    EXPECT_TRUE(EditPresetDialog::confirmReplace(nullptr, path, QStringLiteral("Soft")));
    // A question closed without an answer replaces nothing.
    LvMessageBox::setAnswerer([](LvMessageBox& box) { box.done(-1); });
    EXPECT_FALSE(EditPresetDialog::confirmReplace(nullptr, path, QStringLiteral("Soft")));
}

TEST_F(EditPresetDialogTest, DeletingMovesTheFileToTheTrashAndAMissingFileIsNoFault)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Soft.r1o"));
    // Nothing exists at the path yet, and that counts as success: the caller wants the file gone,
    // and it is.
    EXPECT_TRUE(EditPresetDialog::deleteFile(nullptr, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("preset");
    file.close();
    EXPECT_TRUE(EditPresetDialog::deleteFile(nullptr, path));
    EXPECT_FALSE(QFile::exists(path));
    // A failed deletion would be expected to leave a message; none may appear for the missing file
    // or for the real one.
    EXPECT_TRUE(warnings.isEmpty());
}

} // namespace

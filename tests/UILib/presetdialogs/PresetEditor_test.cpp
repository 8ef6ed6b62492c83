/*
 * Drives the link between preset managers and the editor that serves their requests: a manager's
 * action is triggered, the editor opens a question or dialog, and the result is checked in the
 * manager and its store file. Triggering blocks while a dialog is open, so each test queues its
 * answer first and looks at the outcome afterwards. One editor can serve several managers; new
 * presets are announced by a signal carrying the family name, which lets the right manager pick
 * them up.
 */
#include "BrushPresetManager.h"
#include "EditPresetDialog.h"
#include "FileTypePreset.h"
#include "FileTypePresetManager.h"
#include "ImageSizingPresetManager.h"
#include "LvMessageBox.h"
#include "ManagePresetsDialog.h"
#include "PicklistWidget.h"
#include "Preset.h"
#include "PresetEditor.h"
#include "PresetValuesEditor.h"
#include "PresetWidget.h"
#include "UiGrab.h"
#include "WhenModal.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

namespace {

class PresetEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        manager.load(true, folder.path(), QString());
        editor.addPresetManager(&manager);
        mine = manager.createPreset(true);
        // The ampersand is deliberate test data: Qt can read it as a shortcut mark, and the
        // deletion question must show the name unchanged.
        mine->setPresetName(QStringLiteral("Soft & Wide"));
        manager.selectPreset(mine->uuid());
    }

    // Answers the next deletion question with the button, noting its texts.
    void answerNextQuestion(QMessageBox::StandardButton answer)
    {
        // Must be called before the action is triggered. The timer cannot fire until an event loop
        // runs, and the next one is the message box's own, so the lambda finds the box as the
        // active modal widget. If none is open it returns and the noted texts keep their old
        // values.
        QTimer::singleShot(0, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            question = box->text();
            title = box->windowTitle();
            defaultIsYes = box->defaultButton() == box->button(QMessageBox::Yes);
            // The name is cleared after use, so only the first question in a test is grabbed.
            if (shotName.size()) {
                UiGrab::of(*box, shotName);
                shotName.clear();
            }
            // Comes last because the click ends the box; everything to be checked has been copied
            // by now.
            box->button(answer)->click();
        });
    }

    QTemporaryDir folder;
    QWidget window;
    // The editor is a member and also a child of window. Members are destroyed in reverse order,
    // so the editor goes first and leaves its parent; declared before window, it would be deleted
    // by the parent and then again as a member.
    PresetEditor editor{&window};
    BrushPresetManager manager;
    Preset* mine = nullptr;
    QString question;
    QString title;
    bool defaultIsYes = false;
    QString shotName = QStringLiteral("confirm-delete");
};

TEST_F(PresetEditorTest, DeletingAsksFirstAndKeepsThePresetOnNo)
{
    answerNextQuestion(QMessageBox::No);
    manager.deleteAction()->trigger();
    EXPECT_EQ(title, QStringLiteral("Confirm Deletion"));
    EXPECT_EQ(question, QStringLiteral("Delete 'Soft & Wide': are you sure?"));
    EXPECT_TRUE(defaultIsYes);
    EXPECT_TRUE(manager.presets().contains(mine));

    answerNextQuestion(QMessageBox::Yes);
    // Copied before the deletion, after which mine may no longer be used.
    const QUuid uuid = mine->uuid();
    manager.deleteAction()->trigger();
    EXPECT_EQ(manager.findPreset(uuid), nullptr);
}

TEST_F(PresetEditorTest, AClosedQuestionKeepsThePreset)
{
    // Ends the box without pressing any button, as when the user closes it. Only an explicit Yes
    // may delete. The answerer is static, so it is taken out again at once for the tests that
    // follow.
    LvMessageBox::setAnswerer([](LvMessageBox& box) { box.done(-1); });
    manager.deleteAction()->trigger();
    LvMessageBox::setAnswerer({});
    EXPECT_TRUE(manager.presets().contains(mine));
}

TEST_F(PresetEditorTest, CancelledOrRefusedRequestsChangeNothing)
{
    QSignalSpy named(&editor, &PresetEditor::saveNewRequested);
    const int count = manager.presets().size();
    // Save-new answered with Cancel names nothing.
    bool cancelled = false;
    // Armed before the trigger, which does not return until the dialog is closed.
    whenModal<EditPresetDialog>([&cancelled](EditPresetDialog* dialog) {
        dialog->presetWidget()->nameEdit()->setText(QStringLiteral("Never"));
        dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        // Shows that the dialog really came up. Without this flag the zero counts below would also
        // hold if nothing had opened.
        cancelled = true;
    });
    manager.saveNewAction()->trigger();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(named.count(), 0);
    EXPECT_EQ(manager.presets().size(), count);

    // The default preset is not the user's to edit or delete: no dialog and
    // no question comes.
    manager.defaultPreset()->action()->trigger();
    ASSERT_EQ(manager.selectedPreset(), manager.defaultPreset());
    ASSERT_TRUE(manager.defaultPreset()->isFactory());
    int asked = 0;
    // A probe for a dialog that should not appear. If one did, its event loop would run this,
    // count it and close it, so the test would fail and not hang.
    QTimer::singleShot(0, [&asked] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++asked;
            modal->close();
        }
    });
    manager.deleteAction()->trigger();
    manager.editAction()->trigger();
    // With no dialog open, the queued probe gets its turn here; only after that does a count of
    // zero mean anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(manager.presets().size(), count);

    // Slots invoked without a manager behind them do nothing.
    editor.onDeleteRequested();
    editor.onSaveNewRequested();
    editor.onEditRequested();
    editor.onManageRequested();
    EXPECT_EQ(manager.presets().size(), count);
}

// Stores a fixed quality into the presets the owner saves.
class FixedQualityEditor : public PresetValuesEditor
{
public:
    void loadFromPreset(Preset*) override {}
    // The cast lets one editor serve both managers in the test below: presets of another type are
    // passed over untouched.
    void saveToPreset(Preset* preset) override
    {
        if (auto* fileType = qobject_cast<FileTypePreset*>(preset))
            fileType->setJpegCompressionLevel(77);
    }
};

// Reads the saved entries back from disk, so checks do not rest on the manager's memory. Gives an
// empty array if the file cannot be opened.
QJsonArray storedPresets(const PresetManager& manager)
{
    QFile file(manager.storeFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("presets")).toArray();
}

// Both managers listen to the same saveNewRequested signal, and its first argument names the
// family. Only the file type manager may create a preset, so the sizing manager's count must not
// change.
TEST_F(PresetEditorTest, ANewPresetIsNamedForItsFamilyAndItsOwnerStoresIt)
{
    QTemporaryDir fileTypeFolder;
    QTemporaryDir sizingFolder;
    FileTypePresetManager fileTypes;
    ImageSizingPresetManager sizings;
    fileTypes.load(true, fileTypeFolder.path(), QString());
    sizings.load(true, sizingFolder.path(), QString());
    FixedQualityEditor values;
    fileTypes.setFileTypeWidget(&values);
    sizings.setImageSizingWidget(&values);
    editor.addPresetManager(&fileTypes);
    editor.addPresetManager(&sizings);
    QObject::connect(&editor, &PresetEditor::saveNewRequested, &fileTypes, &FileTypePresetManager::saveNew);
    QObject::connect(&editor, &PresetEditor::saveNewRequested, &sizings, &ImageSizingPresetManager::saveNew);
    QSignalSpy named(&editor, &PresetEditor::saveNewRequested);
    const int sizingCount = sizings.presets().size();

    QString objectName;
    whenModal<EditPresetDialog>([&objectName](EditPresetDialog* dialog) {
        objectName = dialog->objectName();
        PresetWidget* widget = dialog->presetWidget();
        QTest::keyClicks(widget->nameEdit(), QStringLiteral("  Web JPEG "));
        PicklistWidget* picklist = widget->categoryPicklist();
        // The "New Category..." entry is picked before text is typed into the category field.
        picklist->editCurrentIndex(picklist->findText(QStringLiteral("New Category...")));
        QTest::keyClicks(widget->categoryEdit(), QStringLiteral("Export "));
        widget->descriptionEdit()->setPlainText(QStringLiteral(" small files "));
        UiGrab::of(*dialog, QStringLiteral("edit-preset-dialog-new"));
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    fileTypes.saveNewAction()->trigger();

    EXPECT_EQ(objectName, QStringLiteral("EditPresetDialog-PresetEditor"));
    ASSERT_EQ(named.count(), 1);
    // Name and category arrive trimmed, "  Web JPEG " as "Web JPEG" and "Export " as "Export",
    // while the description keeps its outer spaces.
    EXPECT_EQ(named.at(0),
              (QVariantList{QStringLiteral("FileTypePreset"), QStringLiteral("Web JPEG"), QStringLiteral("Export"),
                            QStringLiteral(" small files ")}));
    Preset* created = fileTypes.selectedPreset();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->presetName(), QStringLiteral("Web JPEG"));
    EXPECT_EQ(created->presetCategory(), QStringLiteral("Export"));
    EXPECT_EQ(fileTypes.previousCategory(), QStringLiteral("Export"));
    EXPECT_EQ(sizings.presets().size(), sizingCount); // the other family ignores it
    bool stored = false;
    for (const QJsonValue& value : storedPresets(fileTypes))
        stored = stored || value.toObject().value(QStringLiteral("name")).toString() == QStringLiteral("Web JPEG");
    EXPECT_TRUE(stored);
}

TEST_F(PresetEditorTest, EditingRenamesThePresetWithOneStoreWrite)
{
    mine->setPresetDescription(QStringLiteral("old words"));
    // The old description is saved before the spy is connected, so the one write counted later
    // belongs to the edit alone.
    ASSERT_TRUE(manager.save());
    QSignalSpy saved(&manager, &PresetManager::saved);
    QString shownName;
    QString shownDescription;
    // Capturing by reference is sound because the callback runs inside trigger(), while these
    // locals still exist. The shown texts are copied before they are overwritten, to prove the
    // dialog was filled from the preset.
    whenModal<EditPresetDialog>([&](EditPresetDialog* dialog) {
        PresetWidget* widget = dialog->presetWidget();
        shownName = widget->nameEdit()->text();
        shownDescription = widget->description();
        widget->nameEdit()->setText(QStringLiteral(" Soft "));
        PicklistWidget* picklist = widget->categoryPicklist();
        picklist->editCurrentIndex(picklist->findText(QStringLiteral("New Category...")));
        widget->categoryEdit()->setText(QStringLiteral("Portraits"));
        widget->descriptionEdit()->setPlainText(QStringLiteral("new words"));
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    manager.editAction()->trigger();
    EXPECT_EQ(shownName, QStringLiteral("Soft & Wide"));
    EXPECT_EQ(shownDescription, QStringLiteral("old words"));
    EXPECT_EQ(mine->presetName(), QStringLiteral("Soft"));
    EXPECT_EQ(mine->presetCategory(), QStringLiteral("Portraits"));
    EXPECT_EQ(mine->presetDescription(), QStringLiteral("new words"));
    EXPECT_EQ(saved.count(), 1);
    QStringList names;
    for (const QJsonValue& value : storedPresets(manager))
        names << value.toObject().value(QStringLiteral("name")).toString();
    EXPECT_TRUE(names.contains(QStringLiteral("Soft")));
    // The old name must be gone from the file: the preset was renamed, not stored a second time
    // beside it.
    EXPECT_FALSE(names.contains(QStringLiteral("Soft & Wide")));
}

TEST_F(PresetEditorTest, ManagingOpensTheManageDialogOverTheManager)
{
    PresetManager* shown = nullptr;
    QString page;
    whenModal<ManagePresetsDialog>([&](ManagePresetsDialog* dialog) {
        // Read while the dialog is open and kept in locals, since the dialog is not to be used
        // once trigger() has returned.
        shown = dialog->presetManager();
        page = dialog->findChild<QStackedWidget*>(QStringLiteral("controlStack"))->currentWidget()->objectName();
        dialog->reject();
    });
    manager.manageAction()->trigger();
    EXPECT_EQ(shown, &manager);
    EXPECT_EQ(page, QStringLiteral("presetPage")); // the selected user preset is shown
}

} // namespace

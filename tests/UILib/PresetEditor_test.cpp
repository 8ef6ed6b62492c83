/*
 * Checks the preset editor's handling of the requests that a preset manager's actions send. The
 * manager loads from a temporary folder and is registered with the editor, so triggering its
 * delete action makes the editor ask in a modal message box. That box blocks the test inside
 * trigger(), so an answer has to be queued before the action is triggered. Factory presets, and
 * requests that have no dialog or manager behind them, must leave the presets as they are.
 */
#include "BrushPresetManager.h"
#include "Preset.h"
#include "PresetEditor.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

namespace {

// The folder is declared before the manager, so it is removed only after the manager that loaded
// from it is gone.
class PresetEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        manager.load(true, folder.path(), QString());
        editor.addPresetManager(&manager);
        mine = manager.createPreset(true);
        mine->setPresetName(QStringLiteral("Soft & Wide"));
        // The delete action works on the selected preset, so the new one is selected here.
        manager.selectPreset(mine->uuid());
    }

    // Answers the next deletion question with the button, noting its texts.
    void answerNextQuestion(QMessageBox::StandardButton answer)
    {
        // Call this before triggering the action: the zero timer fires inside the message box's
        // own event loop, while trigger() is still waiting for the answer.
        QTimer::singleShot(0, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            question = box->text();
            title = box->windowTitle();
            defaultIsYes = box->defaultButton() == box->button(QMessageBox::Yes);
            // Only the first question is saved as a picture, since the name is cleared afterwards.
            if (shotName.size()) {
                box->grab().save(QDir::current().filePath(shotName));
                shotName.clear();
            }
            box->button(answer)->click();
        });
    }

    QTemporaryDir folder;
    QWidget window;
    PresetEditor editor{&window};
    BrushPresetManager manager;
    Preset* mine = nullptr;
    QString question;
    QString title;
    bool defaultIsYes = false;
    QString shotName = QStringLiteral("preset-editor-confirm-delete.png");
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
    // Copied before the deletion, because the preset must not be read once it may have been
    // deleted.
    const QUuid uuid = mine->uuid();
    manager.deleteAction()->trigger();
    EXPECT_EQ(manager.findPreset(uuid), nullptr);
}

TEST_F(PresetEditorTest, RequestsWithoutAUserPresetOrADialogChangeNothing)
{
    QSignalSpy named(&editor, &PresetEditor::saveNewRequested);
    const int count = manager.presets().size();
    // The edit and manage dialogs are not there: nothing is named or changed.
    manager.saveNewAction()->trigger();
    manager.editAction()->trigger();
    manager.manageAction()->trigger();
    EXPECT_EQ(named.count(), 0);
    EXPECT_EQ(mine->presetName(), QStringLiteral("Soft & Wide"));

    // The default preset is not the user's to delete: no question comes.
    manager.defaultPreset()->action()->trigger();
    ASSERT_EQ(manager.selectedPreset(), manager.defaultPreset());
    ASSERT_TRUE(manager.defaultPreset()->isFactory());
    bool asked = false;
    // Should a box appear after all, this answers No, so the test fails with the box's text and
    // does not hang.
    QTimer::singleShot(0, [&asked] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = true;
            ADD_FAILURE() << box->text().toStdString();
            box->button(QMessageBox::No)->click();
        }
    });
    manager.deleteAction()->trigger();
    // With no box open, nothing else runs the timer. It has to fire now, while the local flag it
    // refers to still exists.
    QCoreApplication::processEvents();
    EXPECT_FALSE(asked);
    EXPECT_EQ(manager.presets().size(), count);

    // Slots invoked without a manager behind them do nothing.
    editor.onDeleteRequested();
    editor.onSaveNewRequested();
    EXPECT_EQ(manager.presets().size(), count);
}

} // namespace

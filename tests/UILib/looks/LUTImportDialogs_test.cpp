// Importing LUT files through the LUT panel's menu with the real dialogs:
// one file is described in the LUT edit dialog and selected, several are
// reviewed in the batch import dialog, with the boxes that report on them.
#include "../controls/support/RecordingWindowServices.h"
#include "BFRollUpMonitor.h"
#include "EditLUTDialog.h"
#include "EditParameterTable.h"
#include "ExtendedMessageBox.h"
#include "ImportLUTs.h"
#include "LookImportForm.h"
#include "LUTImportDialogs.h"
#include "LUTPanel.h"
#include "LUTPreset.h"
#include "LUTPresetManager.h"
#include "LvMessageBox.h"
#include "ParameterControlSignaller.h"
#include "PresetWidget.h"
#include "SimpleMediaItemsModel.h"
#include "UiGrab.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

// A 2x2x2 table in which output equals input: size 2 needs 2 * 2 * 2 = 8 rows, and red changes
// fastest. The TITLE text matters too, because the single import is expected to propose "tiny" as
// the description.
const QByteArray cube = "TITLE \"tiny\"\nLUT_3D_SIZE 2\n"
                        "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

// The ASSERT needs a void function and leaves only this helper when it fails; the calling test
// goes on. The file is flushed and closed when it goes out of scope, so the bytes are on disk when
// the call returns.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Plays the user in front of each modal dialog of one kind that opens while
// it lives; the script returns false while the dialog is not ready yet.
template <class Dialog>
class ModalScript
{
public:
    // Create the script before triggering the action that opens the dialog: a modal dialog keeps
    // the caller waiting, and the timer runs inside the dialog's own event loop.
    explicit ModalScript(std::function<bool(Dialog&)> script) : script_(std::move(script))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The cast gives null when no modal widget is active or when it is of another class,
            // so other dialogs are left alone and the next tick looks again.
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            // Clicks reach a dialog only once it is on the screen.
            if (dialog && dialog != handled_ && dialog->windowHandle() && dialog->windowHandle()->isExposed()
                && script_(*dialog)) {
                // Set only after the script returned true. A script that returns false is called
                // again for the same dialog 20 ms later, while a finished one never plays twice on
                // it.
                handled_ = dialog;
                ++runs;
            }
        });
        timer_.start(20);
    }
    // Counts the dialogs whose script finished, not the timer ticks, so 0 means that no dialog of
    // this kind was handled.
    int runs = 0;

private:
    std::function<bool(Dialog&)> script_;
    // A QPointer turns null when the dialog is deleted, so a later dialog that happens to get the
    // same address still counts as new.
    QPointer<Dialog> handled_;
    QTimer timer_;
};

class LUTImportDialogsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }
    void SetUp() override
    {
        // The monitor is created before the panel, and TearDown destroys it only after the panel
        // is gone; keep the two in this order.
        BFRollUpMonitor::create(nullptr);
        manager_.load(false, user_.path(), factory_.path());
        panel_ = std::make_unique<LUTPanel>(&window_, &model_, &manager_);
        LUTImportDialogs::installOn(*panel_);
        panel_->setExpanded(true, false);
        panel_->resize(320, 240);
        panel_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
        signaller_ = panel_->findChild<ParameterControlSignaller*>();
        // The chooser reads the member when it is called, so a test can change the chosen files
        // between two imports. The folder it is offered is kept for the test to check.
        panel_->setFileChooser([this](QWidget*, const QString& folder) {
            shownFolder = folder;
            return chosen;
        });
        // Every message box is recorded as "title: text" and closed at once, since nobody is there
        // to answer it and a waiting box would stop the test.
        LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            boxes << box.windowTitle() + QStringLiteral(": ") + box.text();
            box.done(QMessageBox::Ok);
        });
        // For this kind of box the record holds the text of its detail field instead of the
        // message, which is where the names of failed files are looked for.
        ExtendedMessageBox::setAnswerer([this](ExtendedMessageBox& box) {
            auto* detail = box.findChild<QTextEdit*>();
            boxes << box.windowTitle() + QStringLiteral(": ") + (detail ? detail->toPlainText() : QString());
            box.reject();
        });
    }
    void TearDown() override
    {
        // Both answerers capture this fixture, so they are cleared before it goes away.
        LvMessageBox::setAnswerer({});
        ExtendedMessageBox::setAnswerer({});
        panel_.reset();
        BFRollUpMonitor::destroy();
    }
    // The names come in the manager's own order, unsorted, so a comparison with a list also checks
    // the order of storage.
    QStringList presetNames() const
    {
        QStringList names;
        for (Preset* preset : manager_.presets())
            names << preset->presetName();
        return names;
    }
    QStringList folderFiles() const { return QDir(manager_.userLutFolder()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir user_;
    QTemporaryDir factory_;
    QTemporaryDir outside_;
    LUTPresetManager manager_;
    SimpleMediaItemsModel model_;
    RecordingWindowServices window_;
    std::unique_ptr<LUTPanel> panel_;
    ParameterControlSignaller* signaller_ = nullptr;
    QStringList chosen;
    QString shownFolder;
    QStringList boxes;
};

TEST_F(LUTImportDialogsTest, OneFileIsDescribedInTheEditDialogThenSelected)
{
    const QString file = outside_.filePath(QStringLiteral("Film Look.cube"));
    writeFile(file, cube);
    chosen = QStringList { file };
    // The spy exists before the first import, so it can show both that cancelling adds no undo
    // step and that accepting adds exactly one.
    QSignalSpy undo(signaller_, SIGNAL(AddUndoStep(QVariant)));

    // Cancelled: nothing is made.
    QString title;
    QString proposedName;
    QString proposedDescription;
    {
        // Each script lives in its own block. If this one were still alive during the second
        // import, its timer would also act on that dialog and might cancel it.
        ModalScript<EditLUTDialog> cancel([&](EditLUTDialog& dialog) {
            title = dialog.windowTitle();
            proposedName = dialog.presetWidget()->nameEdit()->text();
            proposedDescription = dialog.presetWidget()->descriptionEdit()->toPlainText();
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
            return true;
        });
        panel_->importAction()->trigger();
        EXPECT_EQ(cancel.runs, 1);
    }
    EXPECT_EQ(title, QStringLiteral("Import LUT"));
    EXPECT_EQ(proposedName, QStringLiteral("Film Look"));
    EXPECT_EQ(proposedDescription, QStringLiteral("tiny"));
    EXPECT_TRUE(presetNames().isEmpty());
    EXPECT_TRUE(folderFiles().isEmpty());
    EXPECT_EQ(undo.size(), 0);

    // Renamed and accepted: a preset of that name, selected and applied.
    {
        ModalScript<EditLUTDialog> rename([&](EditLUTDialog& dialog) {
            QLineEdit* name = dialog.presetWidget()->nameEdit();
            // Typing goes in at the cursor, so the proposed "Film Look" is selected first for the
            // new name to replace it.
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("Warm Film"));
            UiGrab::of(dialog, QStringLiteral("lut-import-one"));
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
            // If OK did not close the dialog, rejecting it lets the import return and the checks
            // below fail, instead of the test hanging.
            if (dialog.isVisible())
                dialog.reject();
            return true;
        });
        panel_->importAction()->trigger();
        EXPECT_EQ(rename.runs, 1);
    }
    ASSERT_EQ(presetNames(), QStringList { QStringLiteral("Warm Film") });
    auto* preset = qobject_cast<LUTPreset*>(manager_.presets().first());
    EXPECT_EQ(preset->presetCategory(), QStringLiteral("My LUTs"));
    EXPECT_EQ(preset->presetDescription(), QStringLiteral("tiny"));
    EXPECT_EQ(manager_.selectedPreset(), preset);
    ASSERT_EQ(undo.size(), 1);
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("LUT Selected;;Warm Film"));
    // The stored file is not named after the preset or the source: its base name has 36 characters
    // with no lower case letters.
    const QString id = QFileInfo(preset->filename()).completeBaseName();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());
    // One import leaves two files with the same base name. The listing is sorted by name, which
    // puts ".cube" ahead of ".cubebin".
    EXPECT_EQ(folderFiles(), (QStringList { id + ".cube", id + ".cubebin" }));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    // The folder is remembered for the next import.
    chosen.clear();
    // An empty choice acts as a cancelled chooser; this import is made only to see which folder is
    // offered.
    panel_->importAction()->trigger();
    // The canonical path is compared because the temporary folder may itself be reached through a
    // link.
    EXPECT_EQ(shownFolder, QDir(outside_.path()).canonicalPath());
}

TEST_F(LUTImportDialogsTest, AnUnreadableSingleFileIsReportedWithoutADialog)
{
    const QString file = outside_.filePath(QStringLiteral("broken.cube"));
    // Size 2 calls for eight rows of three numbers, but the second row here is text.
    writeFile(file, "LUT_3D_SIZE 2\n0 0 0\nnot numbers\n");
    chosen = QStringList { file };
    ModalScript<EditLUTDialog> never([](EditLUTDialog&) { return true; });
    panel_->importAction()->trigger();
    // Three ticks of the 20 ms timer, time enough for the script to notice a dialog opened after
    // the import returned.
    QTest::qWait(60);
    EXPECT_EQ(never.runs, 0);
    ASSERT_EQ(boxes.size(), 1);
    // The comparison stops at the opening bracket, so the wording of the reason is left free.
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Error Reading File: Could not read file '%1' (").arg(file)))
        << boxes.first().toStdString();
    EXPECT_TRUE(presetNames().isEmpty());
}

TEST_F(LUTImportDialogsTest, SeveralFilesAreReviewedTogetherAndReported)
{
    const QString b = outside_.filePath(QStringLiteral("b.cube"));
    const QString a = outside_.filePath(QStringLiteral("A.cube"));
    const QString c = outside_.filePath(QStringLiteral("c.cube"));
    const QString broken = outside_.filePath(QStringLiteral("broken.cube"));
    for (const QString& path : { a, b, c })
        writeFile(path, cube);
    writeFile(broken, "LUT_3D_SIZE 2\nnonsense\n");
    QStringList listed;
    int imports = 0;
    // One script serves both imports: each opens its own dialog, so runs goes from 1 to 2.
    ModalScript<ImportLUTs> review([&](ImportLUTs& dialog) {
        // The files are still being read; returning false makes the timer ask again instead of
        // clicking too early.
        if (dialog.isLoading())
            return false;
        listed = dialog.names();
        ++imports;
        if (imports == 1)
            UiGrab::of(dialog, QStringLiteral("lut-import-several"));
        QTest::mouseClick(dialog.form()->importButton, Qt::LeftButton);
        if (dialog.isVisible())
            dialog.reject();
        return true;
    });

    // Three readable files: listed and stored in name order, not selected.
    chosen = QStringList { c, b, a };
    panel_->importAction()->trigger();
    EXPECT_EQ(review.runs, 1);
    EXPECT_EQ(listed, (QStringList { "A", "b", "c" }));
    EXPECT_EQ(presetNames(), (QStringList { "A", "b", "c" }));
    EXPECT_EQ(manager_.selectedPreset(), nullptr);
    // Three presets with two files each, the .cube and its .cubebin, make 6.
    EXPECT_EQ(folderFiles().size(), 6);
    EXPECT_EQ(boxes, QStringList { QStringLiteral("LUTs Imported: Imported 3 LUTs") });

    // One of three unreadable: two stored, the third named, no summary.
    boxes.clear();
    chosen = QStringList { broken, a, b };
    panel_->importAction()->trigger();
    EXPECT_EQ(review.runs, 2);
    // The 3 presets already there plus 2 new ones: importing A and b again adds presets and
    // replaces none.
    EXPECT_EQ(manager_.presets().size(), 5);
    EXPECT_EQ(boxes, QStringList { QStringLiteral("Error Reading Files: broken.cube") });
}

} // namespace

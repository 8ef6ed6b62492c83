// The Debug menu's tools and developer windows: the two-folder dialogs start
// from the folders used last and store what "OK" accepted, a cancelled
// folder choice changes nothing, the simulated long action honours its
// Cancel, the switch slots ask for a restart only where the option is read
// at start, and a file OpenCV cannot open is said to be so.
#include "FolderPairDialog.h"
#include "PanelMaster.h"
#include "CenterGrid.h"
#include "DockTypes.h"
#include "LumivaneWindow.h"
#include "LvMessageBox.h"
#include "Preset.h"
#include "PresetEditor.h"
#include "PresetManager.h"
#include "PresetTest.h"
#include "ProgressNotification.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DebugTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().remove("Debug");
        window.setRestartQuestion([this] {
            ++restarts;
            return false;
        });
        LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            boxes << box.windowTitle() + ": " + box.text();
            box.done(QMessageBox::Ok);
        });
    }
    void TearDown() override
    {
        QSettings().remove("Debug");
        LvMessageBox::setAnswerer({});
        FolderPairDialog::setAnswerer({});
        FolderPairDialog::setFolderChooser({});
    }

    FilterWindow window{ nullptr, nullptr };
    int restarts = 0;
    QStringList boxes;
};

// Select cancelled keeps the row's text; a chosen folder arrives cleaned;
// "OK" stores both rows under the tool's keys, closing otherwise stores
// nothing.
TEST_F(DebugTools, TheTwoFolderDialogsStartFromTheLastFoldersAndStoreWhatOkAccepted)
{
    struct Case
    {
        const char* title;
        const char* firstKey;
        const char* secondKey;
        void (FilterWindow::*run)();
        QStringList said;
    };
    const Case cases[] = {
        { "Create Base DCPs", "SourceDir", "OutputDir", &FilterWindow::createBaseDCPs,
          { "Create Base DCPs: Not done: this version cannot write base DCPs" } },
        // No camera profile manager in the tests' application: nothing to say.
        { "Import Camera Profiles", "CameraProfileDir", "DCPDir", &FilterWindow::ImportCameraProfiles, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        boxes.clear();
        QSettings settings;
        settings.setValue(QStringLiteral("Debug/") + c.firstKey, "/photos/first");
        settings.setValue(QStringLiteral("Debug/") + c.secondKey, "/photos/second");
        QStringList captions;
        FolderPairDialog::setFolderChooser([&](const QString& caption, const QString&) {
            captions << caption;
            return captions.size() == 1 ? QString() : QStringLiteral("/chosen/sub/../out/");
        });
        QStringList shown;
        FolderPairDialog::setAnswerer([&](FolderPairDialog& dialog) {
            shown << dialog.windowTitle() << dialog.folder(0) << dialog.folder(1);
            dialog.selectButton(0)->click();
            dialog.selectButton(1)->click();
            EXPECT_GE(dialog.minimumWidth(), 800);
            EXPECT_TRUE(dialog.okButton()->isDefault());
            dialog.okButton()->click();
        });
        (window.*c.run)();
        EXPECT_EQ(shown, (QStringList{ c.title, "/photos/first", "/photos/second" }));
        EXPECT_EQ(captions.size(), 2);
        EXPECT_EQ(settings.value(QStringLiteral("Debug/") + c.firstKey).toString(), "/photos/first");
        EXPECT_EQ(settings.value(QStringLiteral("Debug/") + c.secondKey).toString(), "/chosen/out");
        EXPECT_EQ(boxes, c.said);

        // Closed without "OK": nothing stored, nothing run.
        boxes.clear();
        FolderPairDialog::setAnswerer([](FolderPairDialog& dialog) {
            dialog.folderEdit(0)->setText("/elsewhere");
            dialog.reject();
        });
        (window.*c.run)();
        EXPECT_EQ(settings.value(QStringLiteral("Debug/") + c.firstKey).toString(), "/photos/first");
        EXPECT_TRUE(boxes.isEmpty());
    }
}

TEST_F(DebugTools, ACancelledLensFolderChoiceStoresAndShowsNothing)
{
    QString start;
    FolderPairDialog::setFolderChooser([&](const QString& caption, const QString& from) {
        EXPECT_EQ(caption, "Choose Lens Profile Directory");
        start = from;
        return QString();
    });
    window.ImportLensProfiles();
    EXPECT_FALSE(start.isEmpty());
    EXPECT_FALSE(QSettings().contains("Debug/LensProfileDir"));
    EXPECT_TRUE(boxes.isEmpty());
}

// Half done after 2 s unless cancelled first; a cancelled one stays where
// it was.
TEST_F(DebugTools, TheSimulatedLongActionStopsWhereItWasWhenCancelled)
{
    LumivaneWindow assembled(nullptr, nullptr);
    assembled.Init();
    ProgressNotification* running = assembled.NotificationDebug();
    ProgressNotification* cancelled = assembled.NotificationDebug();
    ASSERT_NE(running, nullptr);
    ASSERT_NE(cancelled, nullptr);
    emit cancelled->cancelRequested();
    const double atCancel = cancelled->progress();
    EXPECT_FALSE(cancelled->isRunning());
    QTest::qWait(2300);
    EXPECT_DOUBLE_EQ(running->progress(), 0.5);
    EXPECT_DOUBLE_EQ(cancelled->progress(), atCancel);
}

TEST_F(DebugTools, OnlyTheStripSwitchAsksForARestart)
{
    window.ToggleRenderStageProfiler();
    EXPECT_TRUE(QSettings().value("Debug/ProfileRenderStage").toBool());
    window.ToggleRenderStageProfiler();
    EXPECT_FALSE(QSettings().value("Debug/ProfileRenderStage").toBool());
    EXPECT_EQ(restarts, 0);
    window.ToggleShowStripTab();
    EXPECT_TRUE(QSettings().value("Debug/ShowStripTab").toBool());
    EXPECT_EQ(restarts, 1);
}

// A preset saved as new from the test window takes the controls' values and
// becomes the selected one.
TEST_F(DebugTools, ThePresetTestWindowSavesTheControlsIntoANewSelectedPreset)
{
    std::unique_ptr<QDialog> dialog(window.buildPresetDebug());
    auto* manager = dialog->findChild<PresetManager*>();
    auto* editor = dialog->findChild<PresetEditor*>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(editor, nullptr);
    dialog->findChild<QCheckBox*>("someBool")->setChecked(true);
    dialog->findChild<QSpinBox*>("someInt")->setValue(7);
    EXPECT_EQ(dialog->findChild<QSpinBox*>("someInt")->minimum(), -10);
    emit editor->saveNewRequested(QString(), "Mine", "Tests", "made here");
    auto* saved = qobject_cast<PresetTest*>(manager->selectedPreset());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->presetName(), "Mine");
    EXPECT_TRUE(saved->someBool());
    EXPECT_EQ(saved->someInt(), 7);
}

TEST(VideoDiagnosis, AFileOpenCvCannotOpenIsSaidSoWithoutAPicture)
{
    QTemporaryDir folder;
    const FilterWindow::VideoDiagnosis diagnosis = FilterWindow::diagnoseVideoFile(folder.filePath("none.mov"));
    EXPECT_TRUE(diagnosis.report.startsWith("Backends: ")) << diagnosis.report.toStdString();
    EXPECT_TRUE(diagnosis.report.contains("\nOpened: false\n")) << diagnosis.report.toStdString();
    EXPECT_FALSE(diagnosis.opened);
    EXPECT_TRUE(diagnosis.frame.isNull());
}

// The dock test window over the window's own browser: twelve test panels
// in their four corners, the grid in the middle; it goes when closed.
TEST_F(DebugTools, TheDockTestWindowPlacesItsPanelsInTheirCornersAndGoesWhenClosed)
{
    LumivaneWindow assembled(nullptr, nullptr);
    assembled.Init();
    QPointer<QMainWindow> shown = assembled.ShowDockDebug();
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->size(), QSize(1000, 600));
    EXPECT_NE(shown->findChild<CenterGrid*>(), nullptr);
    auto* panels = shown->findChild<PanelMaster*>();
    ASSERT_NE(panels, nullptr);
    EXPECT_EQ(panels->panelIdentifiers(DockTopLeft, true),
              (QStringList{ "Some Settings", "Other Settings", "Third", "Adjustments", "Forth" }));
    EXPECT_EQ(panels->panelIdentifiers(DockBottomLeft, true), (QStringList{ "Fifth", "Sixth" }));
    EXPECT_EQ(panels->panelIdentifiers(DockTopRight, true), (QStringList{ "Right Settings", "Lone Setting" }));
    EXPECT_EQ(panels->panelIdentifiers(DockBottomRight, true), (QStringList{ "Toolbar", "Seventh", "Eighth" }));
    shown->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

} // namespace

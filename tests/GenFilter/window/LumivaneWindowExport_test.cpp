// The window's export commands: quick export in place of its notice, and a
// folder monitor that only a starting export stops.
#include "StartedWindowSession.h"
#include "ActionCatalogue.h"
#include "BaseGraphicsApplication.h"
#include "BulkRename.h"
#include "FileBatchController.h"
#include "Exporter.h"
#include "FileReconcilerThread.h"
#include "FileSystemWatcher.h"
#include "FolderMonitor.h"
#include "ImageMediaItem.h"
#include "LumivaneWindow.h"
#include "ExportPreferences.h"
#include "Preferences.h"
#include "PreferencesManager.h"
#include "WindowPreferences.h"
#include "SaveDialog.h"
#include "EditWatermarks.h"
#include "PrintManager.h"
#include "WhenModal.h"
#include "UserInterfaceSession.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

class WindowExport : public StartedWindowSession
{
protected:
    void SetUp() override
    {
        startSession();
        ASSERT_TRUE(window);
        ASSERT_TRUE(dir.isValid());
        monitor = new FolderMonitor(window);
        monitor->setFileSystemWatcher(std::make_shared<Brackenfold::FileSystemWatcher>());
        monitor->setReconciler(&reconciler);
        ASSERT_TRUE(monitor->startMonitoring(dir.path()));
    }

    void TearDown() override
    {
        if (auto* app = BaseGraphicsApplication::app())
            if (app->exporter())
                waitFor([app] { return !app->exporter()->isExporting(); }, 20000);
        endSession();
    }

    std::shared_ptr<ImageMediaItem> jpeg(const QString& name)
    {
        const QString path = QDir(dir.path()).filePath(name);
        EXPECT_EQ(QProcess::execute("convert", {"-size", "64x48", "xc:#808080", path}), 0);
        auto image = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(64, 48));
        image->setMasterId(image->id());
        image->setFolder(dir.path());
        image->setFileName(name);
        image->setFilePath(FilePathString(path));
        image->mediaFile().setHash(QUuid::createUuid());
        image->mediaFile().setFileSize(QFileInfo(path).size());
        return image;
    }

    QTemporaryDir dir;
    FileReconcilerThread reconciler{QStringLiteral("test")};
    QPointer<FolderMonitor> monitor;
};

TEST_F(WindowExport, ACancelledExportLeavesTheFolderMonitorRunningAndAStartedOneStopsIt)
{
    auto* app = BaseGraphicsApplication::app();
    ASSERT_TRUE(app && app->exporter());
    // The catalog program's launch, where an export opens the dialog.
    app->exporter()->setLaunchModeQuery([] { return int(Exporter::Standalone); });
    const auto image = jpeg("shot.jpg");

    int answered = 0;
    whenModal<SaveDialog>([&answered](SaveDialog* dialog) {
        ++answered;
        dialog->reject();
    });
    app->exporter()->exportItems({image}, true);
    EXPECT_TRUE(monitor->isMonitoring());

    whenModal<SaveDialog>([&answered](SaveDialog* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>("exportButton"), Qt::LeftButton);
        ++answered;
    });
    app->exporter()->exportItems({image}, true);
    EXPECT_EQ(answered, 2);
    EXPECT_FALSE(monitor->isMonitoring());
    // The source is never written over.
    EXPECT_EQ(QFileInfo(image->filePath()).size(), image->mediaFile().fileSize());
    waitFor([app] { return !app->exporter()->isExporting(); }, 20000);
    app->exporter()->setLaunchModeQuery({});
}

TEST_F(WindowExport, QuickExportIsTheWindowsOwnCommand)
{
    QAction* quick = window->actions()->action("quickExport");
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick->shortcut(), QKeySequence("Ctrl+Shift+E"));
    // Nothing selected: nothing runs, and the monitor goes on.
    quick->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(monitor->isMonitoring());
    window->prepareForExport();
    EXPECT_FALSE(monitor->isMonitoring());
}

// An export from the dialog that writes a file stops the monitor for its
// run; as the run ends the monitor watches the same folder again, and the
// exported file stays under the name the export gave it.
TEST_F(WindowExport, MonitoringStoppedForAnExportGoesOnAsItsRunEnds)
{
    auto* app = BaseGraphicsApplication::app();
    ASSERT_TRUE(app && app->exporter());
    app->exporter()->setLaunchModeQuery([] { return int(Exporter::Standalone); });
    const QString folder = monitor->monitoredFolder();
    const auto image = jpeg("shot.jpg");
    QSignalSpy finished(app->exporter().get(), &Exporter::FinishedRendering);
    QSignalSpy written(app->exporter().get(), &Exporter::finishedRenderingPaths);
    whenModal<SaveDialog>([](SaveDialog* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>("exportButton"), Qt::LeftButton);
    });
    ASSERT_TRUE(app->exporter()->exportItems({image}, true));
    EXPECT_FALSE(monitor->isMonitoring());
    ASSERT_TRUE(waitFor([&finished] { return finished.count() > 0; }, 20000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(monitor->isMonitoring());
    EXPECT_EQ(monitor->monitoredFolder(), folder);
    ASSERT_EQ(written.count(), 1);
    const QStringList paths = written.first().first().toStringList();
    ASSERT_EQ(paths.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(paths.first()));
    // A later run's end does not start again monitoring the user ended.
    monitor->stopMonitoring();
    app->exporter()->reportNothingToExport();
    EXPECT_FALSE(monitor->isMonitoring());
    app->exporter()->setLaunchModeQuery({});
}

// A quick export stops the monitor before its dialog; when nothing is
// exported the window starts it again on the same folder, once.
TEST_F(WindowExport, MonitoringStoppedForAnExportThatDidNotRunGoesOn)
{
    const QString folder = monitor->monitoredFolder();
    window->prepareForExport();
    EXPECT_FALSE(monitor->isMonitoring());
    window->resumeFolderMonitoring();
    EXPECT_TRUE(monitor->isMonitoring());
    EXPECT_EQ(monitor->monitoredFolder(), folder);
    // Monitoring the user ended later is not started by a stale resume.
    monitor->stopMonitoring();
    window->resumeFolderMonitoring();
    EXPECT_FALSE(monitor->isMonitoring());
}

// A bulk rename of the window's files stops its folder monitoring before its
// dialog shows, so the renamed files are not taken for new shots.
TEST_F(WindowExport, ABulkRenameStopsTheFolderMonitorBeforeItsDialog)
{
    bool monitoringWhileAsked = true;
    whenModal<BulkRename>([&](BulkRename* dialog) {
        monitoringWhileAsked = monitor->isMonitoring();
        dialog->reject();
    });
    EXPECT_FALSE(FileBatchController::renameItemsWithDialog({jpeg("a.jpg")}, nullptr, nullptr));
    EXPECT_FALSE(monitoringWhileAsked);
    EXPECT_FALSE(monitor->isMonitoring());
    EXPECT_TRUE(QFileInfo::exists(QDir(dir.path()).filePath("a.jpg")));
}

TEST_F(WindowExport, ThePreferencesHaveTheExportPage)
{
    ASSERT_TRUE(window->preferences());
    PreferencesManager* manager = window->preferences()->manager();
    ASSERT_TRUE(manager->hasPane("Export"));
    bool shown = false;
    whenModal<Preferences>([&shown](Preferences* dialog) {
        shown = dialog->findChild<ExportPreferences*>() != nullptr;
        dialog->reject();
    });
    manager->showPreferences("Export");
    EXPECT_TRUE(shown);
}

TEST_F(WindowExport, ThePrintDialogsEditWatermarksRunsTheWatermarkEditor)
{
    ASSERT_TRUE(window->printManager());
    const PrintDialog::WatermarkEditor& editor = window->printManager()->watermarkEditor();
    ASSERT_TRUE(editor);
    QString title;
    whenModal<EditWatermarks>([&title](EditWatermarks* dialog) {
        title = dialog->windowTitle();
        dialog->reject();
    });
    EXPECT_FALSE(editor({jpeg("print.jpg")}, window));
    EXPECT_EQ(title, "Edit Watermarks");
}

} // namespace

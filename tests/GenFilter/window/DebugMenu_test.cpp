// The Debug menu: shown only when asked for, its switches kept in the
// settings group "Debug" (follow or flip), and the thread count bounded;
// its tools and developer windows: the two-folder dialogs start from the
// folders used last and store what "OK" accepted, a cancelled folder choice
// changes nothing, the simulated long action honours its Cancel, and a file
// OpenCV cannot open is said to be so.
#include "Analytics.h"
#include "Banner.h"
#include "BannerWidget.h"
#include "DebugConsole.h"
#include "DebugMenu.h"
#include "PrintManager.h"
#include "FolderPairDialog.h"
#include "PanelMaster.h"
#include "CenterGrid.h"
#include "DockTypes.h"
#include "Preset.h"
#include "PresetEditor.h"
#include "PresetManager.h"
#include "PresetTest.h"
#include "Notification.h"
#include "ProgressNotification.h"
#include <QCheckBox>
#include <QMainWindow>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include "LvMessageBox.h"
#include "LensProfileManager.h"
#include "RecordingOpener.h"
#include "WhenModal.h"
#include <QFileDialog>
#include "LumivaneWindow.h"
#include "MainWidget.h"
#include "CacheEntryRecord.h"
#include "ImageCacheLane.h"
#include "MediaCache.h"
#include "SharedSettings.h"
#include "SimpleMediaItemsModel.h"
#include "TestItems.h"
#include "FourCharCode.h"
#include "DngColorRender.h"
#include "BaseCameraProfiles.h"
#include "DngCameraProfile.h"
#include "GPUManager.h"
#include "Importer.h"
#include "SystemTraceViewer.h"
#include "WindowMenus.h"
#include "PreCacheSpeculator.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailRenderer.h"
#include "RawTestFiles.h"
#include "ImageMediaItem.h"
#include "MediaParams.h"
#include "CameraProfileFiles.h"
#include "CameraProfile.h"
#include "CameraProfileManager.h"
#include "ExtendedMessageBox.h"
#include "TestGraphicsApplication.h"
#include "OneImageWindow.h"
#include "WindowTestItems.h"
#include "MainGraphicsView.h"
#include "MainView.h"
#include "EditWindowOverModel.h"
#include "PreviewItem.h"
#include "FilePathString.h"
#include "GpuDetectionOff.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QSettings>
#include <QTextEdit>
#include <QThread>
#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QPlainTextEdit>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QUuid>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeMediaCache.h"
#include "MediaCacheRequest.h"

namespace {

QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* found = entry(action->menu(), text))
                return found;
    }
    return nullptr;
}

class DebugMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().remove("Debug");
        window.setRestartQuestion([this] {
            ++restarts;
            return false;
        });
    }
    void TearDown() override
    {
        QSettings().remove("Debug");
        SharedSettings().remove("FilterWindow/DebugMenu");
        MediaCache::renderThreadCount(true);
    }

    FilterWindow window{ nullptr, nullptr };
    QMenuBar bar;
    int restarts = 0;
};

TEST_F(DebugMenuTest, TheMenuComesOnlyWhenAskedForAndLast)
{
    EXPECT_EQ(DebugMenu::build(&bar, &window), nullptr);
    {
        LumivaneWindow plain(nullptr, nullptr);
        plain.Init();
        EXPECT_FALSE(WindowMenus::menuTitles(plain.menuBar()).contains("Debug"));
    }
    SharedSettings().setValue("FilterWindow/DebugMenu", true);
    LumivaneWindow asked(nullptr, nullptr);
    asked.Init();
    EXPECT_EQ(WindowMenus::menuTitles(asked.menuBar()).last(), "Debug");
}

// A keystroke log left on in the settings is taken up only by a run that
// shows the Debug menu: a plain run never records what the user types.
TEST_F(DebugMenuTest, KeystrokesAreLoggedOnlyInARunWithTheDebugMenu)
{
    QSettings().setValue("Debug/LogKeystrokes", true);
    {
        LumivaneWindow plain(nullptr, nullptr);
        plain.Init();
        EXPECT_FALSE(plain.logsKeystrokes());
    }
    SharedSettings().setValue("FilterWindow/DebugMenu", true);
    LumivaneWindow asked(nullptr, nullptr);
    asked.Init();
    EXPECT_TRUE(asked.logsKeystrokes());
}

// The entries joined, for readable failures.
std::string texts(QMenu* menu)
{
    QStringList found;
    for (QAction* action : menu->actions())
        found << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return found.join(" | ").toStdString();
}

std::string texts(const QStringList& entries)
{
    return entries.join(" | ").toStdString();
}

QMenu* submenu(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// The developers' menu in the order its readers know it, in the assembled
// window of the catalog program.
TEST_F(DebugMenuTest, TheMenuHoldsItsSubmenusAndTheirEntriesInOrder)
{
    SharedSettings().setValue("FilterWindow/DebugMenu", true);
    LumivaneWindow assembled(nullptr, nullptr);
    assembled.Init();
    QMenu* debug = assembled.menuBar()->findChild<QMenu*>("debugMenu");
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(texts(debug), texts(QStringList{ "Actions", "Analytics", "Cameras, Lenses, Other Assets", "Developer Sandbox",
                                         "Diagnostics", "Rendering", "Clear Debug Settings" }));
    EXPECT_EQ(texts(submenu(debug, "Actions")),
              texts(QStringList{ "Shutdown Cleaner", "Clear Thumbnail Cache", "Clear RAM Cache", "Clear Updater",
                            "Reset GPU AutoDetect", "Force GPUAnalytics", "Remove All Bookmarks",
                            "Long Background Task", "Force Settings Migration", "Run Init2Test", "Compare Images" }));
    EXPECT_EQ(texts(submenu(debug, "Cameras, Lenses, Other Assets")),
              texts(QStringList{ "Create Base DCPs", "Import Camera Profiles", "Check Camera Profiles for Mismatches",
                            "Import Lens Profiles", "Dump Lens Profiles", "Package Lens Profiles",
                            "Package Camera Profile", "-", "Show Camera Processing XML",
                            "Show Overlay Editing Options (requires restart)", "Show Strips Panel (requires restart)",
                            "Manage DCP presets", "Manage LUT presets" }));
    EXPECT_EQ(texts(submenu(debug, "Developer Sandbox")),
              texts(QStringList{ "Reload Style", "WidgetDebug", "PresetDebug", "DockDebug", "Notification Debug", "Banner Debug",
                            "Assert Debug", "Accessibility Debug", "Show Test Panel (requires restart)",
                            "Toggle extended metadata panel (requires restart)", "Toggle C+T debug (requires restart)",
                            "Disable file system watcher notifications", "Show Linked Mask Options",
                            "Show Difference Brush" }));
    EXPECT_EQ(texts(submenu(debug, "Diagnostics")),
              texts(QStringList{ "Debug Console", "Comparitron", "GPU Banner", "GPU Banner Toolset 1", "Performance Banner",
                            "Alert if Crashed", "Show Current Item's Params", "File Copy Debug", "Shortcut Debug",
                            "OpenCV Debug", "Log Keystrokes", "Show System Trace" }));
    // The export timing and the print debugging join once the submenu opens.
    emit submenu(debug, "Diagnostics")->aboutToShow();
    emit submenu(debug, "Diagnostics")->aboutToShow();
    EXPECT_EQ(texts(submenu(debug, "Diagnostics")),
              texts(QStringList{ "Debug Console", "Comparitron", "GPU Banner", "GPU Banner Toolset 1",
                                 "Performance Banner", "Alert if Crashed", "Show Current Item's Params",
                                 "Time Exports", "File Copy Debug", "Print Debug", "Shortcut Debug", "OpenCV Debug",
                                 "Log Keystrokes", "Show System Trace" }));
    QAction* printDebug = entry(debug, "Print Debug");
    ASSERT_NE(printDebug, nullptr);
    printDebug->trigger();
    EXPECT_TRUE(assembled.printManager()->isPrintDebug());
    EXPECT_EQ(texts(submenu(debug, "Rendering")),
              texts(QStringList{ "Clear RAM Cache", "Clear Raster Cache", "Render Only Preview && Export",
                            "Profile RenderStage", "Force compress and decompress", "Show MediaCache Status",
                            "Mark Images from Embedded Thumbnail", "Global Allow From Embedded Thumbnails",
                            "Use Disk Cache", "RenderManager Enabled", "PreCache Speculation", "CPFC Renderer Enabled",
                            "Thread Count" }));
}

TEST_F(DebugMenuTest, SwitchesStartFromTheirDefaultsAndKeepTheirStateInTheSettings)
{
    DebugMenu* debug = DebugMenu::build(&bar, &window, true);
    ASSERT_NE(debug, nullptr);
    // Without a "Debug" group only the copy renderer is on, and the thread
    // count is the machine's.
    for (const char* text : { "Alert if Crashed", "Show Test Panel (requires restart)", "Profile RenderStage",
                              "Log Keystrokes" })
        EXPECT_FALSE(entry(debug->menu(), text)->isChecked()) << text;
    EXPECT_TRUE(entry(debug->menu(), "CPFC Renderer Enabled")->isChecked());
    EXPECT_TRUE(entry(debug->menu(), "Ideal")->isChecked());

    // Follow: the check mark is stored.
    entry(debug->menu(), "CPFC Renderer Enabled")->trigger();
    EXPECT_FALSE(QSettings().value("Debug/FileRendererEnabled", true).toBool());
    // Flip: the negation of what is stored, whatever wrote it.
    QSettings().setValue("Debug/AlertOnCrash", true);
    entry(debug->menu(), "Alert if Crashed")->trigger();
    EXPECT_FALSE(QSettings().value("Debug/AlertOnCrash").toBool());
    EXPECT_TRUE(entry(debug->menu(), "Alert if Crashed")->isChecked());
    EXPECT_EQ(restarts, 0);
    // Read at start only: the restart question follows.
    entry(debug->menu(), "Show Test Panel (requires restart)")->trigger();
    EXPECT_TRUE(QSettings().value("Debug/ShowTestPanel").toBool());
    EXPECT_EQ(restarts, 1);
}

// A stored "render only the preview and exports" restricts the cache only
// in a run that shows the Debug menu; its entry turns the cache's switch.
TEST_F(DebugMenuTest, RenderOnlyPreviewAndExportReachesTheCacheOnlyThroughTheMenu)
{
    MediaCache* cache = MediaCache::instance();
    cache->setRenderOnlyPreviewAndExport(false);
    QSettings().setValue("Debug/renderOnlyPreviewAndExport", true);
    {
        LumivaneWindow plain(nullptr, nullptr);
        plain.Init();
        EXPECT_FALSE(cache->renderOnlyPreviewAndExport()) << "a run without the Debug menu";
    }
    DebugMenu* debug = DebugMenu::build(&bar, &window, true);
    ASSERT_NE(debug, nullptr);
    EXPECT_TRUE(cache->renderOnlyPreviewAndExport()) << "copied when the menu is built";
    entry(debug->menu(), "Render Only Preview && Export")->trigger();
    EXPECT_FALSE(cache->renderOnlyPreviewAndExport());
    EXPECT_FALSE(QSettings().value("Debug/renderOnlyPreviewAndExport").toBool());
    // The cache's switch changed behind the menu (the GPU banner): the entry
    // turns the cache's switch and keeps what the cache then holds.
    cache->setRenderOnlyPreviewAndExport(true);
    entry(debug->menu(), "Render Only Preview && Export")->trigger();
    EXPECT_FALSE(cache->renderOnlyPreviewAndExport());
    EXPECT_FALSE(QSettings().value("Debug/renderOnlyPreviewAndExport").toBool());
    EXPECT_FALSE(entry(debug->menu(), "Render Only Preview && Export")->isChecked());
    cache->setRenderOnlyPreviewAndExport(false);
}

TEST_F(DebugMenuTest, TheThreadCountIsOneOfTheOfferedAndBoundedWhenRead)
{
    DebugMenu* debug = DebugMenu::build(&bar, &window, true);
    entry(debug->menu(), "4")->trigger();
    EXPECT_EQ(QSettings().value("Debug/threadCount").toInt(), 4);
    EXPECT_EQ(MediaCache::renderThreadCount(), 4);
    entry(debug->menu(), "Ideal")->trigger();
    EXPECT_EQ(QSettings().value("Debug/threadCount").toInt(), 0);
    EXPECT_EQ(MediaCache::renderThreadCount(), std::max(1, QThread::idealThreadCount()));

    // A count written behind the menu checks none and starts no more render
    // threads than the menu or the machine would.
    QSettings().setValue("Debug/threadCount", 100000);
    QMenuBar other;
    DebugMenu* again = DebugMenu::build(&other, &window, true);
    for (const char* text : { "Ideal", "1", "8" })
        EXPECT_FALSE(entry(again->menu(), text)->isChecked()) << text;
    EXPECT_EQ(MediaCache::renderThreadCount(true), std::max(8, QThread::idealThreadCount()));
}

} // namespace

namespace {

// The console entry only shows the console; the analytics entries report
// the recorder's state in message boxes.
TEST_F(DebugMenuTest, DiagnosticsOpenTheConsoleAndAnalyticsReportTheRecordersState)
{
    DebugMenu* debug = DebugMenu::build(&bar, &window, true);
    ASSERT_NE(debug, nullptr);
    entry(debug->menu(), "Debug Console")->trigger();
    ASSERT_NE(DebugConsole::instance(), nullptr);
    EXPECT_TRUE(DebugConsole::instance()->isVisible());
    entry(debug->menu(), "Debug Console")->trigger();
    EXPECT_TRUE(DebugConsole::instance()->isVisible());
    DebugConsole::instance()->hide();
    entry(debug->menu(), "Show System Trace")->trigger();
    EXPECT_TRUE(SystemTraceViewer::instance()->window()->isVisible());

    QStringList told;
    LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        told << box.windowTitle() + ": " + box.text();
        box.done(QMessageBox::Ok);
    });
    ASSERT_NE(Analytics::instance(), nullptr);
    entry(debug->menu(), "Get Revulytics State")->trigger();
    entry(debug->menu(), "Force Revulytics Sync")->trigger();
    entry(debug->menu(), "Check ReachOut Manual Campaigns")->trigger();
    LvMessageBox::setAnswerer({});
    EXPECT_EQ(told, QStringList({"State: " + Analytics::stateText(0), "Sync Success: Synced",
                                 "No ReachOut Messages: No ReachOut Messages"}));
}

// "Banner Debug" adds one numbered banner a use; the performance banner is
// made at its first switching on and then only shown and hidden; the
// comparison window needs a preview area and is made once.
TEST_F(DebugMenuTest, DebugBannersFollowTheirSwitchesAndTheComparisonIsMadeOnce)
{
    auto* banners = new BannerWidget(&window);
    window.setBannerWidget(banners);
    DebugMenu* debug = DebugMenu::build(&bar, &window, true);
    ASSERT_NE(debug, nullptr);
    for (int use = 1; use <= 3; ++use)
        entry(debug->menu(), "Banner Debug")->trigger();
    for (const char* name : { "test1", "test2", "test3" })
        EXPECT_NE(banners->banner(QLatin1String(name)), nullptr) << name;

    QAction* performance = entry(debug->menu(), "Performance Banner");
    ASSERT_NE(performance, nullptr);
    EXPECT_EQ(banners->banner("performanceBanner"), nullptr);
    performance->trigger();
    Banner* made = banners->banner("performanceBanner");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->bannerShown());
    EXPECT_TRUE(QSettings().value("Debug/PerformanceBanner").toBool());
    performance->trigger();
    EXPECT_EQ(banners->banner("performanceBanner"), made);
    EXPECT_FALSE(made->bannerShown());
    EXPECT_FALSE(QSettings().value("Debug/PerformanceBanner").toBool());
    EXPECT_EQ(restarts, 0);
    entry(debug->menu(), "GPU Banner Toolset 1")->trigger();
    EXPECT_EQ(restarts, 1);

    // Without a preview there is nothing to compare.
    entry(debug->menu(), "Comparitron")->trigger();
    EXPECT_EQ(window.comparitron(), nullptr);
    window.setPreviewArea(new MainWidget);
    entry(debug->menu(), "Comparitron")->trigger();
    QDialog* comparison = window.comparitron();
    ASSERT_NE(comparison, nullptr);
    EXPECT_TRUE(comparison->isVisible());
    comparison->hide();
    entry(debug->menu(), "Comparitron")->trigger();
    EXPECT_EQ(window.comparitron(), comparison);
    EXPECT_TRUE(comparison->isVisible());
    delete comparison;
}

// The current image's edit opens as text, one new window a call; without a
// current image nothing opens.
TEST_F(DebugMenuTest, TheCurrentItemsParametersOpenAsTextOnlyForARealImage)
{
    DebugMenu* debug = DebugMenu::build(&bar, &window, true);
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(window.showCurrentItemParams(), nullptr);

    SimpleMediaItemsModel model;
    auto item = makeItem(QStringLiteral("/debug/"), QStringLiteral("a.jpg"));
    item->setFilled(true);
    item->params().setValue(fourCharCode("CFex"), 0.5);
    model.appendMediaItem(item);
    window.setMediaItemsModel(&model);
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    QTextEdit* first = window.showCurrentItemParams();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->toPlainText().contains("CFex")) << first->toPlainText().left(400).toStdString();
    QTextEdit* second = window.showCurrentItemParams();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isVisible());
    delete first;
    delete second;
    window.setMediaItemsModel(nullptr);
}

// The decoder's white balance and tone values, with the edit's own offsets
// added where the text says so; missing or unreadable edit values count 0.
TEST(CameraProcessingText, TheDecodersValuesAndTheEditsOffsetsAsNineLines)
{
    EXPECT_EQ(FilterWindow::cameraProcessingText({}, MediaParams()), QStringLiteral("No encoded raw info"));

    DngColorRender render;
    render.setNeutralTemperature(5000.25);
    render.setNeutralTint(3.5);
    render.setKelvinTemperatureAdjust(-120.0);
    render.setKelvinTintAdjust(0.125);
    render.setNeutralExposure(0.3);
    render.setDoubleValue(QStringLiteral("NCnt"), 25.5);
    render.setDoubleValue(QStringLiteral("NSat"), 1234567.0);
    std::vector<char> form;
    render.serialize(form);
    MediaParams edit;
    edit.setValue(fourCharCode("CFte"), 200.0);
    edit.setValue(fourCharCode("CFex"), QStringLiteral("not a number"));
    edit.setValue(fourCharCode("CFbc"), 5);
    edit.setValue(fourCharCode("BAsa"), -10);
    EXPECT_EQ(FilterWindow::cameraProcessingText(std::vector<unsigned char>(form.begin(), form.end()), edit),
              QStringLiteral("  <ProcessingParameters\n"
                             "    BFNeutralTemperature=\"5200.250000\"\n"
                             "    BFNeutralTint=\"3.500000\"\n"
                             "    BFKelvinTemperatureAdjustment=\"-120.000000\"\n"
                             "    BFKelvinTintAdjustment=\"0.125000\"\n"
                             "    BFNeutralExposure=\"0.300000\"\n"
                             "    BFNeutralContrast=\"30.5\"\n"
                             "    BFNeutralSaturation=\"1.23456e+06\">\n"
                             "  </ProcessingParameters>\n"));
}

// A real JPEG decodes with no raw colour state: its window says so, and the
// same text is on the clipboard; each call opens a window of its own. With
// no current image nothing opens.
TEST_F(DebugMenuTest, CameraProcessingOfAnImageWithoutRawInfoSaysSoAndPutsItOnTheClipboard)
{
    QList<QTextEdit*> shown;
    QObject::connect(&window, &FilterWindow::cameraProcessingShown, [&](QTextEdit* text) { shown << text; });
    window.ShowCameraProcessingXML();
    QTest::qWait(300);
    EXPECT_TRUE(shown.isEmpty());

    QTemporaryDir folder;
    const QString photo = folder.filePath("plain.jpg");
    ASSERT_EQ(QProcess::execute("convert", { "-size", "120x80", "xc:#808080", photo }), 0);
    auto item = Importer::itemForFile(QFileInfo(photo));
    item->setFilled(true);
    SimpleMediaItemsModel model;
    model.appendMediaItem(item);
    window.setMediaItemsModel(&model);
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    window.ShowCameraProcessingXML();
    window.ShowCameraProcessingXML();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2; }, 30000));
    QTextEdit* first = shown.at(0);
    QTextEdit* second = shown.at(1);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->toPlainText(), QStringLiteral("No encoded raw info"));
    EXPECT_TRUE(first->windowTitle().startsWith(QStringLiteral("Camera: ")));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("No encoded raw info"));
    delete first;
    delete second;
    window.setMediaItemsModel(nullptr);
}

// The view shows what a decode of the file gives: it asks as a final
// rendering does, which no cached (and maybe stale or lossy) source serves.
TEST_F(DebugMenuTest, CameraProcessingReadsTheSourceAsAFinalRendering)
{
    QTemporaryDir folder;
    const QString photo = folder.filePath("plain.jpg");
    ASSERT_EQ(QProcess::execute("convert", { "-size", "120x80", "xc:#808080", photo }), 0);
    auto item = Importer::itemForFile(QFileInfo(photo));
    item->setFilled(true);
    SimpleMediaItemsModel model;
    model.appendMediaItem(item);
    window.setMediaItemsModel(&model);
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    QList<QTextEdit*> shown;
    QObject::connect(&window, &FilterWindow::cameraProcessingShown, [&](QTextEdit* text) { shown << text; });
    {
        FakeMediaCache cache;
        window.ShowCameraProcessingXML();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 1; }, 30000));
        EXPECT_EQ(cache.rawReadKinds, QList<int>{ MediaCacheRequest::FinalRendering });
    }
    delete shown.first();
    window.setMediaItemsModel(nullptr);
}

// The tools' own dialogs and boxes are answered in place of the user.
class DebugTools : public DebugMenuTest
{
protected:
    void SetUp() override
    {
        DebugMenuTest::SetUp();
        LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            boxes << box.windowTitle() + ": " + box.text();
            box.done(QMessageBox::Ok);
        });
    }
    void TearDown() override
    {
        LvMessageBox::setAnswerer({});
        FolderPairDialog::setAnswerer({});
        FolderPairDialog::setFolderChooser({});
        DebugMenuTest::TearDown();
    }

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
        // No source profiles in the chosen folder: nothing to write, done.
        { "Create Base DCPs", "SourceDir", "OutputDir", &FilterWindow::createBaseDCPs, { "Create Base DCPs: Done" } },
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
        if (!c.said.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 10000));
        }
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

// Every source profile of the folder becomes a base profile named after its
// camera; "Done" only when every one was written, else how many were.
TEST_F(DebugTools, CreateBaseDcpsWritesABaseProfilePerSourceAndSaysDoneOnlyWhenAllWere)
{
    QTemporaryDir sources;
    QTemporaryDir output;
    DngCameraProfile source;
    source.name = "Adobe Standard";
    source.uniqueCameraModel = "NIKON D750";
    source.calibrationIlluminant1 = 17;
    source.calibrationIlluminant2 = 21;
    source.colorMatrix1 = DngMatrix(3, 3, { 0.7, -0.2, 0.0, -0.4, 1.2, 0.2, -0.1, 0.2, 0.6 });
    source.colorMatrix2 = DngMatrix(3, 3, { 0.6, -0.1, 0.0, -0.5, 1.3, 0.2, -0.1, 0.2, 0.7 });
    source.forwardMatrix1 = DngMatrix(3, 3, { 0.5, 0.3, 0.2, 0.2, 0.7, 0.1, 0.0, 0.1, 0.7 });
    source.forwardMatrix2 = DngMatrix(3, 3, { 0.6, 0.2, 0.2, 0.3, 0.6, 0.1, 0.0, 0.0, 0.8 });
    ASSERT_TRUE(writeCameraProfileFile(sources.filePath("d750.dcp"), source));
    QSettings settings;
    settings.setValue("Debug/SourceDir", sources.path());
    settings.setValue("Debug/OutputDir", output.path());
    FolderPairDialog::setAnswerer([](FolderPairDialog& dialog) { dialog.okButton()->click(); });

    struct Case
    {
        const char* extra; // a second source, unreadable, or none
        QString said;
    };
    for (const Case& c : { Case{ nullptr, "Create Base DCPs: Done" },
                           Case{ "broken.dcp", "Create Base DCPs: 1 of 2 base DCPs written" } }) {
        SCOPED_TRACE(c.said.toStdString());
        if (c.extra) {
            QFile broken(sources.filePath(c.extra));
            ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
            broken.write("not a profile");
        }
        boxes.clear();
        QSignalSpy finished(&window, &FilterWindow::profileToolFinished);
        window.createBaseDCPs();
        ASSERT_TRUE(finished.count() == 1 || finished.wait(10000));
        EXPECT_EQ(boxes, QStringList{ c.said });
        const std::shared_ptr<DngCameraProfile> base =
            readCameraProfileFile(output.filePath("NIKON D750 Lumivane.dcp"));
        ASSERT_TRUE(base);
        EXPECT_EQ(base->uniqueCameraModel, "NIKON D750");
        EXPECT_EQ(base->colorMatrix1.values(), source.colorMatrix1.values());
        EXPECT_EQ(base->forwardMatrix2.values(), source.forwardMatrix2.values());
        EXPECT_EQ(base->reductionMatrix1.values(), (std::vector<double>{ 1, 0, 0, 0, 1, 0, 0, 0, 1 }));
        EXPECT_EQ(QDir(output.path()).entryList(QDir::Files), QStringList{ "NIKON D750 Lumivane.dcp" });
    }
}

// Reset forgets the device choice and the sent report, so the next start
// detects and reports again; making the manager for it detects nothing.
// Forcing the report sends it even while usage tracking is off, and leaves
// the user's own choice in force afterwards.
TEST_F(DebugTools, ResetGpuAutoDetectAndForceGpuAnalytics)
{
    QSettings settings;
    settings.remove("GPUManager/disableAutoDetect");
    settings.setValue("GPUManager/GPUAutoDetect6", true);
    settings.setValue("GPUManager/analytics", "{\"Device to Use\":\"NONE\"}");
    settings.setValue("GPUAnalytics/completed", true);
    SharedSettings().setValue("FilterDialog/AnalyticsEnabled", false);
    DebugMenu* debug = DebugMenu::build(&bar, &window, true);
    ASSERT_NE(debug, nullptr);

    entry(debug->menu(), "Reset GPU AutoDetect")->trigger();
    EXPECT_EQ(boxes, QStringList{ "GPU AutoDetect Reset: GPU AutoDetect Reset" });
    EXPECT_FALSE(settings.contains("GPUManager/GPUAutoDetect6"));
    EXPECT_FALSE(settings.contains("GPUAnalytics/completed"));
    EXPECT_TRUE(window.gpuManager()->isDetectionDue());
    QTest::qWait(50);
    EXPECT_FALSE(settings.contains("GPUManager/GPUAutoDetect6"));

    boxes.clear();
    Analytics::startInstance(&window, true);
    ASSERT_TRUE(Analytics::instance()->isOptedOut());
    entry(debug->menu(), "Force GPUAnalytics")->trigger();
    EXPECT_EQ(boxes, QStringList{ "GPUAnalytics: GPUAnalytics done" });
    EXPECT_TRUE(settings.value("GPUAnalytics/completed").toBool());
    ASSERT_NE(Analytics::instance(), nullptr);
    EXPECT_TRUE(Analytics::isStarted());
    EXPECT_TRUE(Analytics::instance()->isOptedOut());
    settings.remove("GPUManager/GPUAutoDetect6");
    settings.remove("GPUManager/analytics");
    settings.remove("GPUAnalytics");
    GpuDetectionOff::here();
}

// The mismatch check reads the chosen folder off the GUI thread and lists
// the profiles named for no camera of theirs; none found still says so.
TEST_F(DebugTools, TheMismatchCheckListsProfilesNamedForNoCameraOfTheirs)
{
    using CameraProfileFiles::profileXml;
    QTemporaryDir folder;
    ASSERT_TRUE(CameraProfileFiles::writeFile(folder.filePath("a.cameraProfile"),
                                              profileXml({ { "Nikon", "D1" } }, "Nikon D1", "Adobe Standard")));
    QStringList details;
    ExtendedMessageBox::setAnswerer([&](ExtendedMessageBox& box) {
        const auto* detail = box.findChild<QTextEdit*>();
        details << box.windowTitle() + ": " + (detail ? detail->toPlainText() : QStringLiteral("?"));
        box.reject();
    });
    QString start;
    FolderPairDialog::setFolderChooser([&](const QString& caption, const QString& from) {
        EXPECT_EQ(caption, "Select Camera Profile Directory");
        start = from;
        return folder.path();
    });
    struct Case
    {
        const char* file;
        QByteArray xml;
        QString said;
    };
    const Case cases[] = {
        { nullptr, {}, "Mismatches: " },
        { "c.cameraProfile", profileXml({ { "Nikon", "D2" }, { "Canon", "D1" } }, "Nikon D1", "Adobe Standard"),
          "Mismatches: c.cameraProfile: Nikon D1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        if (c.file) {
            ASSERT_TRUE(CameraProfileFiles::writeFile(folder.filePath(c.file), c.xml));
        }
        details.clear();
        QSignalSpy finished(&window, &FilterWindow::profileToolFinished);
        window.checkCameraProfileMismatches();
        ASSERT_TRUE(finished.count() == 1 || finished.wait(10000));
        EXPECT_EQ(details, QStringList{ c.said });
    }
    EXPECT_EQ(QSettings().value("FilterDialog/cameraProfileDirectory").toString(), folder.path());
    ExtendedMessageBox::setAnswerer({});
}

// With the application's camera profile manager the import rebuilds its
// factory database from the chosen folders, off the GUI thread.
TEST_F(DebugTools, ImportedCameraProfilesAreListedByTheRebuiltFactoryDatabase)
{
    QTemporaryDir home;
    const QString sources = home.filePath("sources");
    const QString factory = home.filePath("factory");
    ASSERT_TRUE(QDir().mkpath(factory));
    ASSERT_TRUE(CameraProfileFiles::writeFile(
        sources + "/d1.cameraProfile",
        CameraProfileFiles::profileXml({ { "Nikon", "D1" } }, "Nikon D1", "Adobe Standard")));
    ASSERT_TRUE(CameraProfileFiles::writeFile(sources + "/DCP/Nikon_D1.dcp",
                                              CameraProfileFiles::dcpBytes("Nikon D1", "Adobe Standard")));
    // The manager's user folder is the test's own.
    const QVariant userFolder = QSettings().value("User Folder");
    QSettings().setValue("User Folder", home.filePath("user"));
    SharedSettings::updateFilePath();
    const auto restore = qScopeGuard([&] {
        if (userFolder.isValid())
            QSettings().setValue("User Folder", userFolder);
        else
            QSettings().remove("User Folder");
        SharedSettings::updateFilePath();
    });
    CameraProfileManager manager(QStringLiteral("importTest"));
    manager.initialize(factory);
    ASSERT_FALSE(manager.profileFor("Nikon", "D1"));
    auto* app = static_cast<TestGraphicsApplication*>(BaseGraphicsApplication::app());
    app->setCameraProfileManager(&manager);
    QSettings settings;
    settings.setValue("Debug/CameraProfileDir", sources);
    settings.setValue("Debug/DCPDir", sources);
    FolderPairDialog::setAnswerer([](FolderPairDialog& dialog) { dialog.okButton()->click(); });
    QSignalSpy finished(&window, &FilterWindow::profileToolFinished);
    window.ImportCameraProfiles();
    const bool done = finished.count() == 1 || finished.wait(20000);
    app->setCameraProfileManager(nullptr);
    ASSERT_TRUE(done);
    // The rebuild's listing beside the database names the profile, read
    // with its DCP and supported.
    const QStringList listing = CameraProfileFiles::readLines(factory + "/CameraProfiles.log");
    EXPECT_TRUE(listing.contains("CameraModel=\"Nikon D1\", ProfileName=\"Adobe Standard\"")) << listing.join('|').toStdString();
    const int entry = listing.indexOf("d1.cameraProfile");
    ASSERT_GE(entry, 0);
    EXPECT_EQ(listing.value(entry + 1), "Supported");
    // The camera asked for before the import has its profile now.
    const CameraProfilePtr imported = manager.profileFor("Nikon", "D1");
    ASSERT_TRUE(imported);
    ASSERT_TRUE(imported->dngProfile());
    EXPECT_EQ(imported->dngProfile()->uniqueCameraModel, "Nikon D1");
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

// The packaged command file is shown in the file manager; without a session
// bus that is the desktop's opener on its folder, started and reported.
TEST_F(DebugTools, APackagedLensProfileIsShownInTheFileManager)
{
    RecordingOpener opener;
    ASSERT_TRUE(opener.ready());
    const QString profile = QDir(opener.folder()).filePath(QStringLiteral("Mine.xml"));
    {
        QFile file(profile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<lensdatabase><lens><maker>Mine</maker><model>Mine 28mm f/2.8</model></lens></lensdatabase>");
    }
    // The dialog starts in the folder an earlier run chose, which may be
    // gone: the choice is made in the test's own folder.
    QSettings().remove(QStringLiteral("PackagingTest"));
    LensProfileManager manager(QStringLiteral("PackagingTest"));
    // The whole path typed as the name: a selection made in the list may be
    // dropped again while a busy machine is still reading the folder.
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->setDirectory(opener.folder());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(profile);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    manager.packageLensProfile(&window);
    EXPECT_TRUE(QFileInfo::exists(QDir(opener.folder()).filePath(QStringLiteral("Mine.lumivaneCommand"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(opener.givenFile()); }, 30000));
    const QStringList& started = RecordingOpener::started();
    ASSERT_FALSE(started.isEmpty());
    EXPECT_TRUE(started.last().startsWith(QStringLiteral("Started: "))) << started.last().toStdString();
    EXPECT_TRUE(started.last().contains(opener.folder())) << started.last().toStdString();
    EXPECT_TRUE(boxes.isEmpty());
}

// Half done after 2 s and done after 5 s unless cancelled first; a cancelled
// one stays where it was.
TEST_F(DebugTools, TheSimulatedLongActionStopsWhereItWasWhenCancelled)
{
    LumivaneWindow assembled(nullptr, nullptr);
    assembled.Init();
    QPointer<ProgressNotification> running = assembled.NotificationDebug();
    QPointer<ProgressNotification> cancelled = assembled.NotificationDebug();
    ASSERT_TRUE(running && cancelled);
    emit cancelled->cancelRequested();
    const double atCancel = cancelled->progress();
    EXPECT_FALSE(cancelled->isRunning());
    // A cancelled notice fades out and goes by itself after 2 s: kept open
    // here to be looked at past both marks.
    QWidget* holder = cancelled;
    while (holder && !qobject_cast<Notification*>(holder))
        holder = holder->parentWidget();
    auto* notice = qobject_cast<Notification*>(holder);
    ASSERT_NE(notice, nullptr);
    notice->setAutoClose(false, 0);
    auto* bar = cancelled->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    QSignalSpy moved(bar, &QProgressBar::valueChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return running && running->progress() == 0.5; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return running && running->progress() == 1.0; }, 10000));
    ASSERT_TRUE(cancelled);
    EXPECT_DOUBLE_EQ(cancelled->progress(), atCancel);
    EXPECT_EQ(moved.count(), 0);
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

// A numbered image sequence opens as a video. Its first picture is the
// window's own: read after the capture and its frame are gone, and after a
// second file's frame took their memory. No switch of the environment.
TEST(VideoDiagnosis, AnImageSequenceOpensAndItsFirstFrameOutlivesTheCapture)
{
    QTemporaryDir folder;
    const struct
    {
        const char* name;
        QRgb colour;
    } sequences[] = { { "red", qRgb(200, 40, 10) }, { "blue", qRgb(10, 60, 220) } };
    for (const auto& s : sequences)
        for (int frame = 0; frame < 3; ++frame)
            ASSERT_EQ(QProcess::execute("convert",
                                        { "-size", "16x8",
                                          QStringLiteral("xc:rgb(%1,%2,%3)")
                                              .arg(qRed(s.colour))
                                              .arg(qGreen(s.colour))
                                              .arg(qBlue(s.colour)),
                                          "PNG24:" + folder.filePath(QStringLiteral("%1_%2.png")
                                                                         .arg(QLatin1String(s.name))
                                                                         .arg(frame, 3, 10, QLatin1Char('0'))) }),
                      0);
    const char* before = std::getenv("OPENCV_VIDEOIO_DEBUG");
    const std::string debugBefore = before ? before : "(unset)";

    std::vector<FilterWindow::VideoDiagnosis> diagnoses;
    for (const auto& s : sequences)
        diagnoses.push_back(FilterWindow::diagnoseVideoFile(folder.filePath(QLatin1String(s.name) + "_%03d.png")));
    for (size_t i = 0; i < diagnoses.size(); ++i) {
        const FilterWindow::VideoDiagnosis& diagnosis = diagnoses[i];
        SCOPED_TRACE(sequences[i].name);
        EXPECT_TRUE(diagnosis.opened) << diagnosis.report.toStdString();
        EXPECT_TRUE(diagnosis.report.contains("\nSize: 16x8, ")) << diagnosis.report.toStdString();
        ASSERT_EQ(diagnosis.frame.size(), QSize(16, 8));
        for (const QPoint& at : { QPoint(0, 0), QPoint(15, 7), QPoint(7, 3) })
            EXPECT_EQ(diagnosis.frame.pixel(at), sequences[i].colour) << at.x() << "," << at.y();
    }
    const char* after = std::getenv("OPENCV_VIDEOIO_DEBUG");
    EXPECT_EQ(after ? std::string(after) : std::string("(unset)"), debugBefore);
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

// "Force compress and decompress" over a window whose preview shows a real
// JPEG: the cached rasters go through the compressed form and come back, off
// the GUI thread, and the picture rendered afterwards is the same.

// While the preview's pre-cache renders, the grid's detailed thumbnails wait.
TEST(GridAndSpeculator, TheGridsDetailedThumbnailsWaitWhileThePreCacheRenders)
{
    prepareForWindows();
    OneImageWindow s;
    ASSERT_TRUE(s.openJpeg(QStringLiteral("harbour.jpg"), QStringLiteral("gradient:#d04020-#2040d0")));
    PreCacheSpeculator* speculator = s.window.preCacheSpeculator();
    ASSERT_NE(speculator, nullptr);
    ThumbnailRenderer* thumbnails = s.window.gridView()->renderer();
    ASSERT_NE(thumbnails, nullptr);
    emit speculator->renderingChanged(true);
    EXPECT_FALSE(thumbnails->isDetailedThumbnailsPermitted());
    emit speculator->renderingChanged(false);
    EXPECT_TRUE(thumbnails->isDetailedThumbnailsPermitted());
    waitForThumbnailRenders(s.window.gridView(), 1);
    QTest::qWait(50);
}

namespace {
// What the cache holds, entry by entry, without the use stamps.
QStringList laneContents(const ImageCacheLane& lane)
{
    QStringList held;
    for (const CacheEntryRecord& record : lane.records())
        held << QStringLiteral("%1 %2 %3").arg(record.item.toString(), record.key).arg(record.size);
    held.sort();
    return held;
}
}  // namespace

// The debug command is kept in the menu but leaves the cache alone.
TEST(ForceCompress, TheCommandLeavesTheCachedRastersAndThePreviewAsTheyWere)
{
    prepareForWindows();
    OneImageWindow s;
    ASSERT_TRUE(s.openJpeg(QStringLiteral("harbour.jpg"), QStringLiteral("gradient:#d04020-#2040d0")));
    waitForThumbnailRenders(s.window.gridView(), 1);
    QGraphicsView* view = s.window.previewArea()->mainView()->graphicsView();
    QTest::qWait(300);
    MediaCache* cache = MediaCache::instance();
    const QStringList sources = laneContents(cache->sourceLane());
    const QStringList rendered = laneContents(cache->renderedLane());
    ASSERT_FALSE(sources.isEmpty() && rendered.isEmpty());
    const QImage before = view->viewport()->grab().toImage();

    QMenuBar bar;
    DebugMenu* debug = DebugMenu::build(&bar, &s.window, true);
    ASSERT_NE(debug, nullptr);
    QAction* command = entry(debug->menu(), QStringLiteral("Force compress and decompress"));
    ASSERT_NE(command, nullptr);
    command->trigger();
    QTest::qWait(200);

    // Renders still arriving may add entries; none held before changed.
    const QStringList sourcesAfter = laneContents(cache->sourceLane());
    const QStringList renderedAfter = laneContents(cache->renderedLane());
    for (const QString& held : sources)
        EXPECT_TRUE(sourcesAfter.contains(held)) << held.toStdString();
    for (const QString& held : rendered)
        EXPECT_TRUE(renderedAfter.contains(held)) << held.toStdString();
    EXPECT_EQ(view->viewport()->grab().toImage(), before);
    waitForThumbnailRenders(s.window.gridView(), 1);
    QTest::qWait(50);
}

// A real raw file (a DNG that LibRaw opens like a camera's, with its
// camera's profile installed): the decoder's values come out as nine lines,
// and the edit's exposure and temperature add to them, so two edits differ
// by exactly their offsets.
TEST_F(DebugMenuTest, CameraProcessingOfARealRawFileAddsTheEditsOffsetsToTheDecodersValues)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("TC1.dng");
    ASSERT_TRUE(RawTestFiles::writeRawFile(path, RawTestFiles::RawFileSpec()));
    RawTestFiles::InstalledManager cameras;
    cameras.manager().addProfile(RawTestFiles::makeProfile("Testcam", "TC-1"));
    // The decode goes through the process's media cache.
    ASSERT_NE(MediaCache::instance(), nullptr);
    QList<QTextEdit*> shown;
    QObject::connect(&window, &FilterWindow::cameraProcessingShown, [&](QTextEdit* text) { shown << text; });
    const auto attribute = [](const QString& text, const QString& name) {
        const int at = text.indexOf(name + "=\"");
        return at < 0 ? qQNaN() : text.mid(at + name.size() + 2).section('"', 0, 0).toDouble();
    };
    QStringList texts;
    for (double offset : { 0.0, 0.5 }) {
        auto item = std::dynamic_pointer_cast<ImageMediaItem>(Importer::itemForFile(QFileInfo(path)));
        ASSERT_TRUE(item);
        item->setFilled(true);
        MediaParams edit = item->params();
        edit.setValue(fourCharCode("CFex"), offset);
        edit.setValue(fourCharCode("CFte"), offset * 1000);
        item->setParams(edit);
        SimpleMediaItemsModel model;
        model.appendMediaItem(item);
        window.setMediaItemsModel(&model);
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        const int before = shown.size();
        window.ShowCameraProcessingXML();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == before + 1; }, 60000));
        texts << shown.last()->toPlainText();
        window.setMediaItemsModel(nullptr);
    }
    for (const QString& text : texts) {
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 9) << text.toStdString();
        EXPECT_EQ(lines.first(), "  <ProcessingParameters");
        EXPECT_TRUE(lines.at(7).endsWith("\">"));
        EXPECT_EQ(lines.last(), "  </ProcessingParameters>");
    }
    const double temperature = attribute(texts.at(0), "BFNeutralTemperature");
    ASSERT_FALSE(qIsNaN(temperature));
    EXPECT_NEAR(attribute(texts.at(1), "BFNeutralExposure") - attribute(texts.at(0), "BFNeutralExposure"), 0.5, 1e-6);
    EXPECT_NEAR(attribute(texts.at(1), "BFNeutralTemperature") - temperature, 500.0, 1e-6);
    EXPECT_EQ(attribute(texts.at(1), "BFKelvinTemperatureAdjustment"),
              attribute(texts.at(0), "BFKelvinTemperatureAdjustment"));
    qDeleteAll(shown);
}

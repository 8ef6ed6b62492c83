// The catalogue's commands on the thumbnails, the presets and the preview,
// as the assembled window registers them in each launch, and driven by
// their real keys: the flips turn the selected images, the page keys scroll
// the grid, "." and "," step through the presets and Shift+\ shows the
// original.
#include "ActionCatalogue.h"
#include "BaseGraphicsApplication.h"
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "Exporter.h"
#include "FourCharCode.h"
#include "IHostAdapter.h"
#include "LaunchModeHost.h"
#include "LumivaneWindow.h"
#include "MainWidget.h"
#include "MediaParams.h"
#include "NoticeTexts.h"
#include "RecordingRenderServer.h"
#include "SettingsManager.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"
#include "ShortcutManager.h"
#include "SimpleMediaItemsModel.h"
#include "ThumbnailGroup.h"
#include "ThumbnailGroupView.h"
#include "UiGrab.h"
#include "Undoer.h"
#include "WindowPresets.h"
#include "WindowTestItems.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const int kOrientation = 273;

struct RowCase
{
    const char* identifier;
    QString text;
    QList<QKeySequence> keys;
    QStringList category;
    bool standalone;
    bool externalEditor;
    bool plugin;
};

const QStringList kPresetsCategory = { "Navigating", "Presets" };

// The rows as the catalogue gives them; the information overlay's only
// where the preview carries one (not in a plug-in run).
const RowCase kRows[] = {
    { "singleRename", "Rename...", {}, { "Tools" }, true, true, true },
    { "toggleInfoOverlay", "Toggle Info Overlay", { QKeySequence(Qt::CTRL | Qt::Key_I) }, { "Organizing" }, true,
      true, false },
    { "auditionPresets", "Audition Presets", { QKeySequence(Qt::Key_F6) }, kPresetsCategory, true, true, true },
    { "previousPreset", "Previous Preset", { QKeySequence(Qt::Key_Comma) }, kPresetsCategory, true, true, true },
    { "nextPreset", "Next Preset", { QKeySequence(Qt::Key_Period) }, kPresetsCategory, true, true, true },
    { "toggleLayout", "Toggle Layout", { QKeySequence(Qt::Key_QuoteDbl) }, { "Navigating" }, true, true, true },
    { "firstPage", "First Page", { QKeySequence(Qt::Key_Home) }, { "Organizing" }, true, true, true },
    { "previousPage", "Previous Page", { QKeySequence(Qt::Key_PageUp) }, { "Organizing" }, true, true, true },
    { "nextPage", "Next Page", { QKeySequence(Qt::Key_PageDown) }, { "Organizing" }, true, true, true },
    { "lastPage", "Last Page", { QKeySequence(Qt::Key_End) }, { "Organizing" }, true, true, true },
    { "toggleShowOriginal", "Toggle Show Original", { QKeySequence(Qt::SHIFT | Qt::Key_Backslash) }, { "Navigating" },
      true, true, true },
    { "flipVertical", "Flip Vertical",
      { QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Down) },
      { "Creative Editing" }, true, true, true },
    { "flipHorizontal", "Flip Horizontal",
      { QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Left), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Right) },
      { "Creative Editing" }, true, true, true },
    { "saveCurrentPreset", "Save Current Preset...", { QKeySequence(Qt::CTRL | Qt::Key_S) }, { "Tools" }, true, true,
      true },
    { "backOut", "Back Out", { QKeySequence(Qt::Key_Escape) }, { "Navigating" }, true, true, true },
};

TEST(ActionCatalogueInTheWindow, EachLaunchRegistersItsRowsWithTheirTextsKeysAndCategories)
{
    for (int mode : { int(IHostAdapter::Standalone), int(IHostAdapter::ExternalEditor),
                      int(IHostAdapter::PluginServer) }) {
        LaunchModeHost host(mode);
        LumivaneWindow window(nullptr, nullptr);
        window.Init();
        ActionCatalogue* actions = window.actions();
        ASSERT_NE(actions, nullptr);
        for (const RowCase& row : kRows) {
            SCOPED_TRACE(std::to_string(mode) + " " + row.identifier);
            const bool exists = mode == IHostAdapter::Standalone       ? row.standalone
                                : mode == IHostAdapter::ExternalEditor ? row.externalEditor
                                                                       : row.plugin;
            QAction* action = actions->action(QLatin1String(row.identifier));
            ASSERT_EQ(action != nullptr, exists);
            if (!action)
                continue;
            EXPECT_EQ(action->text(), row.text);
            EXPECT_EQ(action->shortcuts(), row.keys);
            EXPECT_EQ(action->property("category").toStringList(), row.category);
            EXPECT_EQ(action->shortcutContext(), Qt::ApplicationShortcut);
            // The grids' menus and the preset browser find them by name.
            EXPECT_EQ(ShortcutManager::instance()->actionForIdentifier(QLatin1String(row.identifier)), action);
        }
        // Escape is the window's own back-out, now under the user's binding.
        EXPECT_EQ(actions->action("backOut"), window.backOutAction());
        // No new key is shared with another command: Qt would fire neither.
        EXPECT_EQ(ShortcutManager::instance()->logConflicts(), 0);
        if (mode == IHostAdapter::Standalone)
            for (QAction* menu : window.menuBar()->actions())
                if (menu->menu() && (menu->text() == "Edit" || menu->text() == "Window"))
                    menu->menu()->grab().save(QDir::temp().filePath(menu->text().toLower() + "-menu.png"));
    }
}

// Three real JPEGs in the catalog program's window, shown and active.
class ActionCatalogueKeys : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_EQ(QProcess::execute("convert", { "-size", "600x400", "xc:#606060", folder_.filePath("pier0.jpg") }),
                  0);
        for (int i = 0; i < images_; ++i) {
            const QString name = QStringLiteral("pier%1.jpg").arg(i);
            if (i > 0) {
                ASSERT_TRUE(QFile::copy(folder_.filePath(QStringLiteral("pier0.jpg")), folder_.filePath(name)));
            }
            model_.appendMediaItem(scannedJpegItem(folder_.path(), name, QSize(600, 400)));
        }
        attachWindow(window_, model_, undoer_);
        window_.Init();
        window_.resize(images_ > 3 ? QSize(900, 600) : QSize(1400, 900));
        window_.show();
        QApplication::setActiveWindow(&window_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        QItemSelectionModel* selection = model_.selectionModel();
        selection->select(QItemSelection(model_.index(0, 0), model_.index(2, 0)), QItemSelectionModel::ClearAndSelect);
        selection->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::NoUpdate);
    }

    void TearDown() override
    {
        waitForThumbnailRenders(window_.gridView(), model_.rowCount());
        QTest::qWait(50);
    }

    int orientation(int row) const { return model_.index(row, 0).data(kOrientation).toInt(); }

    int images_ = 3;
    QTemporaryDir folder_;
    SimpleMediaItemsModel model_;
    Undoer undoer_;
    LumivaneWindow window_{ nullptr, nullptr };
};

TEST_F(ActionCatalogueKeys, TheFlipKeysMirrorTheSelectedImages)
{
    ASSERT_EQ(window_.centralPage(), int(FilterWindow::GridPage));
    // Upright (1) mirrored left to right is 2; that turned upside down is 3.
    QTest::keyClick(&window_, Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(orientation(row), 2) << row;
    QTest::keyClick(&window_, Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(orientation(row), 3) << row;
    // Mirrored top to bottom once more: mirrored left to right only.
    QTest::keyClick(&window_, Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(orientation(1), 2);
}

TEST_F(ActionCatalogueKeys, ShiftBackslashShowsTheOriginalAndBack)
{
    MainWidget* preview = window_.previewArea();
    ASSERT_NE(preview, nullptr);
    ASSERT_FALSE(preview->showOriginal());
    // Over the grid there is no preview to show it in.
    QTest::keyClick(&window_, Qt::Key_Backslash, Qt::ShiftModifier);
    EXPECT_FALSE(preview->showOriginal());
    window_.activatePreview();
    ASSERT_EQ(window_.centralPage(), int(FilterWindow::PreviewPage));
    QTest::keyClick(&window_, Qt::Key_Backslash, Qt::ShiftModifier);
    EXPECT_TRUE(preview->showOriginal());
    QTest::keyClick(&window_, Qt::Key_Backslash, Qt::ShiftModifier);
    EXPECT_FALSE(preview->showOriginal());
}

TEST_F(ActionCatalogueKeys, CtrlIStepsTheInfoOverlayThroughItsThreeStates)
{
    MainWidget* preview = window_.previewArea();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->hasInfoOverlay());
    const int first = preview->displayState();
    for (int press = 1; press <= 3; ++press) {
        QTest::keyClick(&window_, Qt::Key_I, Qt::ControlModifier);
        EXPECT_EQ(preview->displayState(), (first + press) % 3) << press;
    }
}

// Ctrl+E and a quick export while an export runs start nothing: a new run
// would take over the running one's counters. The window says why.
TEST_F(ActionCatalogueKeys, AnotherExportWhileOneRunsIsRefusedWithANotice)
{
    auto* app = BaseGraphicsApplication::app();
    ASSERT_TRUE(app && app->exporter());
    Exporter& exporter = *app->exporter();
    RecordingRenderServer server;
    exporter.setRenderServer(&server);
    exporter.setLaunchModeQuery([] { return int(Exporter::Standalone); });
    auto dialogs = std::make_shared<int>(0);
    exporter.setSaveDialogRunner([dialogs](const QList<MediaItemPtr>&, ImageSaveOptions&) {
        ++*dialogs;
        return false;
    });
    const auto unset = qScopeGuard([&] {
        exporter.OnCancelExport();
        exporter.setRenderServer(nullptr);
        exporter.setLaunchModeQuery({});
        exporter.setSaveDialogRunner({});
    });
    NotificationManager notices(nullptr);
    window_.setNotificationManager(&notices);
    const auto noNotices = qScopeGuard([&] {
        window_.setNotificationManager(nullptr);
        notices.closeAll();
    });
    const QList<MediaItemPtr> running = window_.mediaItemsModel()->selectedMediaItems().mid(0, 1);
    ASSERT_EQ(running.size(), 1);
    ImageSaveOptions options;
    options.fileType = 4;
    ASSERT_TRUE(exporter.exportItemsToPaths(running, {folder_.filePath("running.tif")}, options));
    ASSERT_TRUE(exporter.isExporting());

    const QString refusal = "An export job is currently in progress.  Please wait for this to finish before "
                            "exporting more images.";
    QTest::keyClick(&window_, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(*dialogs, 0);
    EXPECT_TRUE(shownNoticeTexts(notices).contains(refusal));
    notices.closeAll();
    window_.quickExport(0);
    EXPECT_TRUE(shownNoticeTexts(notices).contains(refusal));
    // The running export is the only one asked of the cache, and still runs.
    EXPECT_EQ(server.submitted.size(), 1);
    EXPECT_TRUE(exporter.isExporting());

    server.deliver(0, RecordingRenderServer::greyImage(600, 400));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !exporter.isExporting(); }, 20000));
    EXPECT_TRUE(QFileInfo::exists(folder_.filePath("running.tif")));
    // Once it has ended the command goes ahead (to the dialog, closed here).
    QTest::keyClick(&window_, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(*dialogs, 1);
}

// Many more images than the grid shows at once.
class ActionCataloguePageKeys : public ActionCatalogueKeys
{
protected:
    void SetUp() override
    {
        images_ = 150;
        ActionCatalogueKeys::SetUp();
    }
};

TEST_F(ActionCataloguePageKeys, ThePageKeysScrollTheGridAPageAtATime)
{
    ThumbnailGroupView* grid = window_.gridView();
    ASSERT_NE(grid, nullptr);
    QScrollBar* bar = grid->verticalScrollBar();
    // Larger thumbnails, fewer to a page.
    for (int step = 0; step < 6; ++step)
        QTest::keyClick(&window_, Qt::Key_Up, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 2 * bar->pageStep(); }, 5000));
    bar->setValue(0);

    // The current photograph goes with the page, and stays in view.
    QItemSelectionModel* selection = window_.mediaItemsModel()->selectionModel();
    const auto current = [&] { return grid->positionForIndex(selection->currentIndex()); };
    const auto inView = [&] {
        const QRectF cell = grid->group()->mapRectToScene(grid->group()->geometryFor(current()));
        return grid->viewport()->rect().intersects(grid->mapFromScene(cell).boundingRect());
    };
    QTest::keyClick(&window_, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(current(), 0);
    QTest::keyClick(&window_, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->pageStep());
    EXPECT_GT(current(), 0);
    EXPECT_TRUE(inView());
    QTest::keyClick(&window_, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(current(), images_ - 1);
    QTest::keyClick(&window_, Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), bar->maximum() - bar->pageStep());
    EXPECT_LT(current(), images_ - 1);
    EXPECT_TRUE(inView());
    QTest::keyClick(&window_, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(current(), 0);
}

// Two presets of the user's beside the images.
class ActionCataloguePresetKeys : public ActionCatalogueKeys
{
protected:
    void SetUp() override
    {
        registerEditParameters();
        ASSERT_TRUE(QDir().mkpath(SettingsManager::defaultUserSettingsFolder()));
        for (const QString& file : presetFiles()) {
            MediaParams look;
            look.setValue(fourCharCode("EXva"), 30);
            look.setSettingInfo(QFileInfo(file).completeBaseName().section(QStringLiteral("__"), 1),
                                QStringLiteral("Steps"), QString());
            ASSERT_TRUE(look.saveToFile(file, QStringLiteral("Lumivane")));
        }
        ActionCatalogueKeys::SetUp();
    }
    void TearDown() override
    {
        ActionCatalogueKeys::TearDown();
        for (const QString& file : presetFiles())
            QFile::remove(file);
    }
    // The preset browser's scene once the library has read both presets.
    SettingsScene* loadedScene()
    {
        SettingsWidget* browser = window_.presetBrowser();
        SettingsManager* library = window_.presets()->settingsLibrary();
        if (!browser || !QTest::qWaitFor([&] { return !library->isVerifying(); }, 20000))
            return nullptr;
        SettingsScene* scene = browser->scene();
        return QTest::qWaitFor([&] { return scene->settingKeys().size() >= 2; }, 10000) ? scene : nullptr;
    }
    static QStringList presetFiles()
    {
        const QString user = SettingsManager::defaultUserSettingsFolder();
        return { user + QStringLiteral("/Steps__Harbour Dawn.r1o"), user + QStringLiteral("/Steps__Harbour Dusk.r1o") };
    }
};

TEST_F(ActionCataloguePresetKeys, PeriodAndCommaStepThroughThePresets)
{
    SettingsScene* scene = loadedScene();
    ASSERT_NE(scene, nullptr);
    const QStringList keys = scene->settingKeys();

    // Without a choice "." starts at the first preset, then goes on.
    QTest::keyClick(&window_, Qt::Key_Period);
    EXPECT_EQ(scene->selectedKey(), keys.at(0));
    QTest::keyClick(&window_, Qt::Key_Period);
    EXPECT_EQ(scene->selectedKey(), keys.at(1));
    QTest::keyClick(&window_, Qt::Key_Comma);
    EXPECT_EQ(scene->selectedKey(), keys.at(0));
}

// Moving through the grid, the browser marks the preset each image carries
// and none on an image without one.
TEST_F(ActionCataloguePresetKeys, TheBrowserMarksThePresetOfEachImageMadeCurrent)
{
    SettingsScene* scene = loadedScene();
    ASSERT_NE(scene, nullptr);
    const QStringList keys = scene->settingKeys();
    // The arrows step through the images wherever the focus is.
    const auto step = [&](Qt::Key key) {
        QTest::keyClick(&window_, key);
        QCoreApplication::processEvents();
    };
    // The first image alone takes the first preset, the second the second.
    model_.selectionModel()->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(&window_, Qt::Key_Period);
    ASSERT_EQ(scene->selectedKey(), keys.at(0));
    step(Qt::Key_Right);
    EXPECT_TRUE(scene->selectedKey().isEmpty());
    QTest::keyClick(&window_, Qt::Key_Period);
    QTest::keyClick(&window_, Qt::Key_Period);
    ASSERT_EQ(scene->selectedKey(), keys.at(1));

    const struct
    {
        Qt::Key key;
        int current;
        QString marked;
    } moves[] = { { Qt::Key_Left, 0, keys.at(0) }, { Qt::Key_Right, 1, keys.at(1) }, { Qt::Key_Right, 2, QString() },
                  { Qt::Key_Left, 1, keys.at(1) } };
    for (const auto& move : moves) {
        step(move.key);
        ASSERT_EQ(model_.selectionModel()->currentIndex(), model_.index(move.current, 0));
        EXPECT_EQ(scene->selectedKey(), move.marked) << move.current;
    }
    window_.presetBrowser()->grab().save(UiGrab::keptPath(QStringLiteral("presets-marked-for-current")));

    // An edit after the preset makes the look the user's: no preset marked,
    // now or when the image is current again.
    window_.OnUIParameterChanged(fourCharCode("EXva"), 55);
    EXPECT_TRUE(scene->selectedKey().isEmpty());
    step(Qt::Key_Left);
    step(Qt::Key_Right);
    ASSERT_EQ(model_.selectionModel()->currentIndex(), model_.index(1, 0));
    EXPECT_TRUE(scene->selectedKey().isEmpty());
    // A reset of the first image likewise.
    step(Qt::Key_Left);
    ASSERT_EQ(scene->selectedKey(), keys.at(0));
    window_.actions()->action(QStringLiteral("reset"))->trigger();
    EXPECT_TRUE(scene->selectedKey().isEmpty());
}

// A preset's hover preview ends when the pointer leaves the window, and
// when the grid moves on to another image (it would show the preset there).
TEST_F(ActionCataloguePresetKeys, LeavingTheWindowOrMovingInTheGridEndsAHoverPreview)
{
    SettingsScene* scene = loadedScene();
    ASSERT_NE(scene, nullptr);
    const QStringList keys = scene->settingKeys();
    const auto hover = [&](const QString& key) {
        scene->enableDelayedHovering();
        scene->startHoverPreview(key);
        return scene->isHoverPreviewing();
    };

    ASSERT_TRUE(hover(keys.at(0)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&window_, &leave);
    EXPECT_FALSE(scene->isHoverPreviewing());

    ThumbnailGroupView* grid = window_.gridView();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(hover(keys.at(1)));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_NE(model_.selectionModel()->currentIndex(), model_.index(0, 0)) << "the grid moved";
    EXPECT_FALSE(scene->isHoverPreviewing());
}

} // namespace

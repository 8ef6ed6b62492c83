// The window's connections between its parts, one row each over the editing
// window with an image open: the sender's signal, brought about as a user
// does where a key or command gives it, reaches its receiver, and the
// receiver's state says so. A new user folder moves the preset library, the
// shared settings and the watermark images.
#include "BaseGraphicsApplication.h"
#include "BrushStroke.h"
#include "ControlPanel.h"
#include "CreateGeneralFilter.h"
#include "DockMaster.h"
#include "EditParameterKeys.h"
#include "GeneralPreferences.h"
#include "ImageMediaItem.h"
#include "LumivaneWindow.h"
#include "MainGraphicsView.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaParams.h"
#include "MetadataEditBar.h"
#include "OneImageWindow.h"
#include "PixelPickHandler.h"
#include "PreCacheSpeculator.h"
#include "ProductFolders.h"
#include "FourCharCode.h"
#include "SecondaryWindow.h"
#include "SettingsManager.h"
#include "SettingsWidget.h"
#include "SharedSettings.h"
#include "SingleLayer.h"
#include "StrokeList.h"
#include "WatermarkPresetManager.h"
#include "WindowConfiguration.h"
#include "WindowPresets.h"
#include "WindowTestItems.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct WiringRow
{
    const char* name;
    // The receiver's state before the signal; the test fails unless it holds.
    std::function<bool(LumivaneWindow&)> before;
    // Brings the sender's signal about.
    std::function<void(LumivaneWindow&)> fire;
    // The receiver's state once the signal arrived; polled, so it only looks.
    std::function<bool(LumivaneWindow&)> reached;
    // What follows once it was reached (none: nothing); the test fails unless it holds.
    std::function<bool(LumivaneWindow&)> after;
};

int editBarMode(LumivaneWindow& window)
{
    auto* bar = window.findChild<MetadataEditBar*>(QStringLiteral("metadataEditBar"));
    return bar ? bar->mode() : -1;
}

// With the secondary display on, the main window keeps the grid.
bool secondaryDisplayOnOverTheGrid(LumivaneWindow& window)
{
    WindowConfiguration* configuration = window.windowConfiguration();
    if (!configuration)
        return false;
    configuration->topDockAction()->setChecked(false);
    if (!configuration->dualWindowsAction()->isChecked())
        configuration->dualWindowsAction()->trigger();
    SecondaryWindow* secondary = window.secondaryWindow();
    return secondary && QTest::qWaitForWindowExposed(secondary)
           && waitForCondition([&] { return window.centralPage() == FilterWindow::GridPage; }, 5000);
}

QWidget* previewViewport(LumivaneWindow& window)
{
    return window.previewArea()->mainView()->graphicsView()->viewport();
}

PreCacheSpeculator* idleSpeculator(LumivaneWindow& window)
{
    PreCacheSpeculator* speculator = window.preCacheSpeculator();
    if (!speculator || !waitForCondition([speculator] { return !speculator->isRendering(); }))
        return nullptr;
    return speculator;
}

const WiringRow kRows[] = {
    // The bar over the grid shows the editing controls while the secondary
    // display has no top dock (mode 2); with it, the library's (mode 0).
    { "TopDockChoosesTheEditBarsMode",
      [](LumivaneWindow& w) { return secondaryDisplayOnOverTheGrid(w) && editBarMode(w) == 2; },
      [](LumivaneWindow& w) { w.windowConfiguration()->topDockAction()->trigger(); },
      [](LumivaneWindow& w) { return editBarMode(w) == 0; },
      {} },
    // Backslash held over the preview shows the original: a colour pick
    // under way pauses meanwhile and goes on once the key is let go.
    { "ShowOriginalPausesColourPicking",
      [](LumivaneWindow& w) {
          PixelPickHandler* picker = w.pixelPickHandler();
          if (!picker)
              return false;
          previewViewport(w)->setFocus();
          picker->startPicking(PixelPickHandler::Eyedropper);
          return picker->isPicking() && !picker->isPaused()
                 && QTest::qWaitFor([&w] { return previewViewport(w)->hasFocus(); }, 3000);
      },
      [](LumivaneWindow& w) { QTest::keyPress(previewViewport(w), Qt::Key_Backslash); },
      [](LumivaneWindow& w) {
          PixelPickHandler* picker = w.pixelPickHandler();
          return picker->isPaused() && !picker->isPicking();
      },
      [](LumivaneWindow& w) {
          PixelPickHandler* picker = w.pixelPickHandler();
          QTest::keyRelease(previewViewport(w), Qt::Key_Backslash);
          const bool resumed = !picker->isPaused() && picker->isPicking();
          picker->cancelPicking();
          return resumed;
      } },
    // A new geometry of the preview plans the pre-cache again at once.
    { "PreviewGeometryReplansThePreCache",
      [](LumivaneWindow& w) { return idleSpeculator(w) != nullptr; },
      [](LumivaneWindow& w) { emit w.previewArea()->currentGeometryUpdated(); },
      [](LumivaneWindow& w) { return w.preCacheSpeculator()->isRendering(); },
      {} },
    // An edit made over the grid (it may reach many images) plans the
    // pre-cache again.
    { "AnEditOverTheGridReplansThePreCache",
      [](LumivaneWindow& w) {
          w.gridAction()->trigger();
          return w.centralPage() == FilterWindow::GridPage && idleSpeculator(w) != nullptr;
      },
      [](LumivaneWindow& w) { w.OnUIParameterChanged(fourCharCode("CFex"), QVariant(0.4)); },
      [](LumivaneWindow& w) { return w.preCacheSpeculator()->isRendering(); },
      {} },
    // A reset (Ctrl+R) takes the selection back to neutral: the pre-cache
    // is planned again for the edits it left.
    { "AResetReplansThePreCache",
      [](LumivaneWindow& w) {
          w.gridAction()->trigger();
          w.OnUIParameterChanged(fourCharCode("CFex"), QVariant(0.4));
          return w.centralPage() == FilterWindow::GridPage && idleSpeculator(w) != nullptr;
      },
      [](LumivaneWindow& w) { QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier); },
      [](LumivaneWindow& w) { return w.preCacheSpeculator()->isRendering(); },
      {} },
    // "Search Presets" asks for the presets' dock: an unlatched left dock
    // latches open, a closed presets panel opens, and the keys go to the
    // search field.
    { "SearchPresetsOpensThePresetsDockAndPanel",
      [](LumivaneWindow& w) {
          DockMaster* docks = w.dockMaster();
          ControlPanel* panel = w.presetBrowserPanel();
          if (!docks || !panel || !w.presetBrowser() || !docks->isDockVisible(DockSide::DockLeft))
              return false;
          if (docks->isLatched(DockSide::DockLeft))
              docks->toggleLatch(DockSide::DockLeft);
          panel->setExpanded(false, false);
          return !docks->isLatched(DockSide::DockLeft) && !panel->isExpanded();
      },
      [](LumivaneWindow& w) { w.presetBrowser()->searchAction()->trigger(); },
      [](LumivaneWindow& w) {
          return w.dockMaster()->isLatched(DockSide::DockLeft) && w.presetBrowserPanel()->isExpanded()
                 && w.presetBrowser()->searchField()->hasFocus();
      },
      {} },
};

class LumivaneWindowWiring : public ::testing::TestWithParam<WiringRow>
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        QSettings().remove(QStringLiteral("WindowConfiguration"));
        QSettings().remove(QStringLiteral("SecondaryWindow"));
        ASSERT_TRUE(w_.openJpeg(QStringLiteral("quay.jpg"), QStringLiteral("gradient:#203040-#c0a070")));
        QApplication::setActiveWindow(&w_.window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w_.window));
    }

    void TearDown() override
    {
        if (WindowConfiguration* configuration = w_.window.windowConfiguration())
            if (configuration->dualWindowsAction()->isChecked())
                configuration->dualWindowsAction()->trigger();
        QSettings().remove(QStringLiteral("WindowConfiguration"));
        QSettings().remove(QStringLiteral("SecondaryWindow"));
    }

    OneImageWindow w_;
};

TEST_P(LumivaneWindowWiring, TheSignalReachesItsReceiver)
{
    const WiringRow& row = GetParam();
    LumivaneWindow& window = w_.window;
    ASSERT_TRUE(row.before(window));
    row.fire(window);
    EXPECT_TRUE(waitForCondition([&] { return row.reached(window); }, 3000));
    if (row.after) {
        EXPECT_TRUE(row.after(window));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LumivaneWindowWiring, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<WiringRow>& info) { return std::string(info.param.name); });

class LumivaneWindowUserFolder : public LumivaneWindowWiring
{
protected:
    void TearDown() override
    {
        // The run's own user folder again, for the tests that follow.
        QSettings().remove(SettingsKey::UserFolder);
        w_.window.UserFolderPathChanged();
        LumivaneWindowWiring::TearDown();
    }
};

// The General page's new user folder moves the preset library, the shared
// settings file and the watermark images there at once: a preset and a
// watermark image already in the new folder are listed.
TEST_F(LumivaneWindowUserFolder, ANewUserFolderMovesThePresetsSettingsAndWatermarks)
{
    LumivaneWindow& window = w_.window;
    std::unique_ptr<PreferencesPane> pane(window.createPreferencesPane(QStringLiteral("General")));
    auto* page = qobject_cast<GeneralPreferences*>(pane.get());
    ASSERT_TRUE(page);
    SettingsManager* library = window.presets()->settingsLibrary();
    auto* watermarks = window.presets()->managerOf<WatermarkPresetManager>();
    ASSERT_TRUE(library && watermarks);
    QTemporaryDir moved;
    ASSERT_TRUE(moved.isValid());
    const QString product = moved.path() + QStringLiteral("/Lumivane Software/Lumivane X7");
    ASSERT_NE(SharedSettings::filePath(), product + QStringLiteral("/SharedSettings.ini"));
    const QString presets = product + QStringLiteral("/Lumivane");
    ASSERT_TRUE(QDir().mkpath(presets));
    MediaParams preset;
    preset.setValue(MediaParams::stringToKey(QStringLiteral("CFex")), 0.5);
    preset.setSettingInfo(QStringLiteral("Moved Along"), QStringLiteral("Carried"), QString());
    ASSERT_TRUE(preset.saveToFile(presets + QStringLiteral("/carried.r1o"), "Lumivane"));
    const QString images = product + QStringLiteral("/WatermarkPreset");
    ASSERT_TRUE(QDir().mkpath(images));
    ASSERT_EQ(QProcess::execute("convert", { "-size", "16x16", "xc:white", images + QStringLiteral("/mark.png") }),
              0);
    ASSERT_FALSE(library->contains(QStringLiteral("</carried.r1o")));

    // As the page does once the user agreed: the folder written, then the signal.
    QSettings().setValue(SettingsKey::UserFolder, moved.path());
    ASSERT_EQ(userProductFolder(), product);
    emit page->UserFolderPathChanged();

    EXPECT_EQ(SharedSettings::filePath(), product + QStringLiteral("/SharedSettings.ini"));
    EXPECT_EQ(library->userSettingsFolder(), presets);
    EXPECT_TRUE(waitForCondition([library] { return library->contains(QStringLiteral("</carried.r1o")); }, 5000))
        << library->keys().join(' ').toStdString();
    EXPECT_EQ(watermarks->imageFolder(), images);
    EXPECT_EQ(watermarks->imageFileNames(), QStringList{ QStringLiteral("mark.png") });
}

} // namespace

// A new crop set from the controls moves the brushed mask of the image with
// it, as the whole-edit filter remaps it.
TEST_F(LumivaneWindowWiring, ANewCropMovesTheBrushedMask)
{
    const std::unique_ptr<IGeneralFilter> general = CreateGeneralFilter(0);
    ASSERT_TRUE(general);
    LumivaneWindow& window = w_.window;
    BrushStroke brush(QPolygonF({ QPointF(0.25, 0.5) }));
    StrokeList strokes(false);
    strokes.addStroke(brush);
    window.OnUIParameterChanged(EditKey::BrushStrokes, QVariant::fromValue(strokes));
    window.OnUIParameterChanged(EditKey::CropAndRotation, QStringLiteral("{0,0,0,0.5,1}"));

    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(window.currentMediaItem());
    ASSERT_TRUE(image);
    const StrokeList moved = StrokeList::fromVariant(image->params().value(EditKey::BrushStrokes));
    ASSERT_EQ(moved.count(), 1);
    const auto& stroke = static_cast<const BrushStroke&>(*moved.strokes().first());
    EXPECT_NEAR(stroke.points().first().x(), 0.5, 1e-3);
    EXPECT_NEAR(stroke.points().first().y(), 0.5, 1e-3);
}

// A texture the user placed freely stays on the same part of the picture
// when the crop changes; the border, fitted to the frame, stays as it was.
TEST_F(LumivaneWindowWiring, ANewCropKeepsAFreelyPlacedTextureOnThePicture)
{
    const std::unique_ptr<IGeneralFilter> general = CreateGeneralFilter(0);
    ASSERT_TRUE(general);
    LumivaneWindow& window = w_.window;
    SingleLayer texture;
    texture.moveFreely = true;
    texture.loadOffsetX = -0.5f;
    SingleLayer border;
    border.loadOffsetX = -0.5f;
    window.OnUIParameterChanged(fourCharCode("TLLy"), texture.toString());
    window.OnUIParameterChanged(fourCharCode("TBLy"), border.toString());
    window.OnUIParameterChanged(EditKey::CropAndRotation, QStringLiteral("{0,0,0,0.5,1}"));

    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(window.currentMediaItem());
    ASSERT_TRUE(image);
    SingleLayer moved;
    moved.fromString(image->params().value(fourCharCode("TLLy")).toString());
    // A quarter of the width left of the centre is the centre of the left half.
    EXPECT_NEAR(moved.loadOffsetX, 0.0, 1e-3);
    EXPECT_GT(moved.zoom, 1.0f);
    EXPECT_EQ(image->params().value(fourCharCode("TBLy")).toString(), border.toString());
}

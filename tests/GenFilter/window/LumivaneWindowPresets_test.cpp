// The preset browser in the assembled editing window over two real JPEGs:
// it sits in its own side panel over the window's settings library, renders
// its tiles on the current image through the media cache, and a click on a
// preset gives both selected images its values as one undo step. The
// window's preferences offer the "Camera Presets" page over its managers.
#include "PresetCategoryClicks.h"
#include "UiGrab.h"
#include "CameraPreset.h"
#include "CameraPresetWidget.h"
#include "CameraPresetsPreferences.h"
#include "ControlPanel.h"
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "LayersPanel.h"
#include "LumivaneWindow.h"
#include "MainWidget.h"
#include "MediaFile.h"
#include "MediaParams.h"
#include "PanelMaster.h"
#include "PreferencesManager.h"
#include "SettingThumbnail.h"
#include "SettingsManager.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"
#include "SimpleMediaItemsModel.h"
#include "Undoer.h"
#include "WindowPreferences.h"
#include "WindowPresets.h"

#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int Amount = fourCharCode("EXva");

std::shared_ptr<ImageMediaItem> jpeg(const QString& folder, const QString& name)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(600, 400));
    item->setMasterId(item->id());
    MediaFile file(FilePathString(folder + QLatin1Char('/'), name));
    file.setFileType(3);
    item->setMediaFile(file);
    item->setFolder(folder + QLatin1Char('/'));
    item->setFileName(name);
    item->setFilled(true);
    return item;
}

// The assembled window shown over two grey JPEGs, both selected, the first
// current, beside a library holding the user preset Dark Corners.
class LumivaneWindowPresetClicks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerEditParameters();
        ASSERT_TRUE(QDir().mkpath(user_));
        MediaParams look;
        look.setValue(Amount, 45);
        look.setSettingInfo(QStringLiteral("Dark Corners"), QStringLiteral("Looks"), QString());
        ASSERT_TRUE(look.saveToFile(preset_, QStringLiteral("Lumivane")));

        for (const char* name : {"dark.jpg", "light.jpg"}) {
            ASSERT_EQ(QProcess::execute("convert", {"-size", "600x400", "xc:#707070", folder_.filePath(name)}), 0);
            items << jpeg(folder_.path(), QLatin1String(name));
            model.appendMediaItem(items.last());
        }
        attachWindow(window, model, undoer);
        window.Init();
        window.resize(1400, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        browser = window.presetBrowser();
        ASSERT_TRUE(browser);
        ASSERT_TRUE(window.panelMaster());
        EXPECT_EQ(window.panelMaster()->panel(QStringLiteral("Presets")), window.presetBrowserPanel());
        SettingsManager* library = window.presets()->settingsLibrary();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !library->isVerifying(); }, 20000));
        scene = browser->scene();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const QString& key : scene->settingKeys())
                    if (scene->thumbnail(key)->name() == QLatin1String("Dark Corners"))
                        tile = scene->thumbnail(key);
                return tile != nullptr;
            },
            10000));

        QItemSelectionModel* selection = model.selectionModel();
        selection->select(QItemSelection(model.index(0, 0), model.index(1, 0)), QItemSelectionModel::ClearAndSelect);
        selection->setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
        EXPECT_EQ(scene->currentItem(), window.currentMediaItem());
    }
    // Not left to the later tests of the process, which count their own presets.
    void TearDown() override { QFile::remove(preset_); }

    const QString user_ = SettingsManager::defaultUserSettingsFolder();
    const QString preset_ = user_ + QStringLiteral("/Looks__Dark Corners.r1o");
    QTemporaryDir folder_;
    SimpleMediaItemsModel model;
    QList<std::shared_ptr<ImageMediaItem>> items;
    Undoer undoer;
    LumivaneWindow window{nullptr, nullptr};
    SettingsWidget* browser = nullptr;
    SettingsScene* scene = nullptr;
    SettingThumbnail* tile = nullptr;
};

TEST_F(LumivaneWindowPresetClicks, AClickedPresetReachesBothSelectedImagesAsOneUndoStepAndTheTilesRender)
{
    QItemSelectionModel* selection = model.selectionModel();
    // The browser's side panel shown, its tile renders on the current image.
    window.presetBrowserPanel()->show();
    browser->show();
    // A first start: every category closed until the user opens one.
    UiGrab::of(*browser, "first-start");
    ASSERT_TRUE(openCategoryOf(browser, tile->settingId()));
    scene->updateVisibleThumbnails();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tile->needsRender(); }, 30000));
    EXPECT_EQ(tile->image().size(), scene->thumbnailPixelSize());
    // The JPEG's own grey, not the light grey placeholder.
    ASSERT_TRUE(scene->currentItem());
    const QImage shown = tile->image();
    EXPECT_NEAR(qGray(shown.pixel(shown.width() / 2, shown.height() / 2)), 0x70, 24);
    browser->grab().save(QDir::temp().filePath(QStringLiteral("presets-in-window.png")));

    const int steps = undoer.undoCount();
    scene->setCurrentSetting(tile->settingId(), false, false, true);
    for (int i : {0, 1}) {
        EXPECT_EQ(items.at(i)->params().value(Amount).toInt(), 45) << i;
        EXPECT_EQ(items.at(i)->history().entries().list.last().description, QStringLiteral("Dark Corners")) << i;
    }
    EXPECT_EQ(undoer.undoCount(), steps + 1);
    window.Undo();
    EXPECT_EQ(items.at(1)->params().value(Amount).toInt(), 0);

    // "New Layer with Preset": a new layer in each selected image takes the
    // preset, the first layer keeps its own values, all in one step.
    ASSERT_TRUE(window.layersPanel());
    // The undo gave back the selection as it was before the step.
    selection->select(QItemSelection(model.index(0, 0), model.index(1, 0)), QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
    const int layers = items.at(0)->params().layerCount();
    const int before = undoer.undoCount();
    emit scene->appendLayer();
    scene->setCurrentSetting(tile->settingId(), false, true, false);
    for (int i : {0, 1}) {
        const MediaParams edit = items.at(i)->params();
        ASSERT_EQ(edit.layerCount(), layers + 1) << i;
        EXPECT_EQ(edit.currentLayerIndex(), layers) << i;
        EXPECT_EQ(edit.value(Amount, layers).toInt(), 45) << i;
        EXPECT_EQ(edit.value(Amount, 0).toInt(), 0) << i;
    }
    EXPECT_EQ(undoer.undoCount(), before + 1);
    EXPECT_EQ(items.at(0)->history().entries().list.last().description, QStringLiteral("Dark Corners"));
    window.Undo();
    EXPECT_EQ(items.at(0)->params().layerCount(), layers);

    // The preview area's auditions mark the tile for as long as they run.
    ASSERT_TRUE(window.previewArea());
    emit window.previewArea()->auditioningSettingBegan(tile->settingId());
    EXPECT_TRUE(scene->auditionMarker(tile->settingId()));
    emit window.previewArea()->auditioningSettingEnded(tile->settingId());
    EXPECT_FALSE(scene->auditionMarker(tile->settingId()));
}

// Undo and redo take the browser's mark off, then the library marks the
// preset the restored edit carries, both still inside the replay: undoing a
// clicked preset leaves none marked, redoing it marks it again.
TEST_F(LumivaneWindowPresetClicks, UndoAndRedoTakeTheMarkOffThenMarkThePresetTheImageCarries)
{
    window.presetBrowserPanel()->show();
    browser->show();
    ASSERT_TRUE(openCategoryOf(browser, tile->settingId()));
    QCoreApplication::processEvents();
    QGraphicsView* view = browser->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(tile->sceneBoundingRect().center()));
    ASSERT_EQ(items.at(1)->params().value(Amount).toInt(), 45);
    ASSERT_EQ(scene->selectedKey(), tile->settingId());
    const int steps = undoer.undoCount();

    // What the browser hears, and whether the window still replays then.
    QStringList heard;
    const auto note = [&](const QString& what) {
        heard << what + (window.undoRedoInProgress() ? QStringLiteral(" in the replay") : QStringLiteral(" after"));
    };
    QObject::connect(scene, &SettingsScene::selectionCleared, &window, [&] { note(QStringLiteral("cleared")); });
    QObject::connect(scene, &SettingsScene::userSettingSelected, &window, [&] { note(QStringLiteral("marked")); });
    QObject::connect(scene, &SettingsScene::factorySettingSelected, &window, [&] { note(QStringLiteral("marked")); });
    const struct
    {
        bool undo;
        int amount;
        QString marked;
        QStringList last;
    } cases[] = {
        { true, 0, QString(), { "cleared in the replay" } },
        { false, 45, tile->settingId(), { "cleared in the replay", "marked in the replay" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.undo ? "undo" : "redo");
        heard.clear();
        if (c.undo)
            window.Undo();
        else
            window.Redo();
        EXPECT_EQ(items.at(1)->params().value(Amount).toInt(), c.amount);
        EXPECT_EQ(scene->selectedKey(), c.marked);
        const std::string all = heard.join(", ").toStdString();
        EXPECT_EQ(heard.mid(heard.size() - c.last.size()).join(", ").toStdString(), c.last.join(", ").toStdString())
            << all;
        EXPECT_FALSE(heard.join(", ").contains(QStringLiteral("after"))) << all;
        if (c.undo)
            UiGrab::of(*browser, "after-undo");
    }
    EXPECT_EQ(undoer.undoCount(), steps);
}

TEST(LumivaneWindowPresets, TheCameraPresetsPageIsAPreferencesPageOfferingTheCurrentImagesCamera)
{
    registerEditParameters();
    SimpleMediaItemsModel model;
    auto item = jpeg(QStringLiteral("/photos"), QStringLiteral("raw.jpg"));
    ImageMediaItemMetadata facts;
    facts.cameraModel = QStringLiteral("X-T5");
    facts.lensName = QStringLiteral("XF 33mm");
    item->setMetadata(facts);
    model.appendMediaItem(item);
    Undoer undoer;
    LumivaneWindow window{nullptr, nullptr};
    attachWindow(window, model, undoer);
    window.Init();
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);

    ASSERT_TRUE(window.preferences());
    EXPECT_TRUE(window.preferences()->manager()->hasPane(QStringLiteral("Camera Presets")));
    std::unique_ptr<PreferencesPane> pane(window.createCameraPresetsPane());
    auto* page = qobject_cast<CameraPresetsPreferences*>(pane.get());
    ASSERT_TRUE(page);
    page->show();
    const int rules = page->ruleWidgets().size();
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("addCameraPresetButton")), Qt::LeftButton);
    ASSERT_EQ(page->ruleWidgets().size(), rules + 1);
    EXPECT_EQ(page->ruleWidgets().last()->preset()->presetName(), QStringLiteral("X-T5"));
}

} // namespace

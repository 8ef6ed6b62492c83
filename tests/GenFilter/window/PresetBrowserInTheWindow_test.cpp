// The preset browser beside the real editing window and its item model: a
// click on a preset gives every selected image the preset's values in one
// undo step, and undo takes them back.
#include "CategoryObject.h"
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "FilterWindow.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaItemsSelectionModel.h"
#include "SettingThumbnail.h"
#include "SettingsManager.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"
#include "SimpleMediaItemsModel.h"
#include "TestItems.h"
#include "UiGrab.h"
#include "UiInput.h"
#include "Undoer.h"

#include <QDir>
#include <QGraphicsView>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QMenu>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace {

constexpr int Amount = fourCharCode("EXva");
constexpr int Size = fourCharCode("EXvs");

// Three images, the first two selected, beside a browser holding the
// preset Dark Corners.
class PresetBrowserInTheWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerEditParameters();
        QDir().mkpath(factory_);
        QDir().mkpath(user_);
        MediaParams preset;
        preset.setValue(Amount, 45);
        preset.setValue(Size, 70);
        preset.setSettingInfo(QStringLiteral("Dark Corners"), QStringLiteral("Looks"), QString());
        ASSERT_TRUE(preset.saveToFile(factory_ + QStringLiteral("/Looks__Dark Corners.r1o"), QStringLiteral("Lumivane")));
        MediaParams mono;
        mono.setValue(Amount, 10);
        mono.setSettingInfo(QStringLiteral("Black & White"), QStringLiteral("Black & White"), QString());
        ASSERT_TRUE(mono.saveToFile(factory_ + QStringLiteral("/Black & White__Black & White.r1o"),
                                    QStringLiteral("Lumivane")));

        // Real files: the window drops what it cannot find on disk.
        QImage picture(600, 400, QImage::Format_RGB32);
        picture.fill(QColor(120, 110, 100));
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            ASSERT_TRUE(picture.save(root_.path() + QLatin1Char('/') + QLatin1String(name)));
            auto item = makeItem(root_.path() + QLatin1Char('/'), QLatin1String(name));
            item->setFilled(true);
            item->setParams(MediaParams());
            items_ << item;
            model_.appendMediaItem(item);
        }
        attachWindow(window_, model_, undoer_);
        auto* selection = qobject_cast<MediaItemsSelectionModel*>(model_.selectionModel());
        QItemSelection two;
        two.select(model_.index(0, 0), model_.index(1, 0));
        selection->select(two, QItemSelectionModel::ClearAndSelect);
        selection->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::NoUpdate);

        library_ = std::make_unique<SettingsManager>(factory_, user_);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !library_->isVerifying(); }, 10000));
        panel_ = std::make_unique<SettingsWidget>(library_.get(), &window_);
        // What the window's assembly wires: the library's parameters and the
        // browser's undo step.
        QObject::connect(library_.get(), &SettingsManager::newParametersFromSettingsManager, &window_,
                         [this](const MediaParamsPtr& params, bool layerHandled, bool userSelected) {
                             window_.onNewParametersFromSettingsManager(*params, layerHandled, userSelected);
                         });
        QObject::connect(panel_.get(), &SettingsWidget::AddUndoStep, &window_, &FilterWindow::AddStepToUndoStack);
        window_.setPresetBrowserForApplied(panel_.get());
        panel_->resize(350, 400);
        panel_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));

        thumb_ = panel_->scene()->thumbnail(QStringLiteral(">/Looks__Dark Corners.r1o"));
        ASSERT_TRUE(thumb_);
        // Which categories open is remembered from the windows before this
        // one; the pointer needs the tile in sight.
        CategoryObject* looks = panel_->scene()->category(QStringLiteral("Looks"));
        ASSERT_TRUE(looks);
        looks->setExpanded(true);
        // As the window does: presets are tried on its current image.
        panel_->setMediaItem(items_.at(0));
        QCoreApplication::processEvents();
    }
    void TearDown() override { panel_.reset(); }

    QPoint tileCentre() const { return panel_->view()->mapFromScene(thumb_->sceneBoundingRect().center()); }

    QTemporaryDir root_;
    const QString factory_ = root_.path() + QStringLiteral("/factory/Lumivane");
    const QString user_ = root_.path() + QStringLiteral("/user/Lumivane");
    SimpleMediaItemsModel model_;
    QList<std::shared_ptr<ImageMediaItem>> items_;
    Undoer undoer_;
    FilterWindow window_{nullptr, nullptr};
    std::unique_ptr<SettingsManager> library_;
    std::unique_ptr<SettingsWidget> panel_;
    SettingThumbnail* thumb_ = nullptr;
};

TEST_F(PresetBrowserInTheWindow, AClickedPresetReachesTheSelectedImagesAsOneUndoStep)
{
    const int steps = undoer_.undoCount();
    QTest::mouseClick(panel_->view()->viewport(), Qt::LeftButton, {}, tileCentre());
    EXPECT_EQ(items_.at(0)->params().value(Amount).toInt(), 45);
    EXPECT_EQ(items_.at(1)->params().value(Size).toInt(), 70);
    EXPECT_EQ(items_.at(2)->params().value(Amount).toInt(), 0);
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    // Each selected image's history names the step after the preset.
    for (int i : {0, 1}) {
        const auto entries = items_.at(i)->history().entries().list;
        ASSERT_FALSE(entries.isEmpty()) << i;
        EXPECT_EQ(entries.last().description, QStringLiteral("Dark Corners")) << i;
    }

    window_.Undo();
    EXPECT_EQ(items_.at(0)->params().value(Amount).toInt(), 0);
    EXPECT_EQ(items_.at(1)->params().value(Size).toInt(), 20);
}

// A preset named "Black & White": its step is named so in the Edit menu,
// the ampersand doubled for the menu rather than taken for an accelerator
// ("Undo Black _White"), and the notice after Undo says it as it stands.
TEST_F(PresetBrowserInTheWindow, APresetsAmpersandStaysInTheNameOfItsUndoStep)
{
    SettingThumbnail* mono = panel_->scene()->thumbnail(QStringLiteral(">/Black & White__Black & White.r1o"));
    ASSERT_TRUE(mono);
    CategoryObject* category = panel_->scene()->category(QStringLiteral("Black & White"));
    ASSERT_TRUE(category);
    category->setExpanded(true);
    QCoreApplication::processEvents();
    QTest::mouseClick(panel_->view()->viewport(), Qt::LeftButton, {},
                      panel_->view()->mapFromScene(mono->sceneBoundingRect().center()));
    ASSERT_EQ(items_.at(0)->params().value(Amount).toInt(), 10);
    QMenu edit;
    QAction* undo = edit.addAction(window_.undoCommandText(true));
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Black && White"));
    // What the menu draws: the text without its accelerator marks.
    EXPECT_EQ(undo->iconText(), QStringLiteral("Undo Black & White"));
    edit.popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.grab().save(UiGrab::keptPath(QStringLiteral("PresetBrowserInTheWindow-undo-black-and-white")));
    edit.hide();
    EXPECT_EQ(FilterWindow::undoStepText(true, undoer_.undoDescription()), QStringLiteral("Undo Black & White"));
}

// A preset applied in place from elsewhere (the metadata panel, a folder's
// preset) is marked in the browser when its first image is selected, and
// only then.
TEST_F(PresetBrowserInTheWindow, APresetAppliedToTheSelectedImageIsMarkedInTheBrowser)
{
    // The window applies presets from the program's library.
    SettingsManager* const before = SettingsManager::instance();
    SettingsManager::setInstance(library_.get());
    auto restore = qScopeGuard([before] { SettingsManager::setInstance(before); });
    const QString key = QStringLiteral(">/Looks__Dark Corners.r1o");
    const struct
    {
        const char* what;
        int row;
        QString marked;
    } cases[] = {
        { "an image not selected", 2, QString() },
        { "the selected image", 0, key },
    };
    for (const auto& c : cases) {
        window_.onSelectSetting({ model_.index(c.row, 0) }, { key });
        ASSERT_TRUE(QTest::qWaitFor([&] { return items_.at(c.row)->params().value(Amount).toInt() == 45; }, 30000))
            << c.what;
        QCoreApplication::processEvents();
        EXPECT_EQ(panel_->scene()->selectedKey(), c.marked) << c.what;
    }
    EXPECT_EQ(items_.at(1)->params().value(Amount).toInt(), 0);
    UiGrab::of(*panel_, QStringLiteral("marked"));
}

// A monitored folder's preset lands on a layer of its own over an image's
// edit; an image without an edit takes it in its base layer.
TEST_F(PresetBrowserInTheWindow, AFolderMonitorsPresetGoesOntoALayerOfItsOwn)
{
    // The window applies presets from the program's library.
    SettingsManager* const before = SettingsManager::instance();
    SettingsManager::setInstance(library_.get());
    auto restore = qScopeGuard([before] { SettingsManager::setInstance(before); });
    const QString key = QStringLiteral(">/Looks__Dark Corners.r1o");
    MediaParams edited;
    edited.setValue(Amount, 10);
    model_.setData(model_.index(2, 0), QVariant::fromValue(edited), MediaItemsModel::ReplaceParamsRole);
    const struct
    {
        int row;
        int layers;
        int baseAmount;
    } cases[] = { { 2, 2, 10 }, { 1, 1, 45 } };
    for (const auto& c : cases) {
        window_.onSelectFolderMonitorSetting(model_.index(c.row, 0), { key });
        const auto edit = [&] { return items_.at(c.row)->params(); };
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const MediaParams now = edit();
            return now.layer(now.layerCount() - 1).values.value(Amount).toInt() == 45;
        }, 30000)) << c.row;
        EXPECT_EQ(edit().layerCount(), c.layers) << c.row;
        EXPECT_EQ(edit().layer(0).values.value(Amount).toInt(), c.baseAmount) << c.row;
    }
}

// Resting the pointer on a preset shows it on the selected images (what their
// renders read) and in the controls without storing it; leaving the browser
// takes it off again, and nothing was written or added to undo.
TEST_F(PresetBrowserInTheWindow, AHoveredPresetShowsOnTheSelectedImagesAndLeavesThemAsTheyWere)
{
    const int steps = undoer_.undoCount();
    QWidget* viewport = panel_->view()->viewport();
    // Into the browser away from the tile, then onto it, as the pointer comes.
    QTest::mouseMove(viewport, QPoint(2, viewport->height() - 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel_->view()->underMouse(); }, 20000));
    QTest::mouseMove(viewport, tileCentre());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel_->scene()->isHoverPreviewing(); }, 20000));

    const auto shown = [this](int i, int key) { return items_.at(i)->renderedParams().value(key).toInt(); };
    const auto stored = [this](int i, int key) { return items_.at(i)->params().value(key).toInt(); };
    EXPECT_EQ(shown(0, Amount), 45);
    EXPECT_EQ(shown(1, Size), 70);
    EXPECT_EQ(shown(2, Amount), 0);
    EXPECT_EQ(window_.currentParams().value(Amount).toInt(), 45);
    for (int i : {0, 1, 2}) {
        EXPECT_EQ(stored(i, Amount), 0) << i;
        EXPECT_EQ(stored(i, Size), 20) << i;
    }

    UiInput::leave(panel_->view());
    EXPECT_FALSE(panel_->scene()->isHoverPreviewing());
    for (int i : {0, 1, 2}) {
        EXPECT_FALSE(items_.at(i)->hasHoverParams()) << i;
        EXPECT_EQ(shown(i, Amount), 0) << i;
        EXPECT_EQ(stored(i, Amount), 0) << i;
        EXPECT_TRUE(items_.at(i)->history().entries().list.isEmpty()) << i;
    }
    EXPECT_EQ(window_.currentParams().value(Amount).toInt(), 0);
    EXPECT_EQ(undoer_.undoCount(), steps);
    UiGrab::of(*panel_, QStringLiteral("after-hover"));
}

} // namespace

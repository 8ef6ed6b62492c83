// The assembled editing window with the catalog-wide undo switched off
// ("DeluxeUndoRedo" false): the per-item undo model takes the edits typed
// into the Basic panel, and Ctrl+Z and Ctrl+Y (Redo's key) move the open image
// back and forward through them, as the slider, the picture and the notice
// show. The settings library is handed the window's model and undo.
#include "ActionCatalogue.h"
#include "BasicPanel.h"
#include "ElidedLabel.h"
#include "FilePathString.h"
#include "FourCharCode.h"
#include "LayersComponent.h"
#include "LayersPanel.h"
#include "LayersTableModel.h"
#include "LumivaneWindow.h"
#include "MainView.h"
#include "MainWidget.h"
#include "NoticeTexts.h"
#include "SettingsManager.h"
#include "SimpleMediaItemsModel.h"
#include "SliderControl.h"
#include "SliderEditBox.h"
#include "UndoRedoModel.h"
#include "Undoer.h"
#include "WindowPresets.h"
#include "WindowTestItems.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int Exposure = fourCharCode("CFex");
const QString kDeluxeKey = QStringLiteral("Debug/DeluxeUndoRedo");

class LumivaneWindowUndoModel : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        QSettings().setValue(kDeluxeKey, false);
        ASSERT_TRUE(folder_.isValid());
        const QString path = folder_.filePath(QStringLiteral("quay.jpg"));
        ASSERT_EQ(QProcess::execute("convert", { "-size", "600x400", "xc:#505050", path }), 0);
        item_ = scannedJpegItem(folder_.path(), QStringLiteral("quay.jpg"), QSize(600, 400));
        item_->setFilePath(FilePathString(path));
        item_->mediaFile().setHash(QUuid::createUuid());
        model_.appendMediaItem(item_);
        // The model only: the window makes its own undo.
        window_ = std::make_unique<LumivaneWindow>(nullptr, nullptr);
        window_->setMediaItemsModel(&model_);
        window_->Init();
        ASSERT_TRUE(openFirstCellInPreview(*window_));
    }

    void TearDown() override
    {
        if (window_)
            waitForThumbnailRenders(window_->gridView(), 1);
        QTest::qWait(50);
        window_.reset();
        QSettings().remove(kDeluxeKey);
    }

    double exposure() const { return item_->params().value(Exposure).toDouble(); }
    SliderControl* exposureSlider() const { return window_->basicPanel()->sliderForKey(Exposure); }
    double sliderExposure() const { return exposureSlider()->editBox()->text().toDouble(); }

    void typeExposure(const QString& text)
    {
        BasicPanel* basic = window_->basicPanel();
        basic->setExpanded(true, false);
        typeIntoField(exposureSlider()->editBox(), text);
    }
    int settledGrey(int expected) { return settledPreviewGrey(*window_, expected); }
    // A key pressed as the user presses it, with the preview focused. The
    // offscreen platform lets a notice take the activation, which a desktop
    // gives back to the window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        window_->previewArea()->mainView()->setFocus();
        QTest::keyClick(window_->previewArea()->mainView(), key, modifiers);
    }
    QStringList notices() const { return shownNoticeTexts(*window_->notificationManager()); }

    QTemporaryDir folder_;
    std::shared_ptr<ImageMediaItem> item_;
    SimpleMediaItemsModel model_;
    std::unique_ptr<LumivaneWindow> window_;
};

} // namespace

TEST_F(LumivaneWindowUndoModel, OnlyThePerItemUndoExistsAndTheSettingsLibraryHasIt)
{
    EXPECT_EQ(window_->undoer(), nullptr);
    UndoRedoModel* undo = window_->undoRedoModel();
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->parent(), window_.get());
    SettingsManager* library = window_->presets()->settingsLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->undoRedoModel(), undo);
    EXPECT_EQ(library->undoer(), nullptr);
    EXPECT_EQ(library->mediaItemsModel(), &model_);
}

TEST_F(LumivaneWindowUndoModel, CtrlZAndCtrlYStepTheOpenImageThroughItsEdits)
{
    const int opened = settledGrey(0x50);
    typeExposure(QStringLiteral("1"));
    typeExposure(QStringLiteral("2"));
    ASSERT_DOUBLE_EQ(exposure(), 2.0);
    const int brighter = settledGrey(0xff);
    ASSERT_GT(brighter, opened + 40);

    // Back one edit: the item, the slider and the picture say +1, and the
    // notice names no step (the histories carry no names).
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(exposure(), 1.0);
    EXPECT_TRUE(waitForCondition([&] { return sliderExposure() == 1.0; }, 3000)) << sliderExposure();
    EXPECT_TRUE(waitForCondition([&] { return notices().contains(QStringLiteral("Undo")); }, 3000))
        << notices().join('|').toStdString();
    if (!qEnvironmentVariableIsEmpty("LV_GRAB_DIR"))
        window_->grab().save(qEnvironmentVariable("LV_GRAB_DIR") + QStringLiteral("/window-undo-model.png"));
    const int one = settledGrey(0xa0);
    EXPECT_LT(one, brighter);
    EXPECT_GT(one, opened);

    // Back to the image as opened, then nothing left: a beep, no change.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(exposure(), 0.0);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(exposure(), 0.0);
    EXPECT_NEAR(settledGrey(opened), opened, 12);

    // Forward twice brings both edits back.
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(exposure(), 1.0);
    EXPECT_TRUE(waitForCondition([&] { return notices().contains(QStringLiteral("Redo")); }, 3000))
        << notices().join('|').toStdString();
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(exposure(), 2.0);
    EXPECT_TRUE(waitForCondition([&] { return sliderExposure() == 2.0; }, 3000)) << sliderExposure();
    EXPECT_NEAR(settledGrey(brighter), brighter, 12);
}

TEST_F(LumivaneWindowUndoModel, EachRecordedStateKeepsTheLayerShownWithIt)
{
    // The model keeps the layer shown in each state it records.
    typeExposure(QStringLiteral("1"));
    UndoRedoModel* undo = window_->undoRedoModel();
    ASSERT_NE(undo, nullptr);
    const UndoRedoModel::History history = undo->history(item_);
    ASSERT_GE(history.states.size(), 2);
    for (const UndoRedoModel::State& state : history.states)
        EXPECT_EQ(state.externalState, model_.layerToShowForUndoStep());
}

TEST_F(LumivaneWindowUndoModel, CtrlZTakesAClickedLayerBackToTheLayerCurrentBefore)
{
    LayersPanel* panel = window_->layersPanel();
    ASSERT_NE(panel, nullptr);
    panel->setExpanded(true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 1 && panel->isVisible(); }, 5000));
    QTest::mouseClick(panel->addLayerButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 2; }, 3000));
    ASSERT_EQ(item_->params().currentLayerIndex(), 1);

    // The first layer's row clicked: it is current, and that is one step.
    LayersComponent* first = nullptr;
    for (LayersComponent* row : panel->rows())
        if (row->modelIndex().row() == 0)
            first = row;
    ASSERT_NE(first, nullptr);
    QWidget* name = first->nameLabel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->isVisible() && name->width() > 0; }, 2000));
    QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, QPoint(2, name->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item_->params().currentLayerIndex() == 0; }, 3000));

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return item_->params().currentLayerIndex() == 1; }, 3000))
        << item_->params().currentLayerIndex();
    EXPECT_EQ(item_->params().layerCount(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->layersModel()->currentLayer() == 1; }, 3000));
    if (!qEnvironmentVariableIsEmpty("LV_GRAB_DIR"))
        window_->grab().save(qEnvironmentVariable("LV_GRAB_DIR") + QStringLiteral("/window-undo-model-layer.png"));
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return item_->params().currentLayerIndex() == 0; }, 3000));
}

TEST(LumivaneWindowCatalogUndo, WithTheCatalogUndoTheSettingsLibraryHasItAndNoPerItemUndoExists)
{
    QSettings().remove(kDeluxeKey);
    LumivaneWindow window(nullptr, nullptr);
    window.Init();
    ASSERT_NE(window.undoer(), nullptr);
    EXPECT_EQ(window.undoRedoModel(), nullptr);
    SettingsManager* library = window.presets()->settingsLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->undoer(), window.undoer());
    EXPECT_EQ(library->undoRedoModel(), nullptr);
    EXPECT_EQ(library->mediaItemsModel(), window.mediaItemsModel());
}

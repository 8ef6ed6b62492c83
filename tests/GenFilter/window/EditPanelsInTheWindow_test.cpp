// The colour, defringe, lens-correction and LUT panels inside the real main
// window and its item model: a user's change reaches every selected image
// as one undo step and Undo takes it back; a LUT previewed and dismissed
// leaves the images as they were.
#include "BFRollUpMonitor.h"
#include "ColorPanel.h"
#include "DefringePanel.h"
#include "DefringeParameterControl.h"
#include "DefringeSettingsWidget.h"
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "FilterWindow.h"
#include "FourCharCode.h"
#include "HoverMenu.h"
#include "ImageMediaItem.h"
#include "IntSliderControl.h"
#include "LUTPanel.h"
#include "LUTPreset.h"
#include "LUTPresetManager.h"
#include "MenuByKeys.h"
#include "LensCorrectionPanel.h"
#include "LensProfileParameterControl.h"
#include "MediaItemsSelectionModel.h"
#include "Picklist.h"
#include "PicklistWidget.h"
#include "SimpleMediaItemsModel.h"
#include "TestItems.h"
#include "UiInput.h"
#include "Undoer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Asks for the key's presence, not its value, so an entry holding 0 still counts as stored. Of the
// layers, only the current one is searched, along with the global values.
bool stored(const MediaParams& params, int key)
{
    return params.global().values.contains(key) || params.currentLayer().values.contains(key);
}

// Three images sit in the model with rows 0 and 1 selected. Row 2 stays unselected as the control:
// an edit that shows up there has leaked past the selection.
class EditPanelsInTheWindow : public ::testing::Test
{
protected:
    // LutsInTheWindow inherits this static function, so the registration runs once for each of the
    // two suites, twice in a full run.
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        BFRollUpMonitor::create(nullptr);
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" }) {
            auto item = makeItem(QStringLiteral("/panels/"), QLatin1String(name));
            item->setFilled(true);
            items_ << item;
            model_.appendMediaItem(item);
        }
        selection_ = qobject_cast<MediaItemsSelectionModel*>(model_.selectionModel());
        attachWindow(window_, model_, undoer_);
        BFRollUpMonitor::instance()->setModel(&model_);
        // One range from row 0 to row 1 covers both images. Making row 0 current with NoUpdate
        // then leaves that range selected; a selecting flag there could shrink it to one row.
        QItemSelection two;
        two.select(model_.index(0, 0), model_.index(1, 0));
        selection_->select(two, QItemSelectionModel::ClearAndSelect);
        selection_->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::NoUpdate);
    }

    // Runs before the members are destroyed, so the monitor goes while the model it was given
    // still exists.
    void TearDown() override { BFRollUpMonitor::destroy(); }

    QVariant valueOf(int row, int key) const { return items_.at(row)->params().value(key); }

    // Returns void because ASSERT_TRUE leaves the function with a bare return. The wait matters to
    // tests that take click positions from the size of a shown widget.
    void showPanel(QWidget* panel, QSize size)
    {
        panel->resize(size);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    }

    // Members are destroyed in reverse order, so window_ goes first, while the undoer and model it
    // was attached to are still alive.
    SimpleMediaItemsModel model_;
    QList<std::shared_ptr<ImageMediaItem>> items_;
    MediaItemsSelectionModel* selection_ = nullptr;
    Undoer undoer_;
    FilterWindow window_ { nullptr, nullptr };
};

TEST_F(EditPanelsInTheWindow, AClickOnAColourBandSliderEditsBothSelectedImagesAsOneStep)
{
    ColorPanel panel(&window_, nullptr, nullptr, false);
    panel.setExpanded(true, false);
    showPanel(&panel, { 320, 1400 });
    const int hueRed = fourCharCode("CHSr");
    IntSliderControl* slider = panel.hslSlider(ColorPanel::Hue, ColorPanel::Red);
    QWidget* groove = reinterpret_cast<QWidget*>(slider->slider());
    // Three quarters along the groove: a width of 200 gives x = 150. The exact value depends on
    // the layout, so the test asks only for more than 0 and compares the other readings with the
    // one from row 0.
    const QPoint at(groove->width() * 3 / 4, groove->height() / 2);
    const int steps = undoer_.undoCount();
    UiInput::mouse(groove, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    UiInput::mouse(groove, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    const int value = valueOf(0, hueRed).toInt();
    EXPECT_GT(value, 0);
    EXPECT_EQ(valueOf(1, hueRed).toInt(), value);
    EXPECT_FALSE(stored(items_.at(2)->params(), hueRed));
    // The step follows once a double click is ruled out.
    QTRY_COMPARE(undoer_.undoCount(), steps + 1);
    // The twin in the colour grouping shows the same value.
    EXPECT_EQ(int(panel.colorSlider(ColorPanel::Red, ColorPanel::Hue)->sliderValue()), value);
    window_.Undo();
    EXPECT_EQ(valueOf(0, hueRed).toInt(), 0);
    EXPECT_EQ(valueOf(1, hueRed).toInt(), 0);
}

TEST_F(EditPanelsInTheWindow, TickingAStandardFringeColourStoresItsEntryInBothImages)
{
    DefringePanel panel(&window_);
    panel.setExpanded(true, false);
    showPanel(&panel, { 320, 900 });
    DefringeParameterControl* control = panel.control();
    // Done before the undo count is read, so a step made by this change can't be mistaken for the
    // one the tick makes.
    control->enabledPicklist()->editCurrentIndex(1);
    const int steps = undoer_.undoCount();
    QTest::mouseClick(control->rows().at(2)->nameCheckBox(), Qt::LeftButton);
    const int key = fourCharCode("DFfr");
    for (int row : { 0, 1 }) {
        // The parameter is JSON text. The size is asserted before at(0) is read, and the streamed
        // row tells which image failed.
        const QJsonObject value = QJsonDocument::fromJson(valueOf(row, key).toString().toUtf8()).object();
        ASSERT_EQ(value.value("entries").toArray().size(), 1) << row;
        EXPECT_EQ(value.value("entries").toArray().at(0).toObject().value("hue").toDouble(), 26.0);
    }
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    // The window's push rebuilt the row in place: it shows the entry.
    EXPECT_TRUE(control->rows().at(2)->nameCheckBox()->isChecked());
    window_.Undo();
    // Passes whether the undo removes the value or leaves an empty list: text that doesn't parse
    // gives an empty object, and a missing "entries" gives an empty array.
    const QJsonObject back = QJsonDocument::fromJson(valueOf(0, key).toString().toUtf8()).object();
    EXPECT_TRUE(back.value("entries").toArray().isEmpty());
}

TEST_F(EditPanelsInTheWindow, ALensCorrectionModeReachesBothImagesAndUndoesAsOneStep)
{
    LensCorrectionPanel panel(&window_, nullptr);
    panel.setModels(&model_, nullptr, nullptr);
    panel.setExpanded(true, false);
    showPanel(&panel, { 340, 600 });
    PicklistWidget* vignette = panel.lensControl()->modePicklist(1);
    const int steps = undoer_.undoCount();
    // Looks the mode up by its data, so the test doesn't depend on where it stands in the list.
    vignette->editCurrentIndex(vignette->findData(int(LensProfileParameterControl::Manual)));
    const int key = fourCharCode("LCev");
    EXPECT_EQ(valueOf(0, key).toInt(), int(LensProfileParameterControl::Manual));
    EXPECT_EQ(valueOf(1, key).toInt(), int(LensProfileParameterControl::Manual));
    EXPECT_FALSE(stored(items_.at(2)->params(), key));
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    window_.Undo();
    // toInt() gives 0 for a missing value as well as for a stored 0, so either form of undo
    // passes.
    EXPECT_EQ(valueOf(0, key).toInt(), 0);
}

// Adds a preset backed by a real file in a temporary folder, and a panel listing it.
class LutsInTheWindow : public EditPanelsInTheWindow
{
protected:
    void SetUp() override
    {
        // The base comes first because the panel built below needs the attached window and the
        // filled model.
        EditPanelsInTheWindow::SetUp();
        manager_.load(false, user_.path(), QString());
        QDir().mkpath(manager_.userLutFolder());
        QFile file(QDir(manager_.userLutFolder()).filePath(QStringLiteral("warm.cube")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Size 2 means 2 x 2 x 2 = 8 rows, red changing fastest. Each row repeats its own grid
        // point, so the table leaves colours unchanged; the tests look at the file name, not at
        // pixels.
        file.write("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
        file.close();
        // Name and file name are both set before endUpdate(), and the panel is built afterwards,
        // so it starts from a complete preset.
        manager_.beginUpdate();
        auto* preset = static_cast<LUTPreset*>(manager_.createPreset(true));
        preset->setPresetName(QStringLiteral("Warm"));
        preset->setFilename(QStringLiteral("warm.cube"));
        manager_.endUpdate();
        panel_ = std::make_unique<LUTPanel>(&window_, &model_, &manager_);
        panel_->setExpanded(true, false);
        showPanel(panel_.get(), { 320, 240 });
    }
    void TearDown() override
    {
        // The panel was given pointers to the window, model and manager, so it is dropped before
        // the monitor and those members go.
        panel_.reset();
        EditPanelsInTheWindow::TearDown();
    }

    QTemporaryDir user_;
    LUTPresetManager manager_;
    std::unique_ptr<LUTPanel> panel_;
};

TEST_F(LutsInTheWindow, AChosenLutIsOneStepAndADismissedPreviewLeavesNothing)
{
    const int key = fourCharCode("LutF");
    const int steps = undoer_.undoCount();
    // The same keys as the choice further down, except for the last: Escape dismisses where Return
    // accepts.
    typeIntoMenu(panel_->lutPicklist(), { Qt::Key_Down, Qt::Key_Down, Qt::Key_Escape });
    QTRY_VERIFY(!panel_->lutMenu()->isVisible());
    // Keeps the event loop running briefly after the menu hides, so a late write from the preview
    // would land before the checks for absence.
    QTest::qWait(30);
    // Nothing of the preview stays in the edits.
    for (int row : { 0, 1 })
        EXPECT_FALSE(stored(items_.at(row)->params(), key)) << row;
    EXPECT_EQ(undoer_.undoCount(), steps);

    typeIntoMenu(panel_->lutPicklist(), { Qt::Key_Down, Qt::Key_Down, Qt::Key_Return });
    QTRY_COMPARE(valueOf(1, key).toString(), QStringLiteral("warm.cube"));
    EXPECT_EQ(valueOf(0, key).toString(), QStringLiteral("warm.cube"));
    EXPECT_FALSE(stored(items_.at(2)->params(), key));
    // Still measured from the count taken before the preview, so the preview and the choice
    // together may add only one step.
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    // The images store the file name, while the picklist shows the preset's name.
    EXPECT_EQ(panel_->lutPicklist()->text(), QStringLiteral("Warm"));
    window_.Undo();
    EXPECT_NE(valueOf(0, key).toString(), QStringLiteral("warm.cube"));
    EXPECT_NE(valueOf(1, key).toString(), QStringLiteral("warm.cube"));
}

} // namespace

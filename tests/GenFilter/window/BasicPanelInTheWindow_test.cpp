// The basic panel inside the real main window, its item model and the
// catalog-wide undo: the keyboard steps every selected image, and the kelvin
// presets set each raw image from its own as-shot white point.
#include "BFRollUpMonitor.h"
#include "BasicPanel.h"
#include "DngTemperature.h"
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "FilterWindow.h"
#include "FourCharCode.h"
#include "HoverMenu.h"
#include "ImageMediaItem.h"
#include "KelvinWhiteBalance.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsSelectionModel.h"
#include "SimpleMediaItemsModel.h"
#include "SliderControl.h"
#include "TestItems.h"
#include "Undoable.h"
#include "Undoer.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives a BasicPanel through key clicks and menu signals, then reads the outcome from the items'
// params, the panel's sliders and the undo count. The fixture puts three items in one model shared
// by the window, the panel and the roll-up monitor, and selects the first two with the first as
// current. So the panel shows the first image while an edit is expected in both, and the
// unselected third shows that an edit stays within the selection.
constexpr int Exposure = fourCharCode("CFex");
constexpr int Temperature = fourCharCode("CFte");
constexpr int Tint = fourCharCode("CFti");
constexpr int EngineVersion = fourCharCode("DPve");

// An as-shot white point: the chromaticity of a temperature and tint.
StatefulDoubleVector2 whiteOf(double temperature, double tint)
{
    StatefulDoubleVector2 white;
    DngTemperature::temperatureTintToXY(temperature, tint, white.x, white.y);
    white.state = 1;
    return white;
}

// A setting that was never edited reads as 0.0, which the tests use as the untouched value.
double valueOf(const std::shared_ptr<ImageMediaItem>& item, int key)
{
    return item->params().value(key).toDouble();
}

class BasicPanelInTheWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        // Must come before the setModel call below, which goes through instance(). TearDown
        // destroys it again, so each test starts with a fresh monitor.
        BFRollUpMonitor::create(nullptr);
        // Two raw files shot under different light, and a JPEG. Engine
        // version 3 takes the white point the item stores.
        const struct
        {
            const char* name;
            double temperature;
            double tint;
        } files[] = { { "a.CR2", 5200, 4 }, { "b.NEF", 3600, -7 }, { "c.jpg", 0, 0 } };
        for (const auto& file : files) {
            auto item = makeItem(QStringLiteral("/basic/"), QLatin1String(file.name));
            item->setFilled(true);
            MediaParams edit;
            edit.setValue(EngineVersion, 3);
            item->setParams(edit);
            // A temperature of 0 in the table marks the file without an as-shot white, so c.jpg
            // gets no white point property.
            if (file.temperature > 0)
                item->setProperty(MPR_WhitePoint, whiteOf(file.temperature, file.tint).toVariant());
            items_ << item;
            model_.appendMediaItem(item);
        }
        selection_ = qobject_cast<MediaItemsSelectionModel*>(model_.selectionModel());
        attachWindow(window_, model_, undoer_);
        BFRollUpMonitor::instance()->setModel(&model_);
        panel_ = new BasicPanel(&window_, &model_, nullptr, nullptr);
        QItemSelection both;
        // The two indexes are the corners of a range, here rows 0 and 1. Row 2, the JPEG, stays
        // out.
        both.select(model_.index(0, 0), model_.index(1, 0));
        selection_->select(both, QItemSelectionModel::ClearAndSelect);
        // NoUpdate moves the current index without touching the selection; a selecting flag could
        // reduce it to one row.
        selection_->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::NoUpdate);
    }

    void TearDown() override
    {
        BFRollUpMonitor::destroy();
        // The panel holds pointers to window_ and model_, so it goes here, while both members
        // still exist.
        delete panel_;
    }

    SimpleMediaItemsModel model_;
    QList<std::shared_ptr<ImageMediaItem> > items_;
    MediaItemsSelectionModel* selection_ = nullptr;
    Undoer undoer_;
    // Members are destroyed in reverse order of declaration, so the window goes before the undoer
    // and the model it was attached to. Keep it declared after them.
    FilterWindow window_ { nullptr, nullptr };
    BasicPanel* panel_ = nullptr;
};

TEST_F(BasicPanelInTheWindow, FRaisesExposureInBothSelectedImagesAsOneUndoStep)
{
    panel_->show();
    panel_->activateWindow();
    // Key clicks are meant for an active window, so the test stops here if the panel doesn't
    // become one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel_));
    const int steps = undoer_.undoCount();
    QTest::keyClick(panel_, Qt::Key_F);
    EXPECT_DOUBLE_EQ(valueOf(items_.at(0), Exposure), 0.1);
    EXPECT_DOUBLE_EQ(valueOf(items_.at(1), Exposure), 0.1);
    EXPECT_DOUBLE_EQ(valueOf(items_.at(2), Exposure), 0.0);
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    // Shift+F is the large step, 0.5; Alt+F the small one, 0.01.
    QTest::keyClick(panel_, Qt::Key_F, Qt::ShiftModifier);
    EXPECT_NEAR(valueOf(items_.at(1), Exposure), 0.6, 1e-9);
    QTest::keyClick(panel_, Qt::Key_F, Qt::AltModifier);
    EXPECT_NEAR(valueOf(items_.at(1), Exposure), 0.61, 1e-9);

    // One undo for each key press: 0.61 goes back to 0.6, then 0.1, then 0.
    window_.Undo();
    window_.Undo();
    window_.Undo();
    EXPECT_DOUBLE_EQ(valueOf(items_.at(0), Exposure), 0.0);
    EXPECT_DOUBLE_EQ(valueOf(items_.at(1), Exposure), 0.0);
    // The slider must follow the undo too, not just the stored values.
    EXPECT_DOUBLE_EQ(panel_->sliderForKey(Exposure)->sliderValue(), 0.0);
}

TEST_F(BasicPanelInTheWindow, AKelvinPresetSetsEachRawImageFromItsOwnAsShotWhitePoint)
{
    ASSERT_TRUE(panel_->isKelvinMode());
    // As shot, 5200 K and tint 4, shown as such.
    EXPECT_EQ(panel_->kelvinTemperatureSlider()->currentValue(), 5200);
    EXPECT_EQ(panel_->kelvinTintSlider()->currentValue(), 4);

    HoverMenu* menu = panel_->whiteBalancePresetMenu();
    QAction* tungsten = menu->actions().at(4);
    ASSERT_EQ(tungsten->text(), QStringLiteral("Tungsten"));
    const int steps = undoer_.undoCount();
    emit menu->aboutToShow();
    EXPECT_TRUE(menu->actions().at(0)->isChecked()); // unedited: As Shot
    // Plays a whole visit to the menu: enter, hover, choose, leave. Hovering may not add an undo
    // step of its own, so the count rises by one in all.
    emit menu->hoveringChanged(true);
    emit menu->hovered(tungsten);
    emit menu->triggered(tungsten);
    emit menu->hoveringChanged(false);
    EXPECT_EQ(undoer_.undoCount(), steps + 1);

    // Each image's stored sliders take its own white point to 2850 K, tint 0.
    const WhiteBalance asShot[] = { { 5200, 4 }, { 3600, -7 } };
    for (int i = 0; i < 2; ++i) {
        // Applies the stored relative values to the image's own white, so the same target is
        // reached from 5200 K and from 3600 K.
        const WhiteBalance reached = KelvinWhiteBalance::applyRelative(
            asShot[i], valueOf(items_.at(i), Temperature), valueOf(items_.at(i), Tint));
        EXPECT_NEAR(reached.temperature, 2850, 2) << i;
        EXPECT_NEAR(reached.tint, 0, 0.5) << i;
    }
    // Different starting points need different offsets; one value copied to both images would fail
    // here.
    EXPECT_NE(valueOf(items_.at(0), Temperature), valueOf(items_.at(1), Temperature));
    emit menu->aboutToShow();
    EXPECT_TRUE(tungsten->isChecked());

    // A single undo has to clear both images, as the preset was one step.
    window_.Undo();
    EXPECT_DOUBLE_EQ(valueOf(items_.at(0), Temperature), 0.0);
    EXPECT_DOUBLE_EQ(valueOf(items_.at(1), Temperature), 0.0);
}

} // namespace

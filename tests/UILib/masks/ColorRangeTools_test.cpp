// The colour range strips: their ready-made tables, a swatch's click, a
// range saved from the control and shown at the next opening, and removal.
#include "HueRangeTools.h"
#include "LuminanceRangeTools.h"
#include "SaturationRangeTools.h"

#include "ClickableColorWidget.h"
#include "LCHPickerCoordinator.h"
#include "QuadRangeParameterControl.h"
#include "QuadValues.h"
#include "QuadWheelParameterControl.h"
#include "RangePreset.h"
#include "RangePresetManager.h"
#include "UiGrab.h"

#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

void expectRange(const ColorRangeTools::Range& got, std::initializer_list<double> want, const char* what)
{
    int i = 0;
    for (double v : want) {
        EXPECT_NEAR(got.values[i], v, 0.01) << what << " value " << i;
        ++i;
    }
}

class ColorRangeToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        presets = std::make_unique<RangePresetManager>();
        // Luminance presets left from elsewhere would add swatches and break the exact counts of
        // 28 and 29 below.
        for (Preset* preset : presets->presetsInCategory(QStringLiteral("Luminance")))
            presets->deletePreset(preset);
        luminance = std::make_unique<QuadRangeParameterControl>(QStringLiteral("Brushing"), QStringLiteral("luminance"),
                                                                QStringLiteral("Luminance"), 60, false, -10, 0, 100, 110);
    }
    void TearDown() override
    {
        for (Preset* preset : presets->presetsInCategory(QStringLiteral("Luminance")))
            presets->deletePreset(preset);
    }

    std::unique_ptr<RangePresetManager> presets;
    std::unique_ptr<QuadRangeParameterControl> luminance;
};

TEST_F(ColorRangeToolsTest, TheReadyMadeRangesFollowTheirTables)
{
    // The ready-made ranges come from the tables alone, so no coordinator, control or preset
    // manager is needed.
    HueRangeTools hue(nullptr, nullptr, nullptr);
    const auto hues = hue.readyMadeRanges();
    ASSERT_EQ(hues.size(), 2);
    ASSERT_EQ(hues.at(0).size(), 8);
    // Sector 0 spans the zero of the hue circle, from 345 round to 15, so its low values are
    // larger than its high ones. The outer values lie 10.8 degrees further out on either side: 345
    // - 10.8 = 334.2 and 15 + 10.8 = 25.8.
    expectRange(hues.at(0).at(0), { 334.2, 345, 15, 25.8 }, "hue sector 0");
    expectRange(hues.at(0).at(1), { 19.2, 30, 60, 70.8 }, "hue sector 1");
    expectRange(hues.at(0).at(7), { 289.2, 300, 330, 340.8 }, "hue sector 7");
    expectRange(hues.at(1).at(0), { 0, 0, 0, 0 }, "white");

    LuminanceRangeTools lum(nullptr, nullptr, nullptr);
    const auto lums = lum.readyMadeRanges();
    ASSERT_EQ(lums.size(), 7);
    int swatches = 0;
    for (const auto& row : lums)
        swatches += row.size();
    // Seven rows with 7 + 6 + 5 + 4 + 3 + 2 + 1 swatches make 28.
    EXPECT_EQ(swatches, 28);
    // A seventh of 100 is 14.29, and the outer values lie 5 beyond the inner ones. They may pass
    // the ends of the scale, as -5 does here.
    expectRange(lums.at(0).at(0), { -5, 0, 14.29, 19.29 }, "luminance 0 of 7");
    expectRange(lums.at(6).at(0), { -10, 0, 100, 110 }, "luminance full");
    // The grey is the middle of the inner range: (0 + 14.29) / 200 is 0.0714, and 255 times that
    // rounds to 18.
    EXPECT_EQ(lums.at(0).at(0).colour, QColor(18, 18, 18));

    SaturationRangeTools sat(nullptr, nullptr, nullptr);
    const auto sats = sat.readyMadeRanges();
    // This scale ends at 70. A sixth of it is 11.67, so the last part starts at 5 x 11.67 = 58.33,
    // with outer values 3.5 beyond; the full range has them 7 beyond.
    expectRange(sats.at(1).at(5), { 54.83, 58.33, 70, 73.5 }, "saturation 5 of 6");
    expectRange(sats.at(6).at(0), { -7, 0, 70, 77 }, "saturation full");
}

TEST_F(ColorRangeToolsTest, ASwatchClickSelectsItsRangeAndTheButtonsAskForTheirs)
{
    // The picker lookup returns null, so there is no preview to pick from. The cast gives the
    // lambda the pointer type, where a bare nullptr would give it another.
    LCHPickerCoordinator coordinator([] { return static_cast<PixelPickHandler*>(nullptr); });
    LuminanceRangeTools tools(&coordinator, luminance.get(), presets.get());
    QSignalSpy selected(&tools, &ColorRangeTools::rangeSelected);
    QSignalSpy closing(&tools, &ColorRangeTools::closePopover);
    QSignalSpy inverted(&tools, &ColorRangeTools::invertRange);
    std::unique_ptr<QWidget> content(tools.buildPopoverContent());
    const QList<ClickableColorWidget*> cells = content->findChildren<ClickableColorWidget*>();
    ASSERT_EQ(cells.size(), 28);
    // The second swatch is the second seventh, 100/7 to 200/7. Signal argument 1 is the inner low
    // value and argument 3 the outer high one, 200/7 + 5, about 33.57.
    emit cells.at(1)->clicked();
    ASSERT_EQ(selected.count(), 1);
    EXPECT_NEAR(selected.at(0).at(1).toDouble(), 100.0 / 7, 1e-9);
    EXPECT_NEAR(selected.at(0).at(3).toDouble(), 200.0 / 7 + 5, 1e-9);
    // Choosing a swatch also asks for the popover to close, once.
    EXPECT_EQ(closing.count(), 1);
    tools.invertButton()->click();
    EXPECT_EQ(inverted.count(), 1);
}

TEST_F(ColorRangeToolsTest, ASavedRangeShowsAtTheNextOpeningWithTheControlsValues)
{
    LuminanceRangeTools tools(nullptr, luminance.get(), presets.get());
    // Set before the add button is clicked, because the saved range takes the values the control
    // holds at that moment.
    luminance->setValues({ 15, 20, 60, 70 });
    QSignalSpy saved(&tools, &ColorRangeTools::rangeSaved);
    std::unique_ptr<QWidget> content(tools.buildPopoverContent());
    auto* add = content->findChild<QToolButton*>(QStringLiteral("addButton"));
    ASSERT_NE(add, nullptr);
    add->click();
    EXPECT_EQ(saved.count(), 1);
    const QList<Preset*> stored = presets->presetsInCategory(QStringLiteral("Luminance"));
    ASSERT_EQ(stored.size(), 1);
    const auto* range = dynamic_cast<const RangePreset*>(stored.first());
    ASSERT_NE(range, nullptr);
    EXPECT_DOUBLE_EQ(range->value(0), 15);
    EXPECT_DOUBLE_EQ(range->value(1), 20);
    EXPECT_DOUBLE_EQ(range->value(2), 60);
    EXPECT_DOUBLE_EQ(range->value(3), 70);

    // The new content is built before reset deletes the old one. The add button goes with the old
    // content, so its pointer must not be used after this.
    content.reset(tools.buildPopoverContent());
    content->adjustSize();
    content->grab().save(UiGrab::keptPath(QStringLiteral("luminance-range-presets")));
    const QList<ClickableColorWidget*> cells = content->findChildren<ClickableColorWidget*>();
    // The 28 ready-made swatches and the saved one, which comes last and carries its preset's id.
    ASSERT_EQ(cells.size(), 29);
    ClickableColorWidget* savedCell = cells.last();
    EXPECT_EQ(savedCell->property("presetId").toUuid(), range->uuid());
    EXPECT_EQ(savedCell->color(), QColor(102, 102, 102)); // grey of (20 + 60) / 200
    // The other strips keep their own categories.
    HueRangeTools hue(nullptr, nullptr, presets.get());
    std::unique_ptr<QWidget> hues(hue.buildPopoverContent());
    // Eight hue sectors and white; the saved luminance range must not appear among them.
    EXPECT_EQ(hues->findChildren<ClickableColorWidget*>().size(), 9);
}

} // namespace

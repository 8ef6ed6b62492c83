/*
 * Tests a control that keeps eight channel values as one blank-separated text under a single key,
 * with a slider for each channel. Text pushed through SetValueWithKey reaches the channels and
 * sliders silently, while a changed slider sends the whole text in ValueChanged. Undo steps are a
 * separate signal, sent on request.
 */
#include "ColorConverterControl.h"

#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "IntSliderControl.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

int const kConverter = fourCharCode("BWcc");

// Reds, yellows, greens, cyans, blues, magentas, oranges, purples.
std::vector<int> channels(const ColorConverterControl& control)
{
    std::vector<int> out;
    for (int i = 0; i < ColorConverterControl::kChannels; ++i)
        out.push_back(control.channelValue(i));
    return out;
}

}  // namespace

TEST(ColorConverterControl, ReadsSixOrEightNumbers)
{
    struct Case
    {
        const char* text;
        std::vector<int> after;
    };
    // Each case starts from "1 2 3 4 5 6 7 8".
    const Case cases[] = {
        {"0 40 -10 0 -40 10 0 0", {0, 40, -10, 0, -40, 10, 0, 0}},
        {"9 9 9 9 9 9", {9, 9, 9, 9, 9, 9, 7, 8}},
        {"9 9 9 9 9 9 9", {9, 9, 9, 9, 9, 9, 7, 8}},
        {"9 9 9 9 9 9 9 9 9", {9, 9, 9, 9, 9, 9, 7, 8}},
        {"9 9 9 9 9", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"", {1, 2, 3, 4, 5, 6, 7, 8}},
        // two blanks make an empty second part, and nine parts in all
        {"1  2 3 4 5 6 7 8", {1, 0, 2, 3, 4, 5, 7, 8}},
        // not numbers read as 0, and values keep to the sliders' range
        {"x 2.5 -300 300 5 6 7 8", {0, 0, -100, 100, 5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        // A new control for each case keeps the cases independent. The seed has eight different
        // numbers, so a channel that the text left alone can be recognised: six nines leave 7 and
        // 8 in place.
        ColorConverterControl control(kConverter);
        control.SetValueWithKey(kConverter, QStringLiteral("1 2 3 4 5 6 7 8"));
        QSignalSpy values(&control, &ParameterControl::ValueChanged);
        control.SetValueWithKey(kConverter, QString::fromLatin1(c.text));
        EXPECT_EQ(channels(control), c.after) << c.text;
        EXPECT_EQ(values.count(), 0) << c.text;
        // The slider is compared as well as the stored value, since the two are held separately.
        EXPECT_EQ(control.slider(1)->currentValue(), double(c.after[1])) << c.text;
    }
}

TEST(ColorConverterControl, ASliderSendsTheWholeTextAndItsUndoStep)
{
    // The parameters are registered before the control is built, so that the defaults checked
    // below can be found.
    registerEditParameters();
    ColorConverterControl control(kConverter);
    // The registry default "0 40 -10 0 -40 10 0 0" is each slider's own reset.
    EXPECT_EQ(control.slider(1)->fallbackDefault(), 40.0);
    EXPECT_EQ(control.slider(4)->fallbackDefault(), -40.0);
    QSignalSpy values(&control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&control, &ColorConverterControl::AddUndoStep);
    // The control still reports this change once. The other channels are sent as 0, because a new
    // control starts from zeros and not from the registry default.
    control.slider(6)->setValueQuietly(25);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(0).toInt(), kConverter);
    EXPECT_EQ(values.at(0).at(1).toString(), QStringLiteral("0 0 0 0 0 0 25 0"));

    // The number 7 picks the last channel's name for the undo text. The same digit as a string
    // still sends a step, but with an invalid value.
    control.SendUndoStep(7);
    control.SendUndoStep(QStringLiteral("7"));
    ASSERT_EQ(undo.count(), 2);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Color Sensitivity;;Purples Changed"));
    EXPECT_FALSE(undo.at(1).at(0).isValid());
    EXPECT_EQ(control.channelValue(8), 0);
}

TEST(ColorConverterControl, ShowingAChannelStoresAndSaysNothing)
{
    ColorConverterControl control(kConverter);
    QSignalSpy values(&control, &ParameterControl::ValueChanged);
    control.showChannelValue(2, 55);
    // Channels run from 0 to 7, so 9 has no slider and the call must do nothing.
    control.showChannelValue(9, 55);
    EXPECT_EQ(control.slider(2)->sliderValue(), 55.0);
    EXPECT_EQ(control.channelValue(2), 0);
    EXPECT_EQ(values.count(), 0);
}

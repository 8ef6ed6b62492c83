/*
 * Checks a row of exclusive buttons that stands for one parameter, each button carrying one value.
 * Values pushed through SetValueWithKey only change the display, while clicks and selectValue also
 * send ValueChanged and AddUndoStep. Both routes end in the same checked state, which currentValue
 * reads back.
 */
#include "ToolButtonControl.h"

#include "FourCharCode.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

int const kFilmMode = fourCharCode("FiMO");
int const kColour = fourCharCode("e4cf");
int const kBlackAndWhite = fourCharCode("e4bw");

struct FilmMode
{
    FilmMode()
        : control(kFilmMode)
    {
        control.addButton(kColour, QStringLiteral("Color"), QString(), QStringLiteral("colorButton"));
        // The doubled ampersand shows as a single one; alone it would mark a keyboard shortcut.
        control.addButton(kBlackAndWhite, QStringLiteral("Black && White"), QString(), QStringLiteral("bwButton"));
        // Shown at once so that the layout has run and the buttons' x positions can be compared.
        control.show();
    }
    ToolButtonControl control;
};

}  // namespace

TEST(ToolButtonControl, PushesCheckOneButtonSilently)
{
    FilmMode f;
    QSignalSpy values(&f.control, &ParameterControl::ValueChanged);
    f.control.SetValueWithKey(kFilmMode, kBlackAndWhite);
    EXPECT_TRUE(f.control.button(kBlackAndWhite)->isChecked());
    EXPECT_FALSE(f.control.button(kColour)->isChecked());
    EXPECT_EQ(f.control.currentValue(), kBlackAndWhite);
    f.control.SetValueWithKey(fourCharCode("CFex"), kColour);
    EXPECT_EQ(f.control.currentValue(), kBlackAndWhite);
    // A value that no button carries leaves none checked, and currentValue then gives 0.
    f.control.SetValueWithKey(kFilmMode, 12345);
    EXPECT_EQ(f.control.currentValue(), 0);
    EXPECT_EQ(values.count(), 0);
    // Added second, shown second.
    EXPECT_LT(f.control.button(kColour)->x(), f.control.button(kBlackAndWhite)->x());
}

TEST(ToolButtonControl, ClicksSendTheValueAndAnUndoStepEvenWhenChecked)
{
    FilmMode f;
    f.control.SetValueWithKey(kFilmMode, kColour);
    QSignalSpy values(&f.control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&f.control, &ToolButtonControl::AddUndoStep);
    QTest::mouseClick(f.control.button(kBlackAndWhite), Qt::LeftButton);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(1).toInt(), kBlackAndWhite);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toInt(), kFilmMode);
    EXPECT_FALSE(f.control.button(kColour)->isChecked());
    // A second click on the checked button neither unchecks it nor goes unreported.
    QTest::mouseClick(f.control.button(kBlackAndWhite), Qt::LeftButton);
    EXPECT_EQ(values.count(), 2);
    EXPECT_TRUE(f.control.button(kBlackAndWhite)->isChecked());

    f.control.selectValue(kBlackAndWhite);
    // Unlike a click, selectValue sends nothing for the current value, nor for one without a
    // button.
    f.control.selectValue(777);
    EXPECT_EQ(values.count(), 2);
    f.control.selectValue(kColour);
    ASSERT_EQ(values.count(), 3);
    EXPECT_EQ(values.at(2).at(1).toInt(), kColour);
    // Two clicks and one effective selectValue.
    EXPECT_EQ(undo.count(), 3);
}

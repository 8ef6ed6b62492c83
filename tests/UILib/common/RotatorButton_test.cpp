/*
 * Drives a RotatorButton and a FlagPicker through clicks, menu actions and setters, then checks
 * the value they hold and the signals they sent. The rotator tests share a fixture of three items
 * whose values are out of numeric order, so a value cannot be mistaken for a position; the picker
 * tests reach the menu entries through the picker's own rotator. Throughout, a user's choice sends
 * clicked and a setter does not, and choosing the current entry again counts only after
 * setNotifyUnchanged(true). A spy counts from its creation on, so its place in a test matters.
 */
#include "FlagPicker.h"
#include "RotatorButton.h"

#include <QAction>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One solid colour per icon lets a single pixel tell which icon was handed out.
QIcon icon(Qt::GlobalColor colour)
{
    QPixmap pixmap(8, 8);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Values 12, 6, 8, as a holder adds them.
struct ThreeStates
{
    ThreeStates()
    {
        // The first icon of each pair is the normal one and the second, darker one the small one;
        // the small-icon test relies on this order.
        rotator.addItem(QStringLiteral("State 1"), icon(Qt::red), icon(Qt::darkRed), 12);
        rotator.addItem(QStringLiteral("State 2"), icon(Qt::green), icon(Qt::darkGreen), 6);
        rotator.addItem(QStringLiteral("State 3"), icon(Qt::blue), icon(Qt::darkBlue), 8);
    }
    RotatorButton rotator;
};

} // namespace

TEST(RotatorButton, ClicksStepThroughTheItemsAndWrap)
{
    ThreeStates states;
    // The first item added becomes the current one without any setValue.
    EXPECT_EQ(states.rotator.value(), 12);
    QSignalSpy clicked(&states.rotator, &RotatorButton::clicked);
    QSignalSpy changed(&states.rotator, &RotatorButton::valueChanged);
    QList<int> values;
    for (int i = 0; i < 3; ++i) {
        states.rotator.click();
        values << states.rotator.value();
    }
    // The steps follow the order of adding, not the size of the values: 12 to 6, 6 to 8, then
    // round to 12.
    EXPECT_EQ(values, (QList<int>{ 6, 8, 12 }));
    EXPECT_EQ(clicked.count(), 3);
    EXPECT_EQ(clicked.first().first().toInt(), 6);
    EXPECT_EQ(changed.first().first().toInt(), 6);
}

TEST(RotatorButton, SetValueNotifiesTheValueButIsNoClick)
{
    ThreeStates states;
    // Moves off the initial 12 before the spies exist, so that setting 12 below is a real change
    // and this one is not counted.
    states.rotator.setValue(6);
    QSignalSpy clicked(&states.rotator, &RotatorButton::clicked);
    QSignalSpy changed(&states.rotator, &RotatorButton::valueChanged);
    QSignalSpy icons(&states.rotator, &RotatorButton::changeIcon);
    states.rotator.setValue(12);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(clicked.count(), 0);
    // Unknown and current values change nothing.
    states.rotator.setValue(99);
    states.rotator.setValue(12);
    EXPECT_EQ(states.rotator.value(), 12);
    EXPECT_EQ(changed.count(), 1);
    states.rotator.setNotifyUnchanged(true);
    states.rotator.setValue(12);
    EXPECT_EQ(changed.count(), 2);
    // The icon signal goes along with the two notified calls, the real change to 12 and the
    // repeated 12 once unchanged values are notified. The unknown 99 and the earlier repeat sent
    // neither signal.
    EXPECT_EQ(icons.count(), 2);
}

TEST(RotatorButton, TheMenuChoosesAndTheCurrentOneOnlyWithNotifyUnchanged)
{
    ThreeStates states;
    QSignalSpy clicked(&states.rotator, &RotatorButton::clicked);
    states.rotator.actions().at(2)->trigger();
    EXPECT_EQ(states.rotator.value(), 8);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(states.rotator.actions().at(2)->isChecked());
    states.rotator.actions().at(2)->trigger();
    EXPECT_EQ(clicked.count(), 1);
    // Triggering the entry that is already checked must not take its check mark away, even though
    // nothing is reported.
    EXPECT_TRUE(states.rotator.actions().at(2)->isChecked());
    states.rotator.setNotifyUnchanged(true);
    states.rotator.actions().at(2)->trigger();
    EXPECT_EQ(clicked.count(), 2);
}

TEST(RotatorButton, ReadOnlyIgnoresClicksAndSmallIconsAreHandedOutOnce)
{
    ThreeStates states;
    states.rotator.setReadOnly(true);
    states.rotator.click();
    EXPECT_EQ(states.rotator.value(), 12);
    // Read-only holds back the user's clicks only; the program can still set the value.
    states.rotator.setValue(8);
    EXPECT_EQ(states.rotator.value(), 8);
    QSignalSpy icons(&states.rotator, &RotatorButton::changeIcon);
    states.rotator.setUseSmallIcons(true);
    states.rotator.setUseSmallIcons(true);
    ASSERT_EQ(icons.count(), 1);
    const QImage shown = icons.first().first().value<QIcon>().pixmap(8, 8).toImage();
    // The value is 8, the third item, whose small icon is dark blue. The second
    // setUseSmallIcons(true) changed nothing and so handed out no second icon.
    EXPECT_EQ(QColor(shown.pixel(4, 4)), QColor(Qt::darkBlue));
}

TEST(FlagPicker, AClickStepsTheFlagAndReportsIt)
{
    FlagPicker picker;
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    EXPECT_EQ(picker.flagState(), FlagPicker::FlagUnset);
    EXPECT_FALSE(picker.icon().pixmap(20, 20).isNull());
    QSignalSpy clicked(&picker, &FlagPicker::clicked);
    QTest::mouseClick(&picker, Qt::LeftButton);
    EXPECT_EQ(picker.flagState(), FlagPicker::FlagPick);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().value<FlagPicker::FlagState>(), FlagPicker::FlagPick);
    QTest::mouseClick(&picker, Qt::LeftButton);
    QTest::mouseClick(&picker, Qt::LeftButton);
    // Three clicks in all walk round the three states and end where they began.
    EXPECT_EQ(picker.flagState(), FlagPicker::FlagUnset);
    // The host's value shows without a click.
    picker.setFlagState(FlagPicker::FlagReject);
    EXPECT_EQ(picker.flagState(), FlagPicker::FlagReject);
    EXPECT_EQ(clicked.count(), 3);
}

TEST(FlagPicker, TheShownStateChosenAgainIsAPickOnlyWhenAskedFor)
{
    FlagPicker picker;
    QSignalSpy clicked(&picker, &FlagPicker::clicked);
    const QList<QAction*> actions = picker.rotator()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions.at(0)->text(), QStringLiteral("Unset"));
    actions.at(0)->trigger();
    EXPECT_EQ(clicked.count(), 0) << "Unset is shown already";
    picker.setNotifyUnchanged(true);
    actions.at(0)->trigger();
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().value<FlagPicker::FlagState>(), FlagPicker::FlagUnset);
    picker.setFlagState(FlagPicker::FlagReject);
    actions.at(2)->trigger();
    // The flag set just before sends no click, so the count goes from 1 to 2 through the menu
    // entry alone, and only because unchanged choices are still being notified.
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(picker.flagState(), FlagPicker::FlagReject);
}

/*
 * Drives a split toning panel through pushed values, synthetic mouse events and its sliders, then
 * checks stop positions, reported values, undo steps and the number of gradient renders. Renders
 * finish in the background, so tests that count them first let the panel settle, note the counter
 * and compare against that. Stop positions are percentages laid over a 300 pixel gradient that
 * begins 10 pixels into the bar, and the pixel numbers in the tests follow from that.
 */
#include "SplitToning.h"

#include "ClickableLabel.h"
#include "DynamicColorControl.h"
#include "FourCharCode.h"
#include "Handles.h"
#include "IntSliderControl.h"
#include "SplitToningBar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The digit at the end of each constant is the ink number that handle(), position() and
// colorControl() take.
int const kStrength1 = fourCharCode("BW1s");
int const kColor1 = fourCharCode("BW1c");
int const kPosition1 = fourCharCode("BW1p");
int const kStrength2 = fourCharCode("BW2s");
int const kColor2 = fourCharCode("BW2c");
int const kPosition2 = fourCharCode("BW2p");

// A control whose bar is 320 wide: a gradient of W = 300 pixels.
struct Toning
{
    // Showing the control and processing events lets the layout run, which gives the bar its
    // width; handle positions depend on it.
    Toning()
    {
        control.resize(320, 120);
        control.show();
        QCoreApplication::processEvents();
    }
    // Waits for idle twice. A change may start its render only a little later, so the first idle
    // moment can come too early; the 20 ms pause lets such a render begin, and the second wait
    // sees it end.
    void settle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!control.isBusy() && control.bar()->width() == 320, 5000);
        QTest::qWait(20);
        QTRY_VERIFY_WITH_TIMEOUT(!control.isBusy(), 5000);
    }
    // Takes the point in bar coordinates and converts it on each call, because the handle moves
    // during a drag. With the handle at (300, 9), bar point (310, 20) becomes (10, 11).
    void mouse(Handles* handle, QEvent::Type type, QPoint barPoint, Qt::MouseButtons held)
    {
        QPoint const local = handle->mapFrom(control.bar(), barPoint);
        // A move event names no changed button; the pressed ones are passed in held, which is
        // empty on release.
        QMouseEvent event(type, local, handle->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          held, Qt::NoModifier);
        // sendEvent delivers before it returns, so a test can check the position right after the
        // call.
        QApplication::sendEvent(handle, &event);
    }
    void setDefaults()
    {
        control.SetValueWithKey(kStrength1, 0);
        control.SetValueWithKey(kColor1, QStringLiteral("RGB: 252 202 0 "));
        control.SetValueWithKey(kPosition1, 100);
        control.SetValueWithKey(kStrength2, 0);
        control.SetValueWithKey(kColor2, QStringLiteral("RGB: 0 0 60 "));
        control.SetValueWithKey(kPosition2, 15);
    }
    SplitToning control;
};

}  // namespace

TEST(SplitToning, StartsWithInkOneSelected)
{
    // This control is never shown, so the checks use isHidden(), which tells an explicitly hidden
    // child from one whose parent is merely not visible yet.
    SplitToning control;
    EXPECT_TRUE(control.handle(1)->isSelected());
    EXPECT_FALSE(control.handle(2)->isSelected());
    EXPECT_TRUE(control.colorControl(2)->isHidden());
    EXPECT_TRUE(control.strengthSlider(2)->isHidden());
    EXPECT_FALSE(control.colorControl(1)->isHidden());
    EXPECT_EQ(control.position(1), 50);
    EXPECT_EQ(control.position(2), 50);
    EXPECT_EQ(control.filmMode(), fourCharCode("e4cf"));
    EXPECT_TRUE(control.bar()->gradient().isNull());
    // The four labels share the widest one's width and five pixels more.
    QLabel* const labels[] = { control.strengthSlider(1)->label(), control.strengthSlider(2)->label(),
                               control.colorControl(1)->label(), control.colorControl(2)->label() };
    int widest = 0;
    for (QLabel* label : labels)
        widest = std::max(widest, label->sizeHint().width());
    for (QLabel* label : labels)
        EXPECT_EQ(label->maximumWidth(), widest + 5) << label->text().toStdString();
}

TEST(SplitToning, SixValuesPlaceTheStopsAndStartOneRender)
{
    Toning t;
    t.settle();
    // Showing the control may already have rendered, so only the difference from this count
    // matters.
    int const before = t.control.rendersStarted();
    QSignalSpy values(&t.control, &ParameterControl::ValueChanged);
    t.setDefaults();
    t.settle();
    EXPECT_EQ(t.control.rendersStarted(), before + 1);
    EXPECT_EQ(values.count(), 0);
    // x = trunc(p * 300 / 100 + 10) - 21 / 2: 300 for 100, 45 for 15; tips on row 29.
    EXPECT_EQ(t.control.handle(1)->pos(), QPoint(300, 9));
    // 21 / 2 is integer division, so 15 gives 45 + 10 = 55, less 10 = 45. The stop's middle is
    // therefore at bar x 55, where later tests press it.
    EXPECT_EQ(t.control.handle(2)->pos(), QPoint(45, 9));
    EXPECT_EQ(t.control.handle(1)->color(), QColor(252, 202, 0));
    EXPECT_EQ(t.control.handle(2)->color(), QColor(0, 0, 60));
    // Both strengths 0: the row is the plain ramp, dark to light.
    QImage const row = t.control.bar()->gradient();
    ASSERT_EQ(row.size(), QSize(300, 1));
    EXPECT_EQ(row.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(row.pixelColor(299, 0), QColor(255, 255, 255));
    QImage const bar = t.control.bar()->grab().toImage();
    // Bar x 15 is 5 pixels into the gradient and 305 is 295 pixels in, so both are close to an end
    // but not on it; the limits leave room for that.
    EXPECT_LT(bar.pixelColor(15, 40).lightness(), 30);
    EXPECT_GT(bar.pixelColor(305, 40).lightness(), 225);
    EXPECT_LT(bar.pixelColor(100, 40).lightness(), bar.pixelColor(200, 40).lightness());
}

TEST(SplitToning, DraggingAStopSendsItsPositionAndOneUndoStep)
{
    Toning t;
    t.setDefaults();
    t.settle();
    QSignalSpy values(&t.control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&t.control, &SplitToning::AddUndoStep);
    Handles* stop = t.control.handle(1);
    t.mouse(stop, QEvent::MouseButtonPress, QPoint(310, 20), Qt::LeftButton);
    // Left of the gradient: (-40 - 10) x 100 / 300 is about -16, which is held at 0. The move to
    // 500 below gives 163 and is held at 100.
    t.mouse(stop, QEvent::MouseMove, QPoint(-40, 20), Qt::LeftButton);
    EXPECT_EQ(t.control.position(1), 0);
    // The position changes at once but its report comes later, so this has to wait.
    QTRY_COMPARE(values.count(), 1);
    EXPECT_EQ(values.at(0).at(0).toInt(), kPosition1);
    EXPECT_EQ(values.at(0).at(1).toInt(), 0);
    t.mouse(stop, QEvent::MouseMove, QPoint(500, 20), Qt::LeftButton);
    EXPECT_EQ(t.control.position(1), 100);
    t.mouse(stop, QEvent::MouseMove, QPoint(160, 20), Qt::LeftButton);
    EXPECT_EQ(t.control.position(1), 50);  // trunc((160 - 10) x 100 / 300)
    t.mouse(stop, QEvent::MouseButtonRelease, QPoint(160, 20), Qt::NoButton);
    // Three moves and one release make a single undo step; the moves alone record none.
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Split Toning;; Ink 1 Changed"));

    // Each move sent its position 1 ms later, the last one 50.
    QTRY_COMPARE(values.count(), 3);
    EXPECT_EQ(values.at(2).at(1).toInt(), 50);

    // A click on stop 2 only selects ink 2.
    values.clear();
    undo.clear();
    t.mouse(t.control.handle(2), QEvent::MouseButtonPress, QPoint(55, 20), Qt::LeftButton);
    t.mouse(t.control.handle(2), QEvent::MouseButtonRelease, QPoint(55, 20), Qt::NoButton);
    // Longer than the 1 ms delay of a position report, so a late one would be counted below.
    QTest::qWait(10);
    EXPECT_FALSE(t.control.colorControl(2)->isHidden());
    EXPECT_TRUE(t.control.colorControl(1)->isHidden());
    EXPECT_TRUE(t.control.handle(2)->isSelected());
    EXPECT_EQ(values.count(), 0) << (values.isEmpty() ? 0 : values.at(0).at(0).toInt()) << " " << (values.isEmpty() ? QString() : values.at(0).at(1).toString()).toStdString();
    EXPECT_EQ(undo.count(), 0);
}

TEST(SplitToning, AChangeDuringARenderCostsOneMoreRender)
{
    Toning t;
    t.settle();
    int const before = t.control.rendersStarted();
    t.control.startGradientUpdate();
    // The next two requests must arrive while this render runs, otherwise the test would not
    // exercise merging. Both together then cost one further render: before + 2, not before + 3.
    ASSERT_TRUE(t.control.isBusy());
    t.control.startGradientUpdate();
    t.control.startGradientUpdate();
    EXPECT_EQ(t.control.rendersStarted(), before + 1);
    t.settle();
    EXPECT_EQ(t.control.rendersStarted(), before + 2);
}

TEST(SplitToning, AStrengthChangeIsResentAndRendered)
{
    Toning t;
    t.settle();
    int const before = t.control.rendersStarted();
    QSignalSpy values(&t.control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&t.control, &SplitToning::AddUndoStep);
    // Despite the method's name, the panel reports the new value, and does so before the call
    // returns.
    t.control.strengthSlider(1)->setValueQuietly(60);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(0).toInt(), kStrength1);
    EXPECT_EQ(values.at(0).at(1).toInt(), 60);
    // Emitted by hand to test only the forwarding: the panel must pass the slider's key on
    // unchanged.
    emit t.control.strengthSlider(1)->AddUndoStep(kStrength1);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toInt(), kStrength1);
    t.settle();
    EXPECT_EQ(t.control.rendersStarted(), before + 1);
}

TEST(SplitToning, DisabledStopsIgnoreTheMouseAndTurnGrey)
{
    Toning t;
    t.setDefaults();
    t.settle();
    // Disabling the panel disables its child widgets too, and Qt drops mouse events for a disabled
    // widget, so ink 2 stays unselected.
    t.control.setEnabled(false);
    t.mouse(t.control.handle(2), QEvent::MouseButtonPress, QPoint(55, 20), Qt::LeftButton);
    EXPECT_FALSE(t.control.handle(2)->isSelected());
    QImage const stop = t.control.handle(1)->grab().toImage();
    // Column 10 is the middle of the 21 pixel wide stop.
    EXPECT_EQ(stop.pixelColor(10, 10), QColor(0x99, 0x99, 0x99));
}

TEST(SplitToning, OutOfRangePushesAndNarrowBarsAreSafe)
{
    {
        // Destroyed with a render under way: the worker finishes on its own.
        Toning t;
        t.control.SetValueWithKey(kPosition1, 900);
        t.control.SetValueWithKey(kPosition2, -900);
        // The pushed number is kept as given; only the drawn stop is limited, to the places for
        // 100 and 0.
        EXPECT_EQ(t.control.position(1), 900);
        EXPECT_EQ(t.control.handle(1)->x(), 300);
        EXPECT_EQ(t.control.handle(2)->x(), 0);
        t.control.startGradientUpdate();
    }
    // Gives the worker time to finish after its control is gone, so a late result would show up
    // within this test.
    QTest::qWait(50);
    SplitToning narrow;
    // Narrower than the 20 pixels of margin, so no gradient width is left and the request must
    // start no render.
    narrow.bar()->setFixedWidth(15);
    narrow.show();
    QCoreApplication::processEvents();
    narrow.startGradientUpdate();
    EXPECT_FALSE(narrow.isBusy());
    EXPECT_EQ(narrow.rendersStarted(), 0);
    EXPECT_EQ(narrow.bar()->width(), 15);
}

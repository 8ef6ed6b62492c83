/*
 * Drives the slider rows, spin boxes, combo box and bare slider with synthetic key, mouse and
 * wheel input and checks the values they end up with. For the rows, signal spies also separate two
 * kinds of report: values while something changes, and undo steps once a gesture or an edit ends.
 * Spies are attached after the starting value is set wherever that value would otherwise be
 * counted. The rows' inner slider and spin box are reached directly, so each half can be moved and
 * the other half read back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include "ComboNoWheel.h"
#include "CustomSlider.h"
#include "DoubleSliderControl.h"
#include "DoubleSpinBox.h"
#include "IntSliderControl.h"
#include "IntSpinBox.h"
#include "UiInput.h"

using namespace amplon;

namespace {

// Gives a point in the slider's own coordinates, a fraction of the way along the groove and
// halfway down the widget. The groove comes from the current style, so the tests need no fixed
// pixel positions. The option is filled by hand because QSlider keeps initStyleOption protected.
QPoint GrooveAt(CustomSlider& slider, double fraction)
{
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    QRect const groove = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider);
    return QPoint(groove.left() + int(fraction * groove.width()), slider.height() / 2);
}

// Sends one upward notch (120 units) straight to the widget. sendEvent returns only after
// delivery, so the value can be checked on the next line.
void Wheel(QWidget* widget)
{
    QWheelEvent wheel(QPointF(5, 5), widget->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

} // namespace

// Dragging reports every position on the way and one undo step at the end.
TEST(IntSliderControl, DragReportsEachValueAndOneUndoStep)
{
    IntSliderControl control(7, "Amount", "", 0, 100);
    control.resize(400, 60);
    control.show();
    control.SetValueWithKey(7, 10);
    QSignalSpy values(&control, &IntSliderControl::ValueChanged);
    QSignalSpy undo(&control, &IntSliderControl::AddUndoStep);
    // Key 8 isn't this control's key 7, so the call must neither move the slider nor report a
    // value.
    control.SetValueWithKey(8, 50);
    EXPECT_EQ(control.slider->value(), 10);
    EXPECT_EQ(values.size(), 0);
    for (int v = 11; v <= 40; ++v)
        control.slider->setValue(v);
    // 11 to 40 makes 30 changes, one report for each; argument 1 of the signal is the value.
    ASSERT_EQ(values.size(), 30);
    EXPECT_EQ(values.last()[1].toInt(), 40);
    EXPECT_EQ(control.spinBox->value(), 40);
    QTest::mouseRelease(control.slider, Qt::LeftButton);
    EXPECT_EQ(undo.size(), 1);
}

// Typing follows on the slider; the value goes out once, when the field
// is done, then one undo step. Out of range, the nearest end.
TEST(IntSliderControl, TypedValueGoesOutOnceWhenDone)
{
    IntSliderControl control(7, "Amount", "", 0, 100);
    control.show();
    QSignalSpy values(&control, &IntSliderControl::ValueChanged);
    QSignalSpy undo(&control, &IntSliderControl::AddUndoStep);
    control.spinBox->setFocus();
    // With the old text selected, the first digit replaces it instead of being added to it.
    control.spinBox->selectAll();
    QTest::keyClick(control.spinBox, Qt::Key_2);
    EXPECT_EQ(control.slider->value(), 2);
    QTest::keyClick(control.spinBox, Qt::Key_5);
    EXPECT_EQ(control.slider->value(), 25);
    EXPECT_EQ(values.size(), 0);
    QTest::keyClick(control.spinBox, Qt::Key_Return);
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0][1].toInt(), 25);
    EXPECT_GE(undo.size(), 1);

    IntSpinBox box;
    box.setRange(10, 100);
    box.show();
    box.setFocus();
    // 5 is below the minimum but could be the start of 50, so it may stand while the field is
    // being edited. Losing the focus ends the edit and brings it up to 10.
    box.edit()->setText("5");
    box.clearFocus();
    EXPECT_EQ(box.value(), 10);
}

// 0.5 .. 30 at position 500 is 15.25, and 15.25 typed puts it at 500.
TEST(DoubleSliderControl, PositionsMapOntoTheRange)
{
    DoubleSliderControl control(3, "Radius", "", 0.5, 30);
    QSignalSpy values(&control, &DoubleSliderControl::ValueChanged);
    // 0.5 + 500/1000 x 29.5 = 15.25.
    control.slider->setValue(500);
    ASSERT_EQ(values.size(), 1);
    EXPECT_DOUBLE_EQ(values[0][1].toDouble(), 15.25);
    control.SetValueWithKey(3, 15.25);
    EXPECT_EQ(control.slider->value(), 500);
}

// The decimal row is a slider row too: the slider carries the caption and
// follows the digits as they are typed (cut toward zero), the value goes
// out once when the field is done, and a released slider asks for an
// undo step. 0.5 .. 30: "1" is step 16, "15" step 491, "15.25" step 500.
TEST(DoubleSliderControl, RowFollowsTypedDigitsAndEndsInOneUndoStep)
{
    DoubleSliderControl control(3, "Radius", "", 0.5, 30);
    control.resize(400, 60);
    control.show();
    EXPECT_EQ(control.slider->caption, QStringLiteral("Radius"));
    QSignalSpy values(&control, &DoubleSliderControl::ValueChanged);
    QSignalSpy undo(&control, &DoubleSliderControl::AddUndoStep);
    control.spinBox->setFocus();
    control.spinBox->selectAll();
    struct Step
    {
        Qt::Key key;
        int position;
    };
    // The step is (value - 0.5) / 29.5 x 1000 with the fraction dropped: 1 gives 16.9, so 16; 15
    // gives 491.5, so 491; 15.2 gives 498.3, so 498. The period alone leaves the value at 15.
    for (Step const step : {Step{Qt::Key_1, 16}, Step{Qt::Key_5, 491}, Step{Qt::Key_Period, 491},
                            Step{Qt::Key_2, 498}, Step{Qt::Key_5, 500}})
    {
        QTest::keyClick(control.spinBox, step.key);
        EXPECT_EQ(control.slider->value(), step.position) << char(step.key);
    }
    EXPECT_EQ(values.size(), 0);
    QTest::keyClick(control.spinBox, Qt::Key_Return);
    ASSERT_EQ(values.size(), 1);
    EXPECT_DOUBLE_EQ(values[0][1].toDouble(), 15.25);
    EXPECT_GE(undo.size(), 1);

    undo.clear();
    values.clear();
    // A quarter along lies left of the handle, which stands at 500, so the press has to lower the
    // value.
    QPoint const at = GrooveAt(*control.slider, 0.25);
    QTest::mousePress(control.slider, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_GE(values.size(), 1);
    EXPECT_LT(values.last()[1].toDouble(), 15.25);
    EXPECT_EQ(undo.size(), 0);
    QTest::mouseRelease(control.slider, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(undo.size(), 1);
    // The tolerance is half a unit of the second decimal, so a value rounded to two decimals still
    // matches.
    EXPECT_NEAR(control.value(), values.last()[1].toDouble(), 0.005);
}

// Shift steps by ten, in the C locale whatever the desktop's; the wheel
// changes nothing.
TEST(SpinBoxes, ShiftStepsTheCLocaleAndNoWheel)
{
    QLocale const before;
    // Set before the boxes are built, since a widget takes up the default locale when it is made.
    // German would write 12,50.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    DoubleSpinBox decimal;
    decimal.setRange(0, 100);
    decimal.setValue(12.5);
    EXPECT_EQ(decimal.text(), QStringLiteral("12.50"));
    IntSpinBox box;
    box.setRange(0, 100);
    box.setValue(20);
    box.show();
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(box.value(), 30);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.value(), 29);
    Wheel(&box);
    EXPECT_EQ(box.value(), 29);
    // The default locale is shared by the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(before);

    ComboNoWheel combo;
    combo.addItems({"a", "b", "c"});
    // The middle entry leaves room both ways; at index 0 an upward notch could change nothing
    // anyway.
    combo.setCurrentIndex(1);
    Wheel(&combo);
    EXPECT_EQ(combo.currentIndex(), 1);
}

// A range symmetric about 0 snaps to the centre; double clicks go to 0.
TEST(CustomSlider, CentreSnapAndDoubleClick)
{
    CustomSlider slider(Qt::Horizontal);
    slider.setRange(-50, 50);
    slider.resize(300, 40);
    slider.show();
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, GrooveAt(slider, 0.9));
    EXPECT_GT(slider.value(), 30);
    // Two pixels beside the middle: 100 values over some 300 pixels make that about two thirds of
    // a value, which the snap has to absorb.
    QMouseEvent move(QEvent::MouseMove, GrooveAt(slider, 0.5) + QPoint(2, 0), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    EXPECT_EQ(slider.value(), 0);
    QTest::mouseRelease(&slider, Qt::LeftButton);
    slider.setValue(20);
    QTest::mouseDClick(&slider, Qt::LeftButton);
    EXPECT_EQ(slider.value(), 0);
    // 0 is now outside the range, so the double click ends at the nearest value, 10.
    slider.setRange(10, 100);
    QTest::mouseDClick(&slider, Qt::LeftButton);
    EXPECT_EQ(slider.value(), 10);
    slider.setValue(40);
    Wheel(&slider);
    EXPECT_EQ(slider.value(), 40);
}

// Dragged with Shift held, the handle goes a tenth of the pointer's way.
TEST(CustomSlider, AShiftDragGoesATenthOfThePointersWay)
{
    // A thousand values over a few hundred pixels keep a tenth of the movement large enough to
    // measure.
    IntSliderControl control(7, "Amount", "", 0, 1000);
    control.resize(400, 60);
    control.show();
    CustomSlider* slider = control.slider;
    QPoint const from = GrooveAt(*slider, 0.25);
    auto dragged = [&](Qt::KeyboardModifiers modifiers) {
        UiInput::mouse(slider, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        // Read after the press, so a jump of the handle to the pointer isn't counted as dragging.
        int const start = slider->value();
        for (int dx = 10; dx <= 100; dx += 10)
            UiInput::mouse(slider, QEvent::MouseMove, from + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton, modifiers);
        int const moved = slider->value() - start;
        UiInput::mouse(slider, QEvent::MouseButtonRelease, from + QPoint(100, 0), Qt::LeftButton, Qt::NoButton,
                       modifiers);
        return moved;
    };
    int const plain = dragged(Qt::NoModifier);
    int const fine = dragged(Qt::ShiftModifier);
    EXPECT_GT(plain, 150);
    // If the plain drag moves 250, the Shift drag must move between 23 and 27.
    EXPECT_NEAR(fine, plain / 10.0, 2);
}

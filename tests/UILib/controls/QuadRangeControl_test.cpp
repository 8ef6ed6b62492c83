// The linear four-handle range: the slider's geometry and requests, and the
// control that applies the ordering rules to them.
#include "QuadRangeParameterControl.h"
#include "QuadSlider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

using H = QuadValues::Handle;

// Takes the values from the newest emission, so the spy must have caught at least one. If a step
// emitted nothing, this would return the step before it; the test expects different values at each
// step, so that would show.
QuadValues lastValues(const QSignalSpy& spy)
{
    return spy.last().at(0).value<QuadValues>();
}

TEST(QuadSlider, HoldsValuesInItsBoundsAndGrabsSqueezedPairsApart)
{
    QuadSlider slider;
    slider.resize(216, 39); // travel 200 for 16 px handles
    QSignalSpy changed(&slider, &QuadSlider::valueChanged);
    slider.setValue(H::Left, 150);
    // The request for 150 is held at the upper bound, 100.
    EXPECT_EQ(slider.value(H::Left), 100);
    // Setting the whole range places the left handle. Reading it back gives NaN below, since the
    // range as a whole has no single value.
    slider.setValue(H::WholeRange, 30);
    EXPECT_EQ(slider.value(H::Left), 30);
    slider.setValue(H::Left, 30);
    // Two changes, to 100 and to 30; setting 30 again is silent.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(std::isnan(slider.value(H::WholeRange)));
    EXPECT_EQ(slider.positionForValue(50), 100);
    // A position is a handle's left edge, while the pointer is taken to be at its middle: 108 less
    // half of 16 is 100, and 100 of 200 is the value 50.
    EXPECT_EQ(slider.valueForPosition(108), 50);
    // Both range handles at the far right: the pointer right of the middle
    // grabs Left; at the far left, Right.
    slider.setValue(H::Right, 100);
    slider.setValue(H::Left, 100);
    EXPECT_EQ(slider.handleAt(QPointF(205, 5)), H::Left);
    slider.setValue(H::Left, 0);
    slider.setValue(H::Right, 0);
    EXPECT_EQ(slider.handleAt(QPointF(5, 5)), H::Right);
    EXPECT_EQ(slider.handleAt(QPointF(100, 19)), H::WholeRange);
    // Equal bounds divide by nothing.
    slider.setMaximum(0);
    EXPECT_EQ(slider.positionForValue(0), 0);
}

// One notch over the band between the range handles asks for the left
// handle half a unit on, with Shift: the range moves whole.
TEST(QuadSlider, TheWheelOverTheBandAsksForTheLeftHandleShifted)
{
    QWidget window;
    auto* slider = new QuadSlider(&window);
    slider->resize(216, 39);
    window.resize(230, 50);
    window.show();
    slider->setValue(H::Left, 30);
    slider->setValue(H::Right, 70);
    // Value 50 lies midway between the handles at 30 and 70: its position 100 plus half a handle
    // puts the pointer at 108, clear of both.
    const QPoint band(slider->positionForValue(50) + 8, 19);
    ASSERT_EQ(slider->handleAt(band), H::WholeRange);
    QSignalSpy requests(slider, &QuadSlider::valueChangeRequested);
    Qt::KeyboardModifiers asked = Qt::NoModifier;
    QObject::connect(slider, &QuadSlider::valueChangeRequested, slider,
                     [&](QuadValues::Handle, double, Qt::KeyboardModifiers modifiers, bool) { asked = modifiers; });
    QTest::mouseMove(slider, band);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, band);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, band);
    // The click is there to put the pointer on the band; anything it asked for is dropped so that
    // only the wheel's request is counted.
    requests.clear();
    // Set by hand so that the slider counts as hovered wherever the real pointer is.
    slider->setAttribute(Qt::WA_UnderMouse);
    // The desktop's own scroll setting could change the size of a step, so it is fixed here.
    QApplication::setWheelScrollLines(3);
    QWheelEvent event(QPointF(band), QPointF(slider->mapToGlobal(band)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &event);
    QCoreApplication::processEvents();
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).value<QuadValues::Handle>(), H::Left);
    // The step starts from the left handle, 30 + 0.5, and not from the value under the pointer.
    EXPECT_DOUBLE_EQ(requests.at(0).at(1).toDouble(), 30.5);
    // The event itself carries no modifier; the slider adds Shift to its request.
    EXPECT_EQ(asked, Qt::ShiftModifier);
}

TEST(QuadRangeParameterControl, ADragFollowsTheRulesAndItsEndJoinsCrossedFeathers)
{
    QuadRangeParameterControl control(QStringLiteral("Color Editor"), QStringLiteral("Luminance"),
                                      QStringLiteral("Luminance"), 60, false, -10, 0, 100, 110);
    QSignalSpy updates(&control, &QuadRangeParameterControl::updateValues);
    QSignalSpy undo(&control, &QuadRangeParameterControl::AddUndoStep);
    // The owner answers each update by pushing it back.
    QObject::connect(&control, &QuadRangeParameterControl::updateValues, &control,
                     [&](const QuadValues& values) { control.setValues(values); });
    control.setValues({ 10, 20, 60, 70 });
    // The slider's signal is emitted directly in place of a real drag. Left goes from 20 to 65 and
    // takes its feather along, 10 + 45 = 55, while the right pair stays, so the range is now
    // inverted.
    emit control.slider()->valueChangeRequested(H::Left, 65, Qt::NoModifier, false);
    EXPECT_EQ(lastValues(updates), (QuadValues { 55, 65, 60, 70 }));
    // This needs a second request, because the range is now inverted before the move: the left
    // feather does not follow to 56 but goes up to its own end, 66.
    emit control.slider()->valueChangeRequested(H::Left, 66, Qt::NoModifier, false);
    EXPECT_EQ(lastValues(updates), (QuadValues { 66, 66, 60, 70 }));
    EXPECT_EQ(undo.count(), 0);
    // Undo waits for the end of the drag, so the moves before it add no step. The right feather,
    // 70, lies beyond the left one, 66, and is brought to it.
    emit control.slider()->dragFinished(H::Left);
    EXPECT_EQ(lastValues(updates), (QuadValues { 66, 66, 60, 66 }));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("Luminance Range;;Changed"));

    // A typed value is a range change; an emptied field shows the value again.
    QLineEdit* right = control.field(H::Right);
    right->setText(QStringLiteral("50"));
    // setText does not raise editingFinished, so it is emitted here as if the user had left the
    // field.
    emit right->editingFinished();
    EXPECT_EQ(control.slider()->value(H::Right), 50);
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("Luminance Range;;Changed"));
    right->clear();
    emit right->editingFinished();
    EXPECT_EQ(right->text(), QStringLiteral("50.00"));

    // A double click that hits no handle resets all four values to the defaults given to the
    // constructor.
    emit control.slider()->doubleClicked(H::NoHandle);
    EXPECT_EQ(lastValues(updates), (QuadValues { -10, 0, 100, 110 }));
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("Luminance;;Reset"));
    control.setValues({ 10, 20, 30, 40 });
    control.invertRange();
    // The two pairs trade places as wholes: the old right end and its feather, 30 and 40, become
    // the left pair.
    EXPECT_EQ(lastValues(updates), (QuadValues { 30, 40, 10, 20 }));
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("Luminance;;Inverted"));
    // The picture is saved only when the variable names a folder; an ordinary run skips this, and
    // nothing is checked here.
    if (!qEnvironmentVariableIsEmpty("LV_SCREENSHOT_DIR")) {
        control.setValues({ 10, 25, 60, 80 });
        control.resize(320, control.sizeHint().height());
        control.grab().save(qEnvironmentVariable("LV_SCREENSHOT_DIR") + QStringLiteral("/quad-range.png"));
    }
}

} // namespace

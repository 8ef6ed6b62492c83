// The slider control with real input: its value flow, the edit box's
// commits, wheel coalescing, hover, clicks and undo steps, keys and the
// Alt-drag parameter.
#include "ClickableLabel.h"
#include "CustomSlider.h"
#include "DoubleSliderControl.h"
#include "IntSliderControl.h"
#include "RecordingWindowServices.h"
#include "SharedSettings.h"
#include "SliderEditBox.h"
#include "SliderGeometry.h"
#include "UiGrab.h"
#include "UiInput.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

using namespace TestParameters;

QList<QVariant> valuesOf(const QSignalSpy& spy, int column = 1)
{
    QList<QVariant> values;
    for (const QList<QVariant>& call : spy)
        values << call.at(column);
    return values;
}

// The control inside a panel-like holder, shown.
class SliderControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerAll();
        holder.resize(300, 60);
        holder.setProperty("PanelContents", true);
        layout = new QVBoxLayout(&holder);
    }

    template <class Control>
    Control* place(Control* control)
    {
        layout->addWidget(control);
        holder.show();
        holder.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&holder));
        return control;
    }

    static QRect grooveOf(CustomSlider* slider) { return SliderGeometry::groove(slider); }
    static QRect handleOf(CustomSlider* slider) { return SliderGeometry::handle(slider); }

    // The slider's pixel for a value of its positions.
    static QPoint pixelFor(CustomSlider* slider, int position)
    {
        const QRect groove = grooveOf(slider);
        const QRect handle = handleOf(slider);
        const int half = (handle.width() + 1) / 2;
        const int start = groove.left() + half;
        const int span = groove.right() - half - start;
        return QPoint(start + QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), position, span),
                      slider->height() / 2);
    }

    void TearDown() override { SharedSettings().remove(QStringLiteral("FilterDialog/hoverSliderToAdjustEnabled")); }

    // The preference "Hover sliders to adjust with scroll wheel" (off unless
    // chosen).
    static void setHoverToAdjust(bool on)
    {
        SharedSettings settings;
        settings.setValue(QStringLiteral("FilterDialog/hoverSliderToAdjustEnabled"), on);
    }

    // With the preference on, hovered long enough for the wheel to apply.
    static void rest(SliderControl* control)
    {
        setHoverToAdjust(true);
        control->setHoverDelay(1);
        UiInput::enter(control->slider());
        ASSERT_TRUE(UiTestApplication::waitUntil([control] { return control->isHighlighted(); }, 2000));
    }

    QWidget holder;
    QVBoxLayout* layout = nullptr;
};

TEST_F(SliderControlTest, PushedValuesAreShownAndNeverEmitted)
{
    auto* control = place(new IntSliderControl(Amount, "Amount", "", -100, 100, -1));
    QSignalSpy changed(control, &ParameterControl::ValueChanged);
    control->SetValueWithKey(Offset, 50);
    EXPECT_EQ(control->editBox()->text(), QStringLiteral("0"));
    control->SetValueWithKey(Amount, 40);
    EXPECT_EQ(control->slider()->value(), 40);
    EXPECT_EQ(control->editBox()->text(), QStringLiteral("40"));
    // The silent show of other panels' callers, and the emitting form.
    control->showValue(-20);
    EXPECT_EQ(control->editBox()->text(), QStringLiteral("-20"));
    EXPECT_EQ(control->slider()->value(), -20);
    EXPECT_EQ(changed.count(), 0);
    control->setValueQuietly(30);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1), QVariant(30));
    EXPECT_EQ(control->slider()->value(), 30);

    // A drag reports every position as a value.
    changed.clear();
    control->slider()->setValue(-5);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), Amount);
    EXPECT_EQ(changed.at(0).at(1), QVariant(-5));
    EXPECT_EQ(control->editBox()->text(), QStringLiteral("-5"));
}

TEST_F(SliderControlTest, TheEditBoxCommitsClampedNumbersInTheCLocale)
{
    struct Commit
    {
        const char* typed;
        QList<QVariant> emitted;
        const char* shown;
    };
    // An integer box over 0..100 holding 20.
    const Commit integers[] = {
        {"500", {100}, "100"},     // intermediate for the validator: clamped
        {"", {20}, "20"},          // nothing typed: the stored value again
        {"abc", {20}, "20"},
        {"1e5", {20}, "20"},
        {"35", {35}, "35"},
        {"20", {}, "20"},          // unchanged: nothing
        {"1,5", {2}, "2"},         // a decimal is rounded, not read as 15
        {"2.4", {2}, "2"},
    };
    for (const Commit& c : integers) {
        SliderEditBox box;
        box.setIntRange(0, 100);
        box.setValue(20);
        QSignalSpy emitted(&box, qOverload<int>(&SliderEditBox::valueChanged));
        box.setText(QString::fromLatin1(c.typed));
        box.commitText();
        EXPECT_EQ(valuesOf(emitted, 0), c.emitted) << c.typed;
        EXPECT_EQ(box.text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    // A 3-decimal box holding 1.000: a change below 0.01 is stored but not
    // emitted; a comma is taken for the decimal point.
    const Commit decimals[] = {
        {"1.005", {}, "1.005"},
        {"1.5", {1.5}, "1.500"},
        {"1,5", {1.5}, "1.500"},
        {"1,5.2", {1.0}, "1.000"},
        {"-7", {-2.0}, "-2.000"},
        {"nan", {1.0}, "1.000"},
    };
    for (const Commit& c : decimals) {
        SliderEditBox box;
        box.setDoubleRange(3, -2.0, 2.0);
        box.setValue(1.0);
        QSignalSpy emitted(&box, qOverload<double>(&SliderEditBox::valueChanged));
        box.setText(QString::fromLatin1(c.typed));
        box.commitText();
        EXPECT_EQ(valuesOf(emitted, 0), c.emitted) << c.typed;
        EXPECT_EQ(box.text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    SliderEditBox stored;
    stored.setDoubleRange(3, 0.0, 2.0);
    stored.setValue(1.0);
    stored.setText(QStringLiteral("1.005"));
    stored.commitText();
    EXPECT_DOUBLE_EQ(stored.value(), 1.005);

    // Typing Return in the control's box: the value and one undo step.
    auto* control = place(new IntSliderControl(Amount, "Amount", "", 0, 100, -1));
    QSignalSpy changed(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &SliderControl::AddUndoStep);
    control->editBox()->setFocus();
    control->editBox()->selectAll();
    QTest::keyClicks(control->editBox(), QStringLiteral("250"));
    EXPECT_EQ(control->slider()->value(), 100); // typing moves the slider only
    EXPECT_EQ(changed.count(), 0);
    QTest::keyClick(control->editBox(), Qt::Key_Return);
    EXPECT_EQ(valuesOf(changed), (QList<QVariant>{100}));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0), QVariant(Amount));
}

// Under a comma locale (de_DE) a number typed as the desktop writes it,
// "1,5", is 1.5 in a decimal field and 2 in a whole-number one; typed with
// the point it reads as ever. The keys go to the box one by one, as typed:
// none of them is dropped on the way.
TEST_F(SliderControlTest, ANumberTypedWithADecimalCommaIsTakenUnderACommaLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    const struct
    {
        const char* typed;
        bool decimal;
        QVariant value;
        const char* shown;
    } cases[] = {
        {"1,5", true, 1.5, "1.50"},
        {"2.25", true, 2.25, "2.25"},
        {"-0,75", true, -0.75, "-0.75"},
        {"1,5", false, 2, "2"},
        {"7", false, 7, "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SliderControl* control = nullptr;
        if (c.decimal)
            control = place(new DoubleSliderControl(Exposure, "Exposure", "", -1, 2, -5.0, 5.0, 0.01));
        else
            control = place(new IntSliderControl(Amount, "Amount", "", 0, 100, -1));
        QSignalSpy changed(control, &ParameterControl::ValueChanged);
        control->editBox()->setFocus();
        control->editBox()->selectAll();
        QTest::keyClicks(control->editBox(), QString::fromLatin1(c.typed));
        EXPECT_EQ(control->editBox()->text(), QString::fromLatin1(c.typed).replace(',', '.'));
        QTest::keyClick(control->editBox(), Qt::Key_Return);
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(1).toDouble(), c.value.toDouble());
        EXPECT_EQ(control->editBox()->text(), QString::fromLatin1(c.shown));
        delete control;
    }
}

// A window closing while a number is typed in a box: the box's focus-out
// commit comes while the control is half gone, and must not reach it.
TEST_F(SliderControlTest, AControlDestroyedWithATypedNumberReportsNothing)
{
    // A window of its own, so that its going takes the focus from the box.
    auto* control = new IntSliderControl(Amount, "Amount", "", -100, 100, -1);
    control->show();
    control->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(control));
    control->editBox()->setFocus();
    ASSERT_TRUE(UiTestApplication::waitUntil([control] { return control->editBox()->hasFocus(); }));
    QTest::keyClicks(control->editBox(), QStringLiteral("42"));
    bool reported = false;
    QObject::connect(control, &ParameterControl::ValueChanged, [&reported] { reported = true; });
    QObject::connect(control, &SliderControl::AddUndoStep, [&reported] { reported = true; });
    delete control;
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
}

TEST_F(SliderControlTest, WheelTurnsWaitForTheHoverAndCoalesceIntoSteps)
{
    auto* control = place(new IntSliderControl(Amount, "Amount", "", -100, 100, -1));
    QSignalSpy changed(control, &ParameterControl::ValueChanged);
    // Not rested on yet: the wheel goes to the panel.
    EXPECT_FALSE(UiInput::wheel(control->slider(), QPoint(5, 5), QPoint(0, 120)));
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    rest(control);
    EXPECT_EQ(control->slider()->property("FocusedSlider"), QVariant(true));

    // A touch pad's 12 (4 units) with Shift: one large step, one unit left;
    // 6 more (2 units) complete the next step.
    EXPECT_TRUE(UiInput::wheel(control->slider(), QPoint(5, 5), QPoint(0, 12), Qt::ShiftModifier));
    QCoreApplication::processEvents();
    EXPECT_EQ(valuesOf(changed), (QList<QVariant>{15}));
    UiInput::wheel(control->slider(), QPoint(5, 5), QPoint(0, 6));
    QCoreApplication::processEvents();
    EXPECT_EQ(valuesOf(changed), (QList<QVariant>{15, 20}));
    // Two units alone wait for more.
    UiInput::wheel(control->slider(), QPoint(5, 5), QPoint(0, 6));
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 2);

    // Several events in one pass of the event loop make one step; a notch
    // with three scroll lines is three units.
    changed.clear();
    UiInput::wheel(control->slider(), QPoint(5, 5), QPoint(0, 120));
    UiInput::wheel(control->slider(), QPoint(5, 5), QPoint(0, 120));
    QCoreApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    // The 2 waiting units and 6 more: two steps, 2 units left.
    EXPECT_EQ(changed.at(0).at(1).toInt(), 30);
    // Natural scrolling arrives inverted and turns the other way: 2 - 6
    // units, one step down.
    changed.clear();
    UiInput::wheel(control->slider(), QPoint(5, 5), QPoint(0, 120), Qt::NoModifier, true);
    UiInput::wheel(control->slider(), QPoint(5, 5), QPoint(0, 120), Qt::NoModifier, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(valuesOf(changed), (QList<QVariant>{25}));

    // Leaving takes the highlight away.
    UiInput::leave(control->slider());
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_EQ(SliderControl::hoveredSlider(), nullptr);
}

TEST_F(SliderControlTest, WithoutHoverToAdjustOnlyAPressEnablesTheWheel)
{
    // Off is also what a new user has.
    auto* control = place(new IntSliderControl(Amount, "Amount", "", -100, 100, -1));
    control->setHoverDelay(1);
    UiInput::enter(control->slider());
    QTest::qWait(30);
    EXPECT_FALSE(control->isHighlighted());
    UiInput::click(control->slider(), pixelFor(control->slider(), 0));
    EXPECT_TRUE(control->isHighlighted());
    UiInput::leave(control->slider());
    EXPECT_FALSE(control->isHighlighted());
}

TEST_F(SliderControlTest, ClicksDoubleClicksAndReleasesMakeTheRightUndoSteps)
{
    // Few values over many pixels: every click lands on its value.
    auto* control = place(new IntSliderControl(Amount, "Amount", "", -10, 10, -1));
    QSignalSpy undo(control, &SliderControl::AddUndoStep);
    QSignalSpy changed(control, &ParameterControl::ValueChanged);
    CustomSlider* slider = control->slider();

    // A click that leaves the handle where it was: no undo step, not even
    // when the focus goes.
    const QPoint atZero = pixelFor(slider, 0);
    UiInput::click(slider, atZero);
    ASSERT_EQ(slider->value(), 0);
    QTest::qWait(QApplication::doubleClickInterval() / 2 + 50);
    control->setFocus();
    control->clearFocus();
    EXPECT_EQ(undo.count(), 0);

    // A drag: one undo step half a double-click interval after the release.
    UiInput::drag(slider, atZero, pixelFor(slider, 6));
    EXPECT_EQ(slider->value(), 6);
    EXPECT_EQ(undo.count(), 0);
    ASSERT_TRUE(UiTestApplication::waitUntil([&undo] { return undo.count() == 1; }));
    EXPECT_EQ(undo.at(0).at(0), QVariant(Amount));

    // A double-click on the handle resets and makes one undo step; again at
    // the default, the reset makes none.
    undo.clear();
    changed.clear();
    UiInput::doubleClick(slider, pixelFor(slider, slider->value()));
    QTest::qWait(QApplication::doubleClickInterval() / 2 + 50);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(changed.last().at(1), QVariant(0));
    EXPECT_EQ(undo.count(), 1);
    undo.clear();
    control->sliderWasDoubleClicked();
    EXPECT_EQ(undo.count(), 0);

    // A value pushed from the image is the edit's own: resetting it is a step.
    control->SetValueWithKey(Amount, 25);
    control->sliderWasDoubleClicked();
    EXPECT_EQ(undo.count(), 1);

    // A pending click gives its step at once when the focus goes.
    undo.clear();
    control->setFocus();
    UiInput::drag(slider, pixelFor(slider, 0), pixelFor(slider, -5));
    control->clearFocus();
    EXPECT_EQ(undo.count(), 1);
    QTest::qWait(QApplication::doubleClickInterval() / 2 + 50);
    EXPECT_EQ(undo.count(), 1);

    // undo-on-any-release: even a click in place.
    undo.clear();
    control->setUndoOnAnyRelease(true);
    UiInput::click(slider, pixelFor(slider, slider->value()));
    ASSERT_TRUE(UiTestApplication::waitUntil([&undo] { return undo.count() == 1; }));
}

// Many positions over few pixels, as Exposure has them. A press anywhere on
// the handle, at a whole pixel or between two (as a screen of two device
// pixels to the pixel reports it), leaves the value where it is, and a click
// there makes no step; a drag from the handle's edge goes the pointer's way
// from the value; a click on the track takes the handle's centre to the
// pointer.
TEST_F(SliderControlTest, APressOnTheHandleNeverMovesItAndADragGoesThePointersWay)
{
    auto* control = place(new DoubleSliderControl(Exposure, "Exposure", "", -1, 2, -5.0, 5.0, 0.01));
    QSignalSpy undo(control, &SliderControl::AddUndoStep);
    QSignalSpy changed(control, &ParameterControl::ValueChanged);
    CustomSlider* slider = control->slider();
    control->SetValueWithKey(Exposure, 0.3);
    ASSERT_EQ(slider->value(), 30);
    const auto send = [slider](QEvent::Type type, const QPointF& at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, at, QPointF(slider->mapToGlobal(QPoint(0, 0))) + at, Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    };

    const QRect handle = handleOf(slider);
    const double y = slider->height() / 2.0;
    for (double x = handle.left(); x < handle.left() + handle.width(); x += 0.5) {
        send(QEvent::MouseButtonPress, QPointF(x, y), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, QPointF(x, y), Qt::NoButton);
        EXPECT_EQ(slider->value(), 30) << "at x " << x;
    }
    QTest::qWait(QApplication::doubleClickInterval() / 2 + 50);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(undo.count(), 0);

    // 25.5 pixels of the pointer's travel from the handle's edge.
    const QRect groove = grooveOf(slider);
    const double perPixel = double(slider->maximum() - slider->minimum()) / (groove.width() - handle.width());
    const QPointF from(handle.left() + 1, y);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 51; ++step) {
        QMouseEvent move(QEvent::MouseMove, from + QPointF(step * 0.5, 0), from + QPointF(step * 0.5, 0),
                         QPointF(slider->mapToGlobal(QPoint(0, 0))) + from + QPointF(step * 0.5, 0), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
    }
    send(QEvent::MouseButtonRelease, from + QPointF(25.5, 0), Qt::NoButton);
    EXPECT_NEAR(slider->value(), 30 + 25.5 * perPixel, 1.0);
    EXPECT_NEAR(handleOf(slider).left() - handle.left(), 25.5, 1.0);
    ASSERT_TRUE(UiTestApplication::waitUntil([&undo] { return undo.count() == 1; }));
    EXPECT_NEAR(changed.last().at(1).toDouble(), control->sliderValue(), 1e-9);

    // A click on the track, a tenth of the way along: the handle's centre
    // goes to the pointer, the ends held half a handle in.
    undo.clear();
    const int x = groove.left() + groove.width() / 10;
    const int half = (handle.width() + 1) / 2;
    const int expected = QStyle::sliderValueFromPosition(slider->minimum(), slider->maximum(),
                                                         x - (groove.left() + half),
                                                         (groove.right() - half) - (groove.left() + half));
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, int(y)));
    EXPECT_EQ(slider->value(), expected);
    EXPECT_LE(std::abs(handleOf(slider).center().x() - x), 1);
    EXPECT_NEAR(changed.last().at(1).toDouble(), expected / 100.0, 1e-9);
    ASSERT_TRUE(UiTestApplication::waitUntil([&undo] { return undo.count() == 1; }));
    UiGrab::of(holder, QStringLiteral("after-track-click"));
}

// A zero-catching slider snaps to 0 while the handle's centre, not the
// pointer, is within 4 pixels of the middle: dragged from near the handle's
// edge, the catch lies where the handle crosses the mark, as wide on either
// side, and the pointer's travel meanwhile is not lost.
TEST_F(SliderControlTest, TheZeroCatchHoldsTheHandlesCentreNotThePointer)
{
    auto* slider = place(new CustomSlider(Qt::Horizontal));
    slider->setRange(-100, 100);
    slider->setZeroCatch(true);
    holder.resize(400, 60);
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return slider->width() > 300; }));
    slider->setValue(40);
    const QRect handle = handleOf(slider);
    const QRect groove = grooveOf(slider);
    const int middle = (groove.left() + groove.right()) / 2;
    const double perPixel = double(slider->maximum() - slider->minimum()) / (groove.width() - handle.width());
    const double y = slider->height() / 2.0;
    const auto send = [slider](QEvent::Type type, const QPointF& at, Qt::MouseButton button,
                               Qt::MouseButtons held) {
        QMouseEvent event(type, at, at, QPointF(slider->mapToGlobal(QPoint(0, 0))) + at, button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    };

    // Pressed at the handle's left edge: the pointer stands half a handle
    // left of its centre.
    const QPointF from(handle.left(), y);
    const double offset = handle.center().x() - from.x();
    ASSERT_GE(offset, 4.0);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(slider->value(), 40);
    // Left, in half pixels, until the handle's centre is 30 pixels past the middle.
    const double travel = handle.center().x() - middle + 30;
    double firstCaught = 0;
    double lastCaught = 0;
    for (double moved = 0.5; moved <= travel; moved += 0.5) {
        const QPointF at = from - QPointF(moved, 0);
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        // Where the handle's centre stands for this move, caught or not.
        const double centre = at.x() + offset;
        if (slider->value() == 0) {
            if (firstCaught == 0)
                firstCaught = centre;
            lastCaught = centre;
            EXPECT_LE(std::abs(centre - middle), 5.0) << "caught with the handle's centre at " << centre
                                                      << ", the middle at " << middle;
        } else {
            EXPECT_GE(std::abs(centre - middle), 3.0) << "not caught with the handle's centre at " << centre;
        }
    }
    send(QEvent::MouseButtonRelease, from - QPointF(travel, 0), Qt::LeftButton, Qt::NoButton);
    ASSERT_NE(firstCaught, 0.0) << "never caught";
    // As far on either side of the middle.
    EXPECT_NEAR(firstCaught - middle, middle - lastCaught, 1.5) << firstCaught << " to " << lastCaught;
    EXPECT_NEAR(slider->value(), 40 - travel * perPixel, 1.0);
}

TEST_F(SliderControlTest, AnUnregisteredCentredStyleFreeSliderAsksItsOwnerToReset)
{
    auto* control = place(new IntSliderControl(0, "Free", "", -100, 100, -1));
    QSignalSpy reset(control, &SliderControl::resetRequested);
    QSignalSpy changed(control, &ParameterControl::ValueChanged);
    control->setCenteredStyleDisabled(true);
    UiInput::doubleClick(control->label(), QPoint(3, 3));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(changed.count(), 0);

    // With the style on, it moves to its fallback default.
    control->setCenteredStyleDisabled(false);
    control->setFallbackDefault(10);
    control->slider()->setValue(50);
    changed.clear();
    control->ResetToDefaults();
    EXPECT_EQ(control->slider()->value(), 10);
    EXPECT_EQ(valuesOf(changed), (QList<QVariant>{10}));
}

TEST_F(SliderControlTest, TheCentreMarkShowsOnlyForAMiddleDefault)
{
    auto* centred = place(new IntSliderControl(0, "Centred", "", -100, 100, -1));
    EXPECT_TRUE(centred->slider()->centred());
    centred->setFallbackDefault(10);
    EXPECT_FALSE(centred->slider()->centred());
    centred->setFallbackDefault(0);
    centred->setCenteredStyleDisabled(true);
    EXPECT_FALSE(centred->slider()->centred());
    centred->setCenteredStyleDisabled(false);
    // The mark: a black line from y 3 at the middle of the slider (of an odd
    // width, the middle falls between two pixels and the line on either).
    const UiGrab grab = UiGrab::of(*centred->slider());
    const int width = centred->slider()->width();
    const int x = width / 2;
    auto black = [&](int at) {
        const QColor colour = grab.colorAtLogical(QPoint(at, 4));
        return colour.alpha() > 200 && UiGrab::near(colour, Qt::black, 40);
    };
    EXPECT_TRUE(black(x) || (width % 2 == 1 && black(x - 1))) << grab.path().toStdString();
    const QColor beside = grab.colorAtLogical(QPoint(x - 6, 4));
    EXPECT_FALSE(beside.alpha() > 200 && UiGrab::near(beside, Qt::black, 40));
}

TEST_F(SliderControlTest, KeysStepTheBoxAndTheirReleaseIsTheUndoStep)
{
    auto* control = place(new IntSliderControl(Amount, "Amount", "", -100, 100, -1));
    QSignalSpy changed(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &SliderControl::AddUndoStep);
    control->setFocus();
    QTest::keyPress(control, Qt::Key_Right);
    QTest::keyPress(control, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(valuesOf(changed), (QList<QVariant>{1, 11}));
    const int stepsSoFar = undo.count();
    QTest::keyRelease(control, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(undo.count(), stepsSoFar + 1);

    // The main window's key filter: Alt small, Shift large, keypad ignored.
    control->setStepSizes(1, 5, 15);
    changed.clear();
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Left, Qt::AltModifier);
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier | Qt::KeypadModifier);
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_TRUE(control->handleArrowKey(&alt));
    EXPECT_TRUE(control->handleArrowKey(&shift));
    EXPECT_TRUE(control->handleArrowKey(&plain));
    EXPECT_TRUE(control->handleArrowKey(&release));
    EXPECT_FALSE(control->handleArrowKey(&other));
    EXPECT_EQ(valuesOf(changed), (QList<QVariant>{10, 25, 30}));
    control->setEnabled(false);
    control->shortcutLargeStepUp();
    EXPECT_EQ(changed.count(), 3);

    // The presses made none: a key is one step. An arrow in the box makes
    // its step at once, and its release, which comes on to the control,
    // no second one; nor does a key that changed nothing.
    EXPECT_EQ(stepsSoFar, 0);
    control->setEnabled(true);
    undo.clear();
    changed.clear();
    control->editBox()->setFocus();
    QTest::keyClick(control->editBox(), Qt::Key_Up);
    EXPECT_EQ(valuesOf(changed), (QList<QVariant>{31}));
    EXPECT_EQ(undo.count(), 1);
    control->setFocus();
    QTest::keyClick(control, Qt::Key_PageUp);
    EXPECT_EQ(undo.count(), 1);
}

// A key whose release goes elsewhere (the focus moved to another control,
// or another window became active, while it was held) still makes its
// step: the change never merges into the next one.
TEST_F(SliderControlTest, AKeyWhoseReleaseGoesElsewhereStillMakesItsStep)
{
    auto* control = place(new IntSliderControl(Amount, "Amount", "", -100, 100, -1));
    auto* other = new QLineEdit(&holder);
    layout->addWidget(other);
    QSignalSpy changed(control, &ParameterControl::ValueChanged);
    QSignalSpy undo(control, &SliderControl::AddUndoStep);

    control->setFocus();
    QTest::keyPress(control, Qt::Key_Right);
    EXPECT_EQ(undo.count(), 0);
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
    EXPECT_EQ(undo.count(), 1);
    QTest::keyRelease(other, Qt::Key_Right);
    EXPECT_EQ(undo.count(), 1);

    // The window loses the activation (Alt+Tab) between press and release.
    control->setFocus();
    QTest::keyPress(control, Qt::Key_Right);
    EXPECT_EQ(undo.count(), 1);
    QWidget next;
    next.resize(100, 40);
    next.show();
    next.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&next));
    EXPECT_EQ(undo.count(), 2);
    EXPECT_EQ(valuesOf(changed), (QList<QVariant>{1, 2}));

    // Back in the window, the release makes no second step, and a focus
    // change without a key held makes none.
    holder.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&holder));
    control->setFocus();
    QTest::keyRelease(control, Qt::Key_Right);
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
    EXPECT_EQ(undo.count(), 2);
}

TEST_F(SliderControlTest, EditingShortcutsGoToThePanelAroundTheControl)
{
    // panel > holder > control: the control hands Ctrl+Z to the panel.
    class Panel : public QWidget
    {
    public:
        void keyPressEvent(QKeyEvent* event) override
        {
            if (event->key() != Qt::Key_Control)
                keys << event->key();
        }
        QList<int> keys;
    } panel;
    auto* inner = new QWidget(&panel);
    auto* innerLayout = new QVBoxLayout(inner);
    auto* control = new IntSliderControl(Amount, "Amount", "", -100, 100, -1);
    innerLayout->addWidget(control);
    panel.show();
    QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(control, Qt::Key_BracketLeft);
    QTest::keyClick(control, Qt::Key_Space);
    EXPECT_EQ(panel.keys, (QList<int>{Qt::Key_Z, Qt::Key_BracketLeft, Qt::Key_Space}));
}

TEST_F(SliderControlTest, AnAltDragSwitchesTheSecondParameterForItsLength)
{
    const int preview = fourCharCode("tsPv");
    auto* control = place(new IntSliderControl(Amount, "Amount", "", -100, 100, -1));
    control->setAltDragParameter(preview, 0, 1);
    control->setSignalsAltDragging(true);
    QSignalSpy changed(control, &ParameterControl::ValueChanged);
    QSignalSpy dragging(control, &SliderControl::isAltDraggingChanged);
    CustomSlider* slider = control->slider();
    UiInput::mouse(slider, QEvent::MouseButtonPress, pixelFor(slider, 0), Qt::LeftButton, Qt::LeftButton,
                   Qt::AltModifier);
    UiInput::mouse(slider, QEvent::MouseButtonRelease, pixelFor(slider, 0), Qt::LeftButton, Qt::NoButton);
    QList<QVariant> previewValues;
    for (const QList<QVariant>& call : changed)
        if (call.at(0).toInt() == preview)
            previewValues << call.at(1);
    EXPECT_EQ(previewValues, (QList<QVariant>{1, 0}));
    EXPECT_EQ(valuesOf(dragging, 0), (QList<QVariant>{true, false}));

    // Alt pressed during a plain drag switches too, and its release back.
    changed.clear();
    UiInput::mouse(slider, QEvent::MouseButtonPress, pixelFor(slider, 0), Qt::LeftButton, Qt::LeftButton);
    QTest::keyPress(&holder, Qt::Key_Alt);
    QTest::keyRelease(&holder, Qt::Key_Alt);
    UiInput::mouse(slider, QEvent::MouseButtonRelease, pixelFor(slider, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(valuesOf(dragging, 0), (QList<QVariant>{true, false, true, false}));
}

TEST_F(SliderControlTest, SlidersOfOneGroupShareTheirLabelWidthAndAHoveredGrooveLightsUp)
{
    const int width = 90;
    QList<SliderControl*> sliders;
    for (const char* label : {"Exposure", "Highlights", "Whites"})
        sliders << place(new IntSliderControl(0, label, "", -100, 100, width));
    holder.resize(320, 120);
    QCoreApplication::processEvents();
    for (SliderControl* slider : sliders) {
        // One width for the group, and each label holds its text and margins.
        EXPECT_EQ(slider->label()->width(), sliders.first()->label()->width());
        EXPECT_GE(slider->label()->width(), slider->label()->sizeHint().width());
        EXPECT_EQ(slider->slider()->x(), sliders.first()->slider()->x());
    }
    rest(sliders.first());
    sliders.first()->slider()->setValue(80);
    const UiGrab grab = UiGrab::of(holder);
    // The groove left of the handle of the hovered slider is in ActionActive.
    CustomSlider* lit = sliders.first()->slider();
    const QPoint inGroove = lit->mapTo(&holder, QPoint(pixelFor(lit, -90).x(), lit->height() / 2));
    EXPECT_TRUE(grab.count(QColor(0x00, 0x8e, 0xcf), 8, grab.device(QRect(inGroove - QPoint(4, 6), QSize(9, 13)))) > 0)
        << grab.path().toStdString();
    CustomSlider* plain = sliders.at(1)->slider();
    const QPoint plainGroove = plain->mapTo(&holder, QPoint(pixelFor(plain, -90).x(), plain->height() / 2));
    EXPECT_EQ(grab.count(QColor(0x00, 0x8e, 0xcf), 8, grab.device(QRect(plainGroove - QPoint(4, 6), QSize(9, 13)))), 0);
}

} // namespace

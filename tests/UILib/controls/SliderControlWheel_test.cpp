// The wheel over a panel of slider controls that scrolls, with pointer moves
// and wheel turns handed to the window as the window system hands them over:
// a scroll never changes the sliders it carries past the pointer; a slider
// takes the wheel when it has the focus or, with "Hover sliders to adjust
// with scroll wheel" on, once the pointer has come to rest on it.
#include "CustomSlider.h"
#include "IntSliderControl.h"
#include "SharedSettings.h"
#include "SliderEditBox.h"
#include "UiInput.h"
#include "UiTestApplication.h"
#include "WheelGuard.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

constexpr int Sliders = 16;
// Longer than the slider's rest (750 ms).
constexpr int Rest = 900;

class SliderControlWheel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window_.resize(360, 240);
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(0, 0, 0, 0);
        area_ = new QScrollArea;
        area_->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        for (int i = 0; i < Sliders; ++i) {
            auto* slider = new IntSliderControl(0, QStringLiteral("Slider %1").arg(i), QString(), -100, 100, 80);
            sliders_ << slider;
            column->addWidget(slider);
        }
        area_->setWidget(content);
        layout->addWidget(area_);
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        QTest::qWait(WheelGuard::RestMilliseconds + 100);
    }

    void TearDown() override { SharedSettings().remove(QStringLiteral("FilterDialog/hoverSliderToAdjustEnabled")); }

    static void setHoverToAdjust(bool on)
    {
        SharedSettings settings;
        settings.setValue(QStringLiteral("FilterDialog/hoverSliderToAdjustEnabled"), on);
    }

    // A point on a slider's groove, away from its handle.
    QPoint onGroove(int i) const
    {
        CustomSlider* groove = sliders_.at(i)->slider();
        return groove->mapToGlobal(QPoint(groove->width() / 5, groove->height() / 2));
    }

    // The pointer comes over the point from a little to its left, as a hand
    // brings it.
    void bringPointer(const QPoint& to)
    {
        for (int dx = 6; dx >= 0; dx -= 2)
            UiInput::pointerAt(&window_, to - QPoint(dx, 0));
    }

    void turn(const QPoint& at, int times = 1, int pause = 40, int delta = -120)
    {
        for (int i = 0; i < times; ++i) {
            UiInput::turnAt(&window_, at, delta);
            QTest::qWait(pause);
        }
    }

    QList<double> values() const
    {
        QList<double> all;
        for (SliderControl* slider : sliders_)
            all << slider->sliderValue();
        return all;
    }

    int scrolled() const { return area_->verticalScrollBar()->value(); }

    int sliderUnder(const QPoint& global) const
    {
        for (int i = 0; i < Sliders; ++i)
            if (sliders_.at(i)->rect().contains(sliders_.at(i)->mapFromGlobal(global)))
                return i;
        return -1;
    }

    QWidget window_;
    QScrollArea* area_ = nullptr;
    QList<SliderControl*> sliders_;
    const QList<double> untouched_ = QVector<double>(Sliders, 0.0).toList();
};

} // namespace

// Hover-to-adjust is on for a new user: a rested slider takes the wheel.
TEST_F(SliderControlWheel, ANewUserRestingOnASliderAdjustsIt)
{
    const QPoint at = onGroove(1);
    bringPointer(at);
    ASSERT_TRUE(UiTestApplication::waitUntil([this] { return sliders_.at(1)->isHighlighted(); }, 2000));
    turn(at);
    EXPECT_DOUBLE_EQ(sliders_.at(1)->sliderValue(), -5.0);
    EXPECT_EQ(scrolled(), 0);
}

TEST_F(SliderControlWheel, WithoutHoverToAdjustRestingOnASliderScrollsThePanel)
{
    setHoverToAdjust(false);
    const QPoint at = onGroove(1);
    bringPointer(at);
    QTest::qWait(Rest);
    EXPECT_FALSE(sliders_.at(1)->isHighlighted());
    turn(at, 3);
    EXPECT_EQ(values(), untouched_);
    EXPECT_GT(scrolled(), 0);
}

TEST_F(SliderControlWheel, WithHoverToAdjustARestedSliderTakesTheWheel)
{
    setHoverToAdjust(true);
    const QPoint at = onGroove(1);
    bringPointer(at);
    ASSERT_TRUE(UiTestApplication::waitUntil([this] { return sliders_.at(1)->isHighlighted(); }, 2000));
    // A notch down of three lines: one step of 5 down.
    turn(at);
    EXPECT_DOUBLE_EQ(sliders_.at(1)->sliderValue(), -5.0);
    EXPECT_EQ(scrolled(), 0);
}

TEST_F(SliderControlWheel, WithHoverToAdjustAScrollNeverChangesTheSlidersItCarries)
{
    setHoverToAdjust(true);
    // The pointer arrives over a slider and the wheel turns at once, with
    // pauses shorter than a rest: every slider the scroll brings under
    // the pointer goes by.
    QPoint at = onGroove(0);
    bringPointer(at);
    QList<int> passed;
    for (int i = 0; i < 12; ++i) {
        passed << sliderUnder(at);
        turn(at, 1, 300);
    }
    EXPECT_GT(scrolled(), 3 * sliders_.at(0)->height());
    EXPECT_GT(QSet<int>(passed.begin(), passed.end()).size(), 3);
    EXPECT_EQ(values(), untouched_);

    // Resting the wheel with the pointer still does not make the slider
    // under it one the pointer rested on.
    QTest::qWait(Rest);
    turn(at);
    EXPECT_EQ(values(), untouched_);

    // Moved onto it and rested: now it is.
    const int under = sliderUnder(at);
    ASSERT_GE(under, 0);
    at += QPoint(3, 0);
    bringPointer(at);
    ASSERT_TRUE(UiTestApplication::waitUntil([this, under] { return sliders_.at(under)->isHighlighted(); }, 2000));
    turn(at);
    EXPECT_DOUBLE_EQ(sliders_.at(under)->sliderValue(), -5.0);
}

TEST_F(SliderControlWheel, AFocusedSliderTakesTheWheelUntilAScrollCarriesIt)
{
    // Its value field has the focus, the hover preference is off.
    SliderEditBox* field = sliders_.at(1)->editBox();
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    QPoint at = onGroove(1);
    bringPointer(at);
    turn(at);
    EXPECT_DOUBLE_EQ(sliders_.at(1)->sliderValue(), -5.0);
    EXPECT_EQ(scrolled(), 0);

    // A scroll from above carries it under the still pointer and past.
    field = sliders_.at(4)->editBox();
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    QTest::qWait(Rest);
    at = onGroove(0);
    bringPointer(at);
    // A third of a notch, a line at a time, so that every slider comes by.
    QList<int> passed;
    for (int i = 0; i < 24; ++i) {
        passed << sliderUnder(at);
        const int before = scrolled();
        turn(at, 1, 40, -40);
        // Each turn over it still scrolls the panel.
        if (passed.last() == 4) {
            EXPECT_GT(scrolled(), before);
        }
    }
    EXPECT_TRUE(passed.contains(4));
    EXPECT_DOUBLE_EQ(sliders_.at(4)->sliderValue(), 0.0);
}

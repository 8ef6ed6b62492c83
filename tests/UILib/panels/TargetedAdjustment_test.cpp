// The targeted colour adjustment: the bands a hue belongs to (a property
// over the whole circle and the vectors worked out from the two tables), the
// converter's channels, and the drag with real pointer and key events.
#include "PickDrag.h"
#include "TargetedAdjustment.h"
#include "UiInput.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TA = TargetedAdjustment;

double total(const QHash<int, double>& weights)
{
    double sum = 0;
    for (double w : weights)
        sum += w;
    return sum;
}

TEST(TargetedAdjustment, WeightsAddUpToOneAndChangeContinuouslyAroundTheCircle)
{
    for (int adjustment : { int(TA::Hue), int(TA::Sensitivity) }) {
        QHash<int, double> previous = TA::bandWeights(0.0, adjustment);
        for (int step = 1; step <= 36000; ++step) {
            const double d = step / 100.0;
            const QHash<int, double> weights = TA::bandWeights(d, adjustment);
            ASSERT_NEAR(total(weights), 1.0, 1e-9) << d;
            for (double w : weights) {
                ASSERT_GE(w, 0.0) << d;
                ASSERT_LE(w, 1.0) << d;
            }
            // No band jumps by more than a small step between 0.01 degrees.
            for (int band = 0; band < 8; ++band)
                ASSERT_NEAR(weights.value(band), previous.value(band), 0.01) << adjustment << " " << d << " " << band;
            previous = weights;
        }
        // Round the circle back to where it started.
        for (int band = 0; band < 8; ++band)
            EXPECT_NEAR(TA::bandWeights(360.0, adjustment).value(band), TA::bandWeights(0.0, adjustment).value(band),
                        1e-9);
    }
}

TEST(TargetedAdjustment, PickedHuesGoToTheirBands)
{
    // 20 degrees: orange (20 - 5) / 30 = 0.5, red 0.5.
    QHash<int, double> w = TA::bandWeights(20, TA::Hue);
    EXPECT_DOUBLE_EQ(w.value(TA::Orange), 0.5);
    EXPECT_DOUBLE_EQ(w.value(TA::Red), 0.5);
    // 115 degrees: green alone for the sliders; for the converter green
    // (115 - 60) / 60 = 11/12 and yellow 1/12.
    w = TA::bandWeights(115, TA::Saturation);
    EXPECT_EQ(w.size(), 1);
    EXPECT_DOUBLE_EQ(w.value(TA::Green), 1.0);
    w = TA::bandWeights(115, TA::Sensitivity);
    EXPECT_NEAR(w.value(TA::Green), 11.0 / 12.0, 1e-12);
    EXPECT_NEAR(w.value(TA::Yellow), 1.0 / 12.0, 1e-12);
    // A whole turn is red in both.
    EXPECT_DOUBLE_EQ(TA::bandWeights(360, TA::Luminance).value(TA::Red), 1.0);
    EXPECT_DOUBLE_EQ(TA::bandWeights(360, TA::Sensitivity).value(TA::Red), 1.0);
    // 292.5 degrees with the converter: magenta (292.5 - 285) / 15 = 0.5.
    EXPECT_DOUBLE_EQ(TA::bandWeights(292.5, TA::Sensitivity).value(TA::Magenta), 0.5);
    EXPECT_DOUBLE_EQ(TA::bandWeights(292.5, TA::Sensitivity).value(TA::Purple), 0.5);
    // Channels: red 0, orange 6, yellow 1, green 2, cyan 3, blue 4, purple
    // 7, magenta 5.
    const int channels[] = { 0, 6, 1, 2, 3, 4, 7, 5 };
    for (int band = 0; band < 8; ++band)
        EXPECT_EQ(TA::converterChannel(band), channels[band]);
    EXPECT_EQ(TA::converterChannel(9), 0);
}

TEST(TargetedAdjustment, ADragMovesBandsByTheirShareHeldToTheRange)
{
    // 0.25 x 10 = 2.5 -> 3; 0.25 x -10 = -2.5 -> -3; 0.5 x 10 = 5.
    EXPECT_EQ(TA::dragValue(0.25, 10, 0, -100, 100), 3);
    EXPECT_EQ(TA::dragValue(0.25, -10, 0, -100, 100), -3);
    EXPECT_EQ(TA::dragValue(0.5, 10, 20, -100, 100), 25);
    // A long drag stops at the ends.
    EXPECT_EQ(TA::dragValue(1.0, 900, 20, -100, 100), 100);
    EXPECT_EQ(TA::dragValue(1.0, -900, 20, -100, 100), -100);
}

class PickDragTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget_.resize(200, 200);
        widget_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget_));
        start_ = widget_.mapToGlobal(QPoint(100, 100));
        // Orange and red at 20 degrees, from 10 and -4.
        drag_.begin(start_, TA::bandWeights(20, TA::Hue), { { TA::Orange, 10 }, { TA::Red, -4 } }, -100, 100,
                    [this](int band, int value) { set_[band] = value; });
    }

    void moveBy(int dy) { UiInput::mouseAtScreen(&widget_, QEvent::MouseMove, start_ + QPoint(3, dy), Qt::NoButton, Qt::LeftButton); }

    QWidget widget_;
    QPoint start_;
    PickDrag drag_;
    QHash<int, int> set_;
};

TEST_F(PickDragTest, MovingUpRaisesTheBandsAndAReleaseKeepsThemOnce)
{
    QSignalSpy finished(&drag_, &PickDrag::finished);
    moveBy(-10);
    EXPECT_EQ(set_.value(TA::Orange), 15);
    EXPECT_EQ(set_.value(TA::Red), 1);
    moveBy(-400);
    EXPECT_EQ(set_.value(TA::Orange), 100);
    UiInput::mouseAtScreen(&widget_, QEvent::MouseButtonRelease, start_, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(drag_.isDragging());
    // After the drag the pointer moves nothing.
    moveBy(-50);
    EXPECT_EQ(set_.value(TA::Orange), 100);
}

// While the drag runs the pointer is the up-and-down arrows; however it ends,
// the pointer is the program's own again.
TEST_F(PickDragTest, ThePointerShowsUpAndDownWhileTheDragRuns)
{
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SizeVerCursor);
    UiInput::mouseAtScreen(&widget_, QEvent::MouseButtonRelease, start_, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (bool escape : { true, false }) {
        drag_.begin(start_, TA::bandWeights(115, TA::Hue), { { TA::Green, 0 } }, -100, 100, nullptr);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        if (escape) {
            QTest::keyClick(&widget_, Qt::Key_Escape);
        } else {
            QEvent deactivate(QEvent::ApplicationDeactivate);
            QCoreApplication::sendEvent(qApp, &deactivate);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << escape;
    }
}

TEST_F(PickDragTest, EscapePutsTheStartValuesBackWithoutAnUndoStep)
{
    QSignalSpy finished(&drag_, &PickDrag::finished);
    QSignalSpy cancelled(&drag_, &PickDrag::cancelled);
    moveBy(20);
    EXPECT_EQ(set_.value(TA::Orange), 0);
    QTest::keyClick(&widget_, Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(set_.value(TA::Orange), 10);
    EXPECT_EQ(set_.value(TA::Red), -4);
}

TEST_F(PickDragTest, AClickWithoutMovingChangesNothingAndLeavingTheProgramEndsTheDrag)
{
    QSignalSpy finished(&drag_, &PickDrag::finished);
    UiInput::mouseAtScreen(&widget_, QEvent::MouseButtonRelease, start_, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(set_.isEmpty());

    drag_.begin(start_, TA::bandWeights(115, TA::Hue), { { TA::Green, 0 } }, -100, 100,
                [this](int band, int value) { set_[band] = value; });
    moveBy(-30);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    ASSERT_EQ(finished.count(), 2);
    EXPECT_TRUE(finished.at(1).at(0).toBool());
    EXPECT_EQ(set_.value(TA::Green), 30);
}

} // namespace

// Where notices go: centred at 80 % of the window, cascading, on screen.
#include "NotificationPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(NotificationPlacement, CentredAt80PercentThenCascadedAndKeptOnTheScreen)
{
    const QPoint window(100, 50);
    const QSize frame(800, 600), notice(200, 40);
    const QRect screen(0, 0, 1280, 800);
    // x = 100 + 300, y = 50 + int(560 * 0.8) = 50 + 448.
    const QPoint first = NotificationPlacement::position(window, frame, notice, {}, screen);
    EXPECT_EQ(first, QPoint(400, 498));
    const QPoint second = NotificationPlacement::position(window, frame, notice, {QRect(first, notice)}, screen);
    EXPECT_EQ(second, QPoint(392, 490));
    const QPoint third =
        NotificationPlacement::position(window, frame, notice, {QRect(first, notice), QRect(second, notice)}, screen);
    EXPECT_EQ(third, QPoint(384, 482));
    // Sizes too far apart for either grown rectangle to hold the other.
    const QPoint beside = NotificationPlacement::position(window, frame, QSize(400, 20), {QRect(first, notice)}, screen);
    EXPECT_EQ(beside, QPoint(300, 514));

    // A window partly off the screen: the notice stays on it.
    EXPECT_EQ(NotificationPlacement::position(QPoint(1200, 700), frame, notice, {}, screen), QPoint(1080, 760));
    EXPECT_EQ(NotificationPlacement::position(QPoint(-900, -700), frame, notice, {}, screen), QPoint(0, 0));
    // On the second of two screens side by side.
    const QRect right(1280, 0, 1280, 800);
    EXPECT_EQ(NotificationPlacement::position(QPoint(2400, 100), frame, notice, {}, right), QPoint(2360, 548));
    // No screen known: no clamp.
    EXPECT_EQ(NotificationPlacement::position(QPoint(-900, 0), frame, notice, {}, QRect()), QPoint(-600, 448));
}

} // namespace

/*
 * Tests a popover that ties the volume and mute state of a QMediaPlayer to a slider and a mute
 * button. The first test covers the two static functions that convert between player volume and
 * slider position. The others share a fixture that finds the controls by object name; they change
 * the player or a control and read the other side straight away, with no event loop between, so
 * updates have to arrive synchronously.
 */
#include "Popover.h"
#include "ProxyStyle.h"
#include "StyleManager.h"
#include "VolumePopover.h"

#include <gtest/gtest.h>

#include "UiGrab.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMediaPlayer>
#include <QPointer>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

TEST(VolumePopoverScale, EndsMapToEnds)
{
    EXPECT_EQ(VolumePopover::sliderValueForVolume(100), 100);
    EXPECT_EQ(VolumePopover::sliderValueForVolume(0), 0);
    EXPECT_EQ(VolumePopover::volumeForSliderValue(100), 100);
    EXPECT_EQ(VolumePopover::volumeForSliderValue(0), 0);
    // The slider spends more of its travel on quiet volumes.
    EXPECT_GT(VolumePopover::sliderValueForVolume(10), 10);
    // Equal neighbours are allowed: if volume 10 sits above slider value 10, the low end has more
    // slider steps than volumes, so some steps share one.
    for (int value = 1; value <= 100; ++value)
        EXPECT_LE(VolumePopover::volumeForSliderValue(value - 1), VolumePopover::volumeForSliderValue(value));
}

class VolumePopoverTest : public ::testing::Test
{
protected:
    QSlider* slider(VolumePopover& popover) { return popover.findChild<QSlider*>(QStringLiteral("volumeSlider")); }
    QToolButton* muteButton(VolumePopover& popover) { return popover.findChild<QToolButton*>(QStringLiteral("muteButton")); }

    // The fixture owns the player, so it outlives the popovers in the test bodies, which hold a
    // pointer to it.
    QMediaPlayer player_;
};

TEST_F(VolumePopoverTest, SliderFollowsThePlayer)
{
    player_.setVolume(100);
    VolumePopover popover(&player_);
    ASSERT_NE(slider(popover), nullptr);
    EXPECT_EQ(slider(popover)->value(), 100);
    player_.setVolume(0);
    EXPECT_EQ(slider(popover)->value(), 0);
    EXPECT_EQ(slider(popover)->maximum(), 100);
    EXPECT_EQ(slider(popover)->width(), 200);
}

TEST_F(VolumePopoverTest, MovingTheSliderUnmutes)
{
    player_.setVolume(10);
    player_.setMuted(true);
    VolumePopover popover(&player_);
    EXPECT_TRUE(muteButton(popover)->isChecked());

    slider(popover)->setValue(50);
    EXPECT_FALSE(player_.isMuted());
    EXPECT_EQ(player_.volume(), VolumePopover::volumeForSliderValue(50));
    EXPECT_FALSE(muteButton(popover)->isChecked());
}

TEST_F(VolumePopoverTest, PlayerVolumeChangeKeepsMute)
{
    player_.setMuted(true);
    VolumePopover popover(&player_);
    // This also moves the slider, but unlike setValue() in the test above, a move that starts from
    // the player must leave mute on.
    player_.setVolume(30);
    EXPECT_TRUE(player_.isMuted());
}

TEST_F(VolumePopoverTest, MuteButtonMutesThePlayer)
{
    player_.setMuted(false);
    VolumePopover popover(&player_);
    muteButton(popover)->click();
    EXPECT_TRUE(player_.isMuted());
    player_.setMuted(false);
    EXPECT_FALSE(muteButton(popover)->isChecked());
}

// Renders the popover into /tmp/volume-popover.png for a visual check.
TEST_F(VolumePopoverTest, RendersStyled)
{
    player_.setVolume(60);
    VolumePopover popover(&player_);
    popover.adjustSize();
    const UiGrab grab = UiGrab::of(popover);
    EXPECT_GT(grab.size().width(), 200);
}


} // namespace

/*
 * Checks how a preview item lays out and shows the video item it gets from a media player. The
 * first test compares size, turn and position with worked numbers, for a turned and an upright
 * clip. The second plays a clip made on the spot, then a broken file, and is skipped without a
 * media back end or the GStreamer tool.
 */
#include "PreviewFixture.h"

#include <QFile>
#include <QGraphicsVideoItem>
#include <QMediaPlayer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using PreviewVideo = PreviewFixture;

// Orientation 6 (turned a quarter clockwise): the video item is the
// transposed size plus 2 pixels, rotated by 90 about its centre.
TEST_F(PreviewVideo, TheVideoItemFollowsTheExifOrientation)
{
    auto clip = image(320, 240);
    clip->setOrientation(6);
    scene->setMediaItem(clip, QPixmap());
    QMediaPlayer player;
    item()->setMediaPlayer(&player);
    QGraphicsVideoItem* video = item()->videoItem();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->size(), QSizeF(242, 322));
    EXPECT_EQ(video->rotation(), 90);
    // The centre (121, 161) moved by (40, -40) lands on (161, 121), the middle of a 322 x 242 box,
    // so the turned item covers the upright frame.
    EXPECT_EQ(video->transformOriginPoint(), QPointF(121, 161));
    EXPECT_EQ(video->pos(), QPointF(40, -40));  // ((322 - 242) / 2, -(322 - 242) / 2)
    EXPECT_FALSE(video->isVisible());

    // Outside 1 to 8 the video stands upright.
    clip->setOrientation(42);
    item()->layoutVideoItem();
    EXPECT_EQ(video->rotation(), 0);
    EXPECT_EQ(video->size(), QSizeF(322, 242));
}

TEST_F(PreviewVideo, AnInlineClipPlaysAndABrokenOneOnlyReportsInvalidMedia)
{
    QMediaPlayer player;
    if (player.availability() != QMultimedia::Available)
        GTEST_SKIP() << "no media back end";
    QTemporaryDir folder;
    const QString clipPath = folder.filePath(QStringLiteral("clip.avi"));
    // execute() blocks until the tool ends, so num-buffers=30 is needed: an endless test source
    // would hang here. A tool that cannot start gives a negative code, which also skips.
    const int made = QProcess::execute(QStringLiteral("gst-launch-1.0"),
                                       {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=30"),
                                        QStringLiteral("!"), QStringLiteral("jpegenc"), QStringLiteral("!"),
                                        QStringLiteral("avimux"), QStringLiteral("!"), QStringLiteral("filesink"),
                                        QStringLiteral("location=") + clipPath});
    if (made != 0)
        GTEST_SKIP() << "gst-launch-1.0 could not make the clip";
    show(320, 240);
    item()->setMediaPlayer(&player);
    player.setMedia(QUrl::fromLocalFile(clipPath));
    player.play();
    ASSERT_TRUE(waitFor([&] { return player.state() == QMediaPlayer::PlayingState; }, 10000));
    EXPECT_TRUE(item()->videoItem()->isVisible());
    // The item must be hidden by the time stop() returns, as nothing waits before the check.
    player.stop();
    EXPECT_FALSE(item()->videoItem()->isVisible());

    const QString broken = folder.filePath(QStringLiteral("broken.avi"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF not a video at all");
    // Closing flushes the buffered bytes before the player opens the file.
    file.close();
    player.setMedia(QUrl::fromLocalFile(broken));
    player.play();
    EXPECT_TRUE(waitFor([&] { return player.mediaStatus() == QMediaPlayer::InvalidMedia; }, 10000));
}

}  // namespace

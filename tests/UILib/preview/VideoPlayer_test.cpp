/*
 * Checks a player that follows the current row of a model and serves either a window or a video
 * item inside the preview. The fixture's tests move the current row through a shared selection
 * model and read the player's media and signals straight after, without waiting. Choices and
 * window geometry pass through QSettings, so stored values must be cleared or written before the
 * object that reads them is built. The last test puts the same model behind a preview widget,
 * where the player's mode decides whether a load gives a video item.
 */
#include "VideoDialog.h"
#include "VideoPlayer.h"

#include <QItemSelectionModel>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QVideoWidget>

#include <gtest/gtest.h>

namespace {

// Three rows: a video, an image, another video.
class VideoPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings outlive a test, so a mode stored by one would otherwise reach the next player.
        QSettings().remove(QStringLiteral("VideoPlayer"));
        add(QStringLiteral("/clips/a.mp4"), VideoPlayer::kVideoFileType);
        add(QStringLiteral("/photos/b.jpg"), 0);
        add(QStringLiteral("/clips/c.mov"), VideoPlayer::kVideoFileType);
        // A camera raw file's code is 1: never a video.
        add(QStringLiteral("/photos/d.CR2"), 1);
    }
    void add(const QString& path, int type)
    {
        auto* cell = new QStandardItem;
        cell->setData(path, VideoPlayer::kFilePathRole);
        cell->setData(type, VideoPlayer::kFileTypeRole);
        // The model takes ownership of the cell, so nothing here deletes it.
        model.appendRow(cell);
    }
    void makeCurrent(int row) { selection.setCurrentIndex(model.index(row, 0), QItemSelectionModel::NoUpdate); }

    QStandardItemModel model;
    // Declared after the model it points to, so it is built later and destroyed first.
    QItemSelectionModel selection{&model};
};

TEST_F(VideoPlayerTest, ThePlayerHoldsTheCurrentVideoAndNothingElse)
{
    VideoPlayer player(&model, &selection);
    QSignalSpy changes(&player, &VideoPlayer::isVideoFileChanged);
    makeCurrent(0);
    EXPECT_TRUE(player.hasVideo());
    EXPECT_EQ(player.media().request().url(), QUrl::fromLocalFile(QStringLiteral("/clips/a.mp4")));
    makeCurrent(2);  // video to video: cleared, then loaded
    makeCurrent(1);  // an image
    QList<bool> seen;
    for (const auto& change : changes)
        seen << change.first().toBool();
    // Row 0 gives true, row 2 gives false then true, and row 1 gives false: four signals for three
    // moves.
    EXPECT_EQ(seen, (QList<bool>{true, false, true, false}));
    EXPECT_FALSE(player.hasVideo());
    EXPECT_TRUE(player.media().isNull());
    EXPECT_EQ(player.state(), QMediaPlayer::StoppedState);  // it never plays by itself
    makeCurrent(2);
    model.clear();  // a reset clears the media
    EXPECT_FALSE(player.hasVideo());
}

TEST_F(VideoPlayerTest, StoredChoicesAreCheckedAndEveryChangeIsWrittenAtOnce)
{
    // One value past the last mode, one below the first and one that is no number all fall back to
    // Inline.
    for (const QVariant& stored : {QVariant(3), QVariant(-1), QVariant("window")}) {
        QSettings().setValue(QStringLiteral("VideoPlayer/videoMode"), stored);
        VideoPlayer player(&model, &selection);
        EXPECT_EQ(player.videoMode(), VideoPlayer::Inline) << stored.toString().toStdString();
    }
    QSettings().setValue(QStringLiteral("VideoPlayer/videoMode"), 1);
    VideoPlayer player(&model, &selection);
    EXPECT_EQ(player.videoMode(), VideoPlayer::Window);
    // No waiting for the player's end: a crash keeps the choice.
    player.setVideoMode(VideoPlayer::External);
    player.setEditorPath(QStringLiteral("/usr/bin/vlc"));
    // Read while the player still lives, so a write left to its destructor would fail here. The
    // volume key must exist too, though the test never sets a volume.
    QSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("VideoPlayer/videoMode")).toInt(), 2);
    EXPECT_EQ(settings.value(QStringLiteral("VideoPlayer/editorPath")).toString(), QStringLiteral("/usr/bin/vlc"));
    EXPECT_TRUE(settings.contains(QStringLiteral("VideoPlayer/volume")));
    // Setting a path alone leaves the name empty.
    EXPECT_TRUE(player.editorName().isEmpty());
}

TEST_F(VideoPlayerTest, TheVideoWindowTellsEachHideAndKeepsItsPlace)
{
    QSettings().remove(QStringLiteral("VideoDialog"));
    VideoPlayer player(&model, &selection);
    {
        // The inner scope destroys the dialog while it is still shown, and its geometry must be
        // stored by then for the second dialog to read.
        VideoDialog dialog(&player);
        EXPECT_EQ(dialog.objectName(), QStringLiteral("VideoDialog"));
        ASSERT_NE(dialog.findChild<QWidget*>(QStringLiteral("playerHolder")), nullptr);
        EXPECT_EQ(dialog.findChild<QWidget*>(QStringLiteral("playerHolder"))->minimumSize(), QSize(400, 300));
        QSignalSpy closed(&dialog, &VideoDialog::closed);
        dialog.show();
        dialog.hide();
        dialog.show();
        dialog.close();
        // hide() and close() each count once; the last show() comes after this check, so the hide
        // at the scope's end is not counted.
        EXPECT_EQ(closed.size(), 2);
        dialog.show();
        dialog.move(140, 120);
        dialog.resize(500, 400);
    }
    EXPECT_FALSE(QSettings().value(QStringLiteral("VideoDialog/geometry")).toByteArray().isEmpty());
    VideoDialog again(&player);
    EXPECT_EQ(again.size(), QSize(500, 400));
}

}  // namespace

#include "ImageMediaItem.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "PreviewItem.h"
#include "RecordingRequestServer.h"
#include "ThumbnailModel.h"

namespace {

// Both unnamed namespaces in one source file are the same one, so the fixture above is in reach
// here.
TEST_F(VideoPlayerTest, TheCurrentVideoPlaysInsideThePreviewOnlyInTheInlineMode)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(640, 480));
    // Row 0 gets a media item beside its path and type, so the player and the preview work from
    // the same row.
    model.setData(model.index(0, 0), QVariant::fromValue(MediaItemPtr(item)), MediaItemsModel::MediaItemRole);
    RecordingRequestServer server;
    VideoPlayer player(&model, &selection);
    MainWidget widget(nullptr, &server);
    widget.resize(800, 600);
    widget.init(&model);
    widget.setVideoPlayer(&player);
    widget.show();
    ThumbnailModel thumbnail{QPersistentModelIndex(model.index(0, 0))};
    // The player must hold the video before the load, as the preview item is checked right after
    // it.
    makeCurrent(0);
    ASSERT_TRUE(player.hasVideo());
    widget.mainView()->load(&thumbnail);
    ASSERT_NE(widget.mainView()->scene()->previewItem(), nullptr);
    EXPECT_NE(widget.mainView()->scene()->previewItem()->videoItem(), nullptr);
    widget.mainView()->unload(false);
    player.setVideoMode(VideoPlayer::Window);
    // The new mode is checked on a fresh load after an unload, not on a preview item that is
    // already showing.
    widget.mainView()->load(&thumbnail);
    EXPECT_EQ(widget.mainView()->scene()->previewItem()->videoItem(), nullptr);
}

}  // namespace

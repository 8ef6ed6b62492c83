/*
 * Follows the selection model and loads the current item as media when it is a video, emitting
 * isVideoFileChanged as a video comes and goes. Each change first passes through clearMedia, so
 * the old file is let go before a new one is set. The volume, mute state, video mode and editor
 * choices are read in the constructor and written back together by writeSettings.
 */
#include "VideoPlayer.h"

#include "MediaItem.h"
#include "NativeSettings.h"

#include <QDir>

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QMediaContent>
#include <QSettings>
#include <QUrl>

namespace {

const QString kGroup = QStringLiteral("VideoPlayer");

}  // namespace

VideoPlayer::VideoPlayer(QAbstractItemModel* model, QItemSelectionModel* selection, QObject* parent)
    : QMediaPlayer(parent, QMediaPlayer::VideoSurface), m_model(model)
{
    setObjectName(kGroup);
    if (model)
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            // The index would point to nothing after the reset, so it is dropped while it is still
            // valid, along with any loaded video.
            if (m_currentIndex.isValid())
                onCurrentChanged(QModelIndex(), QModelIndex());
        });
    if (selection)
        connect(selection, &QItemSelectionModel::currentChanged, this, &VideoPlayer::onCurrentChanged);
    QSettings settings;
    settings.beginGroup(kGroup);
    setMuted(settings.value(QStringLiteral("muted"), isMuted()).toBool());
    setVolume(settings.value(QStringLiteral("volume"), volume()).toInt());
    bool ok = false;
    const int mode = settings.value(QStringLiteral("videoMode"), Inline).toInt(&ok);
    // A stored value that is no number or lies outside Inline to External falls back to Inline;
    // setVideoMode refuses the same range.
    m_videoMode = ok && mode >= Inline && mode <= External ? mode : Inline;
    m_editorName = settings.value(QStringLiteral("editorName")).toString();
    m_editorPath = settings.value(QStringLiteral("editorPath")).toString();
    m_editorBatchOpen = settings.value(QStringLiteral("editorBatchOpen"), false).toBool();
}

VideoPlayer::~VideoPlayer()
{
    // Volume and mute are changed through QMediaPlayer's own setters, which write no settings, so
    // this saves their last values.
    writeSettings();
}

bool VideoPlayer::hasVideo() const
{
    return m_currentIndex.isValid() && !media().isNull();
}

void VideoPlayer::clearMedia()
{
    // The signal goes out only if a video was loaded, so moving between two items that are not
    // videos emits nothing.
    if (m_currentIndex.isValid() && !media().isNull()) {
        setMedia(QMediaContent());
        emit isVideoFileChanged(false);
    }
    m_currentIndex = QPersistentModelIndex();
}

void VideoPlayer::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    clearMedia();
    if (!current.isValid() || !m_model)
        return;
    // The index is kept for other file types too; hasVideo still answers false for them because no
    // media is set.
    m_currentIndex = current;
    if (current.data(kFileTypeRole).toInt() != kVideoFileType)
        return;
    QString path = current.data(kFilePathRole).toString();
    // The browser's model holds the path as a folder and a name.
    if (path.isEmpty())
        if (const MediaItemPtr item = current.data(kMediaItemRole).value<MediaItemPtr>())
            path = QDir(item->filePath().folder()).filePath(item->filePath().fileName());
    if (path.isEmpty())
        return;
    setMedia(QMediaContent(QUrl::fromLocalFile(path)));
    // Emitted after setMedia, so hasVideo is already true for the listeners. Going from one video
    // to another gives false, then true.
    emit isVideoFileChanged(true);
}

void VideoPlayer::writeSettings() const
{
    NativeSettings settings;
    settings.beginGroup(kGroup);
    settings.setValue(QStringLiteral("muted"), isMuted());
    settings.setValue(QStringLiteral("volume"), volume());
    settings.setValue(QStringLiteral("videoMode"), m_videoMode);
    settings.setValue(QStringLiteral("editorName"), m_editorName);
    settings.setValue(QStringLiteral("editorPath"), m_editorPath);
    settings.setValue(QStringLiteral("editorBatchOpen"), m_editorBatchOpen);
}

// Every choice is written when it is made, so that a crash loses none.
void VideoPlayer::setVideoMode(int mode)
{
    if (mode == m_videoMode || mode < Inline || mode > External)
        return;
    m_videoMode = mode;
    writeSettings();
}

void VideoPlayer::setEditorName(const QString& name)
{
    if (name == m_editorName)
        return;
    m_editorName = name;
    writeSettings();
}

void VideoPlayer::setEditorPath(const QString& path)
{
    if (path == m_editorPath)
        return;
    m_editorPath = path;
    writeSettings();
}

void VideoPlayer::setEditorBatchOpen(bool batch)
{
    if (batch == m_editorBatchOpen)
        return;
    m_editorBatchOpen = batch;
    writeSettings();
}

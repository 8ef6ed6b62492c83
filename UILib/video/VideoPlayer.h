#pragma once

#include <QMediaPlayer>
#include <QPersistentModelIndex>
#include <QPointer>

class QAbstractItemModel;
class QItemSelectionModel;

// The program's one media player. It follows the current item: a video file
// becomes its media, anything else leaves it without. It never starts
// playing by itself. It keeps where videos are shown (in the preview, in a
// window of their own or in an external application), the volume and the
// external application, in the settings group "VideoPlayer".
class VideoPlayer : public QMediaPlayer
{
    Q_OBJECT

public:
    enum VideoMode { Inline = 0, Window = 1, External = 2 };
    static constexpr int kMediaItemRole = 257;
    static constexpr int kFilePathRole = 259;
    static constexpr int kFileTypeRole = 292;
    // The file-type code of a video (1 is a camera raw file).
    static constexpr int kVideoFileType = 8;

    // selection: whose current index is followed; model: where it points.
    VideoPlayer(QAbstractItemModel* model, QItemSelectionModel* selection, QObject* parent = nullptr);
    ~VideoPlayer() override;

    bool hasVideo() const;
    QModelIndex currentVideoIndex() const { return m_currentIndex; }
    int videoMode() const { return m_videoMode; }
    QString editorName() const { return m_editorName; }
    QString editorPath() const { return m_editorPath; }
    bool editorBatchOpen() const { return m_editorBatchOpen; }
    void setVideoMode(int mode);
    void setEditorName(const QString& name);
    void setEditorPath(const QString& path);
    void setEditorBatchOpen(bool batch);

public slots:
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);

signals:
    void isVideoFileChanged(bool isVideoFile);

private:
    void clearMedia();
    void writeSettings() const;

    QPointer<QAbstractItemModel> m_model;
    QPersistentModelIndex m_currentIndex;
    int m_videoMode = Inline;
    QString m_editorName;
    QString m_editorPath;
    bool m_editorBatchOpen = false;
};

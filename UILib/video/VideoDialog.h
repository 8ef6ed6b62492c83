#pragma once

#include <QDialog>
#include <QPointer>

class QMediaPlayer;
class QVideoWidget;

// The window a video plays in when it is not played inside the preview. It
// keeps its geometry; hiding it stops the video.
class VideoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit VideoDialog(QMediaPlayer* player, QWidget* parent = nullptr);
    ~VideoDialog() override;

    QVideoWidget* videoWidget() const { return m_videoWidget; }

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QVideoWidget* m_videoWidget = nullptr;
    QPointer<QMediaPlayer> m_player;
};

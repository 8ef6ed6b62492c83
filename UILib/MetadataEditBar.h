#pragma once

#include <QMediaPlayer>
#include <QPointer>
#include <QWidget>

class BeforeAfterWidget;
class MainWidget;
class QFrame;
class QItemSelectionModel;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
class VideoDialog;
class VideoPlayer;

// The bar above the central views. This form carries its modes (0 the
// browser, 1 the preview's controls, 2 the editing controls) and the video
// transport shown in the preview mode while the current item is a video:
// play/pause, a position slider, the elapsed time, volume and a status icon.
class MetadataEditBar : public QWidget
{
    Q_OBJECT

public:
    explicit MetadataEditBar(QWidget* parent = nullptr);
    ~MetadataEditBar() override;

    void initialize(VideoPlayer* player, QItemSelectionModel* selection);
    // The preview the before/after strip of the preview mode drives; its
    // split button shows only in the Single layout.
    void setMainWidget(MainWidget* mainWidget);
    BeforeAfterWidget* beforeAfterWidget() const { return beforeAfter_; }
    int mode() const { return mode_; }
    void setMode(int mode);
    bool isVideoControlsVisible() const;
    void clickPlayButton();
    // "m:ss" of a position, to the nearest second.
    static QString timeText(qint64 milliseconds);
    VideoDialog* videoWindow() const;

public slots:
    void onDurationChanged(qint64 duration);
    void onPositionChanged(qint64 position);
    void onMediaStatusChanged(QMediaPlayer::MediaStatus mediaStatus);
    void onPlayButtonClicked();
    void onVolumeClicked();

private:
    void updateVisibleControls();
    bool openInExternalEditor();
    void showVideoWindow();
    void hideVideoWindow();
    void updateVolumeIcon();

    int mode_ = 0;
    QPointer<VideoPlayer> player_;
    QPointer<QItemSelectionModel> selection_;
    QPointer<VideoDialog> videoWindow_;
    bool volumeOpen_ = false;
    QWidget* videoHolder_ = nullptr;
    BeforeAfterWidget* beforeAfter_ = nullptr;
    QToolButton* playButton_ = nullptr;
    QSlider* playerSlider_ = nullptr;
    QLineEdit* timeEdit_ = nullptr;
    QToolButton* volumeButton_ = nullptr;
    QLabel* statusLabel_ = nullptr;
};

/*
 * Builds the bar's video transport and keeps it in step with a VideoPlayer. Player signals flow
 * into the slider, time, status icon and play button, while user clicks and slider moves flow back
 * as play, pause and seek calls. Depending on the player's video mode, a play click may instead
 * hand the file to an external editor or first open a separate window. The mode, the player and
 * whether it has video together decide if the transport shows. The constructor makes the widgets,
 * and initialize must follow before the transport does anything.
 */
#include "MetadataEditBar.h"

#include "AppLauncher.h"
#include "BeforeAfterWidget.h"
#include "LogToConsole.h"
#include "MainWidget.h"
#include "MediaItem.h"
#include "PreferencesManager.h"
#include "ProxyStyle.h"
#include "PlatformHelpers.h"
#include "VideoDialog.h"
#include "VideoPlayer.h"
#include "VolumePopover.h"

#include <HiDpiPixmap.h>

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace {

// Slider range while the length of the video is unknown; once it is known the range is in
// milliseconds.
constexpr int kDefaultRange = 10000;

// Play while stopped or paused, pause while playing; white under the pointer.
QIcon transportIcon()
{
    // On and Off follow the checked state of the play button, which initialize ties to the
    // player's playing state.
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/play-normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/res/pause-normal.png"), QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(QStringLiteral(":/res/play-active.png"), QSize(), QIcon::Active, QIcon::Off);
    icon.addFile(QStringLiteral(":/res/pause-active.png"), QSize(), QIcon::Active, QIcon::On);
    return icon;
}

const QPixmap& statusPixmap(int which)
{
    // 0 nothing, 1 activity, 2 warning; made once and shared.
    static QPixmap pixmaps[3];
    // A flag of its own, since a pixmap may stay null after a failed load and a null test would
    // load it again on each call. Filling on first use also keeps pixmaps from being made before
    // the application object exists.
    static bool made = false;
    if (!made) {
        made = true;
        pixmaps[0] = QPixmap();
        pixmaps[1] = loadHiDpiPixmap(QStringLiteral("res:activity.png"));
        if (pixmaps[1].isNull()) {
            // No image folder set up: a ring says the same.
            QPixmap activity(20, 20);
            activity.fill(Qt::transparent);
            QPainter painter(&activity);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor(0xd8, 0xd8, 0xd8), 2));
            // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: the arc
            // starts at the top and sweeps 270 degrees, leaving the upper right quarter open.
            painter.drawArc(QRectF(3, 3, 14, 14), 90 * 16, 270 * 16);
            painter.end();
            pixmaps[1] = activity;
        }
        pixmaps[2] = loadHiDpiPixmap(QStringLiteral("res:warning.png"));
    }
    return pixmaps[qBound(0, which, 2)];
}

} // namespace

MetadataEditBar::MetadataEditBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MetadataEditBar"));
    // One row of controls: the bar never takes the preview's height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(kBarHeight);
    setProperty("FixedTopDock", true);
    // Without this attribute a QWidget subclass does not paint a style sheet background.
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    videoHolder_ = new QWidget(this);
    videoHolder_->setObjectName(QStringLiteral("videoHolder"));
    auto* transport = new QHBoxLayout(videoHolder_);
    transport->setObjectName(QStringLiteral("horizontalLayout_7"));
    transport->setSpacing(8);
    transport->setContentsMargins(0, 0, 0, 0);
    playButton_ = new QToolButton(videoHolder_);
    playButton_->setObjectName(QStringLiteral("playButton"));
    playButton_->setFixedSize(24, 24);
    playButton_->setIconSize(QSize(20, 20));
    playButton_->setCheckable(true);
    playButton_->setAutoRaise(true);
    playButton_->setIcon(transportIcon());
    playerSlider_ = new QSlider(Qt::Horizontal, videoHolder_);
    playerSlider_->setObjectName(QStringLiteral("playerSlider"));
    playerSlider_->setFixedWidth(100);
    // A click on the track goes straight to that point of the video.
    auto* sliderStyle = new ProxyStyle;
    // setStyle takes no ownership, so the bar becomes the parent that deletes the style.
    sliderStyle->setParent(this);
    playerSlider_->setStyle(sliderStyle);
    timeEdit_ = new QLineEdit(videoHolder_);
    timeEdit_->setObjectName(QStringLiteral("videoTimeLineEdit"));
    // 40 px, or what "00:00" needs in this font.
    timeEdit_->setFixedWidth(qMax(40, timeEdit_->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 8));
    timeEdit_->setReadOnly(true);
    timeEdit_->setFrame(false);
    timeEdit_->setAlignment(Qt::AlignCenter);
    volumeButton_ = new QToolButton(videoHolder_);
    volumeButton_->setObjectName(QStringLiteral("volumeButton"));
    volumeButton_->setFixedSize(24, 24);
    volumeButton_->setIconSize(QSize(20, 20));
    volumeButton_->setAutoRaise(true);
    statusLabel_ = new QLabel(videoHolder_);
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    statusLabel_->setFixedSize(20, 20);
    statusLabel_->setScaledContents(true);
    auto* spacer = new QWidget(videoHolder_);
    spacer->setObjectName(QStringLiteral("videoSpacer"));
    auto* spacerRow = new QHBoxLayout(spacer);
    spacerRow->setObjectName(QStringLiteral("horizontalLayout_8"));
    spacerRow->setSpacing(0);
    spacerRow->setContentsMargins(0, 0, 8, 0);
    auto* divider = new QFrame(spacer);
    divider->setObjectName(QStringLiteral("videoDivider"));
    divider->setFixedWidth(2);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setProperty("BarDivider", true);
    spacerRow->addWidget(divider);
    for (QWidget* w : {static_cast<QWidget*>(playButton_), static_cast<QWidget*>(playerSlider_),
                       static_cast<QWidget*>(timeEdit_), static_cast<QWidget*>(volumeButton_),
                       static_cast<QWidget*>(statusLabel_), spacer})
        transport->addWidget(w);
    beforeAfter_ = new BeforeAfterWidget(this);
    beforeAfter_->setObjectName(QStringLiteral("beforeAfterWidget"));
    beforeAfter_->hide();
    // Comes after the transport and the before/after strip are made, because the row is built
    // around them.
    assembleRow(row);

    // Hidden and disabled until a player reports something: updateVisibleControls shows the
    // holder, onMediaStatusChanged enables the controls.
    videoHolder_->hide();
    playButton_->setEnabled(false);
    playerSlider_->setEnabled(false);
    updateVolumeIcon();
    connect(volumeButton_, &QToolButton::clicked, this, &MetadataEditBar::onVolumeClicked);
}

MetadataEditBar::~MetadataEditBar() = default;

VideoDialog* MetadataEditBar::videoWindow() const
{
    return videoWindow_;
}

// Call it once per bar, as a second call adds a second set of connections. With a null player
// nothing is connected, and the handlers that need a player return early.
void MetadataEditBar::initialize(VideoPlayer* player, QItemSelectionModel* selection)
{
    player_ = player;
    selection_ = selection;
    if (!player)
        return;
    connect(player, &VideoPlayer::isVideoFileChanged, this, &MetadataEditBar::updateVisibleControls);
    connect(player, &QMediaPlayer::mediaStatusChanged, this, &MetadataEditBar::onMediaStatusChanged);
    // A click toggles the checkable button by itself; this sets it back to what the player really
    // does, also when playback starts or ends without a click.
    connect(player, &QMediaPlayer::stateChanged, this,
            [this](QMediaPlayer::State state) { playButton_->setChecked(state == QMediaPlayer::PlayingState); });
    connect(playButton_, &QToolButton::clicked, this, &MetadataEditBar::onPlayButtonClicked);
    playerSlider_->setRange(0, kDefaultRange);
    connect(player, &QMediaPlayer::durationChanged, this, &MetadataEditBar::onDurationChanged);
    connect(player, &QMediaPlayer::positionChanged, this, &MetadataEditBar::onPositionChanged);
    // Only the user's moves seek; the player's own position ticks set the
    // slider silently (a seek per tick makes the video stutter).
    connect(playerSlider_, &QSlider::actionTriggered, this, [this](int) {
        if (!player_)
            return;
        // A stopped player is paused before the seek, so moving the slider leaves the stopped
        // state without starting playback.
        if (player_->state() == QMediaPlayer::StoppedState)
            player_->pause();
        // When actionTriggered fires, sliderPosition already holds the new place but value still
        // holds the old one, so reading value here would seek to where the slider was.
        player_->setPosition(playerSlider_->sliderPosition());
    });
    // Sent only while the handle is dragged; the argument is the new position.
    connect(playerSlider_, &QSlider::sliderMoved, this, [this](int value) {
        if (!player_)
            return;
        if (player_->state() == QMediaPlayer::StoppedState)
            player_->pause();
        player_->setPosition(value);
    });
    connect(player, &QMediaPlayer::mutedChanged, this, &MetadataEditBar::updateVolumeIcon);
    if (selection)
        connect(selection, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
            if (!current.isValid())
                hideVideoWindow();
        });
    // The signals report later changes only, so the present state is taken over once here.
    updateVolumeIcon();
    updateVisibleControls();
}

void MetadataEditBar::setPreferencesManager(PreferencesManager* preferences)
{
    // The first non-null preferences win; later calls are ignored, which keeps a single action and
    // a single connection.
    if (!preferences || customizeAction_)
        return;
    preferences_ = preferences;
    customizeAction_ = new QAction(tr("Customize Workspaces..."), this);
    connect(customizeAction_, &QAction::triggered, this, [this] {
        if (preferences_)
            preferences_->showPreferences(QStringLiteral("Workspaces"));
    });
}

void MetadataEditBar::contextMenuEvent(QContextMenuEvent* event)
{
    // The pane is looked up on each right click, so one that appears or goes later is respected.
    if (!preferences_ || !customizeAction_ || !preferences_->hasPane(QStringLiteral("Controls")))
        return;
    event->accept();
    // The menu lives only for this call, while the action belongs to the bar and outlasts it. An
    // inspector must not keep the pointer.
    QMenu menu(this);
    menu.addAction(customizeAction_);
    if (menuInspector_)
        menuInspector_(&menu);
    else
        // The menu keeps itself on the screen nearest the point.
        menu.exec(event->globalPos());
}

void MetadataEditBar::setMode(int mode)
{
    if (mode < 0 || mode > 2 || mode == mode_)
        return;
    mode_ = mode;
    updateVisibleControls();
}

void MetadataEditBar::setMainWidget(MainWidget* mainWidget)
{
    if (!mainWidget)
        return;
    preview_ = mainWidget;
    beforeAfter_->setMainWidget(mainWidget);
    // Set once by hand, because layoutChanged tells only of changes after this point.
    beforeAfter_->setSplitButtonVisible(mainWidget->layout() == MainWidget::Single);
    mainWidget->setupLayoutPicker(layoutPicklist_, linkViewsCheckBox_);
    connect(mainWidget, &MainWidget::layoutChanged, this, [this](MainWidget::Layout layout) {
        beforeAfter_->setSplitButtonVisible(layout == MainWidget::Single);
        updateVisibleControls();
    });
    updateVisibleControls();
}

void MetadataEditBar::updateVisibleControls()
{
    // Leaving the preview mode, losing the player or moving to an item without video each hide the
    // transport, and the separate video window with it.
    const bool shown = mode_ == 1 && player_ && player_->hasVideo();
    videoHolder_->setVisible(shown);
    if (!shown)
        hideVideoWindow();
    updateBarControls();
}

bool MetadataEditBar::isVideoControlsVisible() const
{
    // Asks whether the holder would show if the bar did, so the answer holds even while the bar or
    // its window is hidden; isVisible would then be false.
    return videoHolder_->isVisibleTo(this);
}

void MetadataEditBar::clickPlayButton()
{
    // Acts like a mouse click: it toggles the button and emits clicked, and does nothing while the
    // button is disabled.
    playButton_->click();
}

QString MetadataEditBar::timeText(qint64 milliseconds)
{
    // Adding 500 rounds the division: 59500 ms gives 60 s and "1:00", 61499 ms gives 61 s and
    // "1:01". Minutes are not split into hours, so one hour reads "60:00".
    const qint64 seconds = (milliseconds + 500) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void MetadataEditBar::onDurationChanged(qint64 duration)
{
    playerSlider_->setRange(0, duration > 0 ? int(duration) : kDefaultRange);
}

void MetadataEditBar::onPositionChanged(qint64 position)
{
    // The position can pass the range while the length is unknown. The range then grows with 5 s
    // to spare, since setValue would clamp: 10200 against a maximum of 10000 makes it 15200.
    if (position > playerSlider_->maximum())
        playerSlider_->setRange(0, int(position) + 5000);
    const QSignalBlocker silent(playerSlider_);
    playerSlider_->setValue(int(position));
    timeEdit_->setText(timeText(position));
}

void MetadataEditBar::onMediaStatusChanged(QMediaPlayer::MediaStatus mediaStatus)
{
    // In External mode the play button stays enabled without playable media, because
    // openInExternalEditor needs only the selected file and an editor path.
    const bool external = player_ && player_->videoMode() == VideoPlayer::External;
    switch (mediaStatus) {
    case QMediaPlayer::NoMedia:
        statusLabel_->setPixmap(statusPixmap(0));
        statusLabel_->setToolTip(QString());
        playButton_->setEnabled(external);
        playerSlider_->setEnabled(false);
        timeEdit_->clear();
        break;
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::EndOfMedia:
        statusLabel_->setPixmap(statusPixmap(0));
        statusLabel_->setToolTip(QString());
        playButton_->setEnabled(true);
        playerSlider_->setEnabled(true);
        if (mediaStatus == QMediaPlayer::LoadedMedia)
            timeEdit_->setText(QStringLiteral("0:00"));
        // A video that never reported a length has one now: ending at 8400 ms, the slider runs
        // from 0 to 8400 and stands at its end.
        if (mediaStatus == QMediaPlayer::EndOfMedia && player_ && player_->duration() == 0)
            playerSlider_->setRange(0, int(player_->position()));
        break;
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::BufferingMedia:
        statusLabel_->setPixmap(statusPixmap(1));
        statusLabel_->setToolTip(QString());
        playButton_->setEnabled(true);
        playerSlider_->setEnabled(true);
        break;
    case QMediaPlayer::UnknownMediaStatus:
    case QMediaPlayer::InvalidMedia:
        statusLabel_->setPixmap(statusPixmap(2));
        // The tool tip gives the player's message with the error number in brackets, and is empty
        // when no error is set.
        statusLabel_->setToolTip(player_ && player_->error() != QMediaPlayer::NoError
                                     ? QStringLiteral("%1 (%2)").arg(player_->errorString()).arg(int(player_->error()))
                                     : QString());
        playButton_->setEnabled(external);
        playerSlider_->setEnabled(false);
        break;
    }
}

void MetadataEditBar::onPlayButtonClicked()
{
    if (!player_)
        return;
    // The player's state decides, not the button's, which the click has already toggled.
    if (player_->state() == QMediaPlayer::PlayingState) {
        player_->pause();
        return;
    }
    if (openInExternalEditor()) {
        // The click has checked the button, and since the player never starts, no state change
        // would come to uncheck it.
        playButton_->setChecked(false);
        return;
    }
    showVideoWindow();
    // The slider's maximum stands in for an unknown length. With 60000 ms, a video at 59001 has
    // 999 left and starts again; at 59000 it has 1000 left and goes on.
    const qint64 length = player_->duration() > 0 ? player_->duration() : playerSlider_->maximum();
    // A finished or nearly finished video starts again.
    if (length - player_->position() <= 999)
        player_->setPosition(0);
    player_->play();
}

bool MetadataEditBar::openInExternalEditor()
{
    // False tells the caller to play the video itself. Once these conditions hold the answer is
    // true even if the launch fails, so a failure is logged and playback does not start here
    // instead.
    if (!player_ || player_->videoMode() != VideoPlayer::External || player_->editorPath().isEmpty() || !selection_
        || !selection_->currentIndex().isValid())
        return false;
    const QModelIndex current = selection_->currentIndex();
    QString path = current.data(VideoPlayer::kFilePathRole).toString();
    // Without a path of its own, the index may still carry a media item, from whose folder and
    // file name the path is put together.
    if (path.isEmpty())
        if (const MediaItemPtr item = current.data(VideoPlayer::kMediaItemRole).value<MediaItemPtr>())
            path = QDir(item->filePath().folder()).filePath(item->filePath().fileName());
    if (!AppLauncher::openEach(player_->editorPath(), {path}))
        LogToConsole(QStringLiteral("MetadataEditBar: unable to open %1 with %2").arg(path, player_->editorPath()));
    return true;
}

void MetadataEditBar::showVideoWindow()
{
    if (!player_ || player_->videoMode() != VideoPlayer::Window)
        return;
    if (videoWindow_) {
        videoWindow_->activateWindow();
        videoWindow_->raise();
        return;
    }
    videoWindow_ = new VideoDialog(player_, this);
    connect(videoWindow_, &VideoDialog::closed, this, [this] {
        // The signal comes from the dialog itself, so it is deleted later rather than in the
        // middle of its own call. The pointer is cleared at once, and the next request makes a new
        // window.
        if (videoWindow_)
            videoWindow_->deleteLater();
        videoWindow_ = nullptr;
    });
    videoWindow_->show();
}

void MetadataEditBar::hideVideoWindow()
{
    if (videoWindow_)
        videoWindow_->hide();
}

void MetadataEditBar::updateVolumeIcon()
{
    // Without a player the icon shows sound as on.
    const bool muted = player_ && player_->isMuted();
    QIcon icon;
    icon.addFile(muted ? QStringLiteral("res:volume-muted-normal.png") : QStringLiteral("res:volume-normal.png"),
                 QSize(), QIcon::Normal);
    icon.addFile(muted ? QStringLiteral("res:volume-muted-active.png") : QStringLiteral("res:volume-active.png"),
                 QSize(), QIcon::Active);
    volumeButton_->setIcon(icon);
}

void MetadataEditBar::onVolumeClicked()
{
    if (volumeOpen_ || !player_)
        return;
    // Set before the popover opens and cleared 500 ms after it is gone, so a click on the button
    // in that time, such as the one that dismissed the popover, does not open it again.
    volumeOpen_ = true;
    {
        VolumePopover popover(player_, this);
        // The button's rectangle is passed in screen coordinates.
        popover.exec(QRect(volumeButton_->mapToGlobal(QPoint(0, 0)), volumeButton_->size()), 0, 0);
    }
    // The inner block has destroyed the popover by now, so the delay counts from its end. With the
    // bar as context, the timer does not fire on a deleted bar.
    QTimer::singleShot(500, this, [this] { volumeOpen_ = false; });
}

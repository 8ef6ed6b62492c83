/*
 * Shows and changes a media player's volume and mute state. The user's moves of the slider are
 * converted to the player's linear volume and sent to it, and the player's volumeChanged signal
 * comes back to place the slider, so the player holds the only lasting state. The slider is then
 * written with its signals blocked, which keeps that circle from feeding itself.
 */
#include "VolumePopover.h"

#include "ProxyStyle.h"
#include "StyleManager.h"

#include <QAudio>
#include <QHBoxLayout>
#include <QIcon>
#include <QMediaPlayer>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <cmath>

VolumePopover::VolumePopover(QMediaPlayer* player, QWidget* parent)
    : Popover(parent)
    , player_(player)
    , sliderStyle_(std::make_unique<ProxyStyle>())
{
    StyleManager::initResources();

    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* muteButton = new QToolButton(content);
    muteButton->setObjectName(QStringLiteral("muteButton"));
    muteButton->setFixedSize(24, 24);
    muteButton->setIconSize(QSize(20, 20));
    muteButton->setCheckable(true);
    muteButton->setChecked(player_->isMuted());
    QIcon icon;
    icon.addFile(QStringLiteral("res:volume-muted-normal.png"), QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(QStringLiteral("res:volume-muted-active.png"), QSize(), QIcon::Active, QIcon::On);
    icon.addFile(QStringLiteral("res:volume-normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral("res:volume-active.png"), QSize(), QIcon::Active, QIcon::Off);
    muteButton->setIcon(icon);
    // A change in the player arrives through setChecked, which emits toggled but not clicked. Only
    // a click reaches setMuted, so the two connections cannot chase each other.
    connect(player_, &QMediaPlayer::mutedChanged, muteButton, &QToolButton::setChecked);
    connect(muteButton, &QToolButton::clicked, player_, &QMediaPlayer::setMuted);

    slider_ = new QSlider(Qt::Horizontal, content);
    slider_->setObjectName(QStringLiteral("volumeSlider"));
    slider_->setFixedWidth(200);
    slider_->setRange(0, 100);
    slider_->setStyle(sliderStyle_.get());
    showPlayerVolume(player_->volume());
    // Only the user's moves reach the player; showing the player's own
    // volume must not unmute it.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        player_->setVolume(volumeForSliderValue(value));
        if (player_->isMuted())
            player_->setMuted(false);
    });
    connect(player_, &QMediaPlayer::volumeChanged, this, &VolumePopover::showPlayerVolume);

    layout->addWidget(muteButton);
    layout->addWidget(slider_);
    setWidget(content);
}

VolumePopover::~VolumePopover()
{
    // The slider uses the style object, so it goes first.
    delete widget();
}

namespace {

// The logarithmic scale reaches only 0.99 at full linear volume; scaling by
// that ceiling lets the slider's end stand for full volume.
qreal logarithmicCeiling()
{
    return QAudio::convertVolume(1.0, QAudio::LinearVolumeScale, QAudio::LogarithmicVolumeScale);
}

} // namespace

int VolumePopover::sliderValueForVolume(int volume)
{
    // Volume 50 gives 0.9 on the logarithmic scale, and 0.9 / 0.99 rounds to position 91. Values
    // outside 0..100 are clamped first.
    const qreal linear = qBound(0, volume, 100) / 100.0;
    const qreal logarithmic = QAudio::convertVolume(linear, QAudio::LinearVolumeScale, QAudio::LogarithmicVolumeScale);
    return int(std::lround(100.0 * logarithmic / logarithmicCeiling()));
}

int VolumePopover::volumeForSliderValue(int value)
{
    // The way back for position 91: 0.91 * 0.99 = 0.9009, about 0.502 linear, so volume 50.
    const qreal logarithmic = qBound(0, value, 100) / 100.0 * logarithmicCeiling();
    return int(std::lround(100.0 * QAudio::convertVolume(logarithmic, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale)));
}

void VolumePopover::showPlayerVolume(int volume)
{
    // Rounding merges steps at the loud end: volume 99 is shown at position 100. Without the
    // blocker that position would be sent back and the player would jump to 100.
    const QSignalBlocker blocker(slider_);
    slider_->setValue(sliderValueForVolume(volume));
}

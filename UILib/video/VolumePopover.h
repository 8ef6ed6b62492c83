#pragma once

#include "Popover.h"

#include <memory>

class ProxyStyle;
class QMediaPlayer;
class QSlider;
class QToolButton;

// Sound volume of video playback: a mute button and a slider on a
// logarithmic scale, both following the player (not owned; it outlives the
// popover).
class VolumePopover : public Popover
{
    Q_OBJECT

public:
    explicit VolumePopover(QMediaPlayer* player, QWidget* parent = nullptr);
    ~VolumePopover() override;

    // Player volume (linear, 0..100) to slider position (logarithmic) and back.
    static int sliderValueForVolume(int volume);
    static int volumeForSliderValue(int value);

private:
    void showPlayerVolume(int volume);

    QMediaPlayer* player_ = nullptr;
    QSlider* slider_ = nullptr;
    std::unique_ptr<ProxyStyle> sliderStyle_;
};

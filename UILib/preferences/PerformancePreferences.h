#pragma once

#include "PreferencesPane.h"

#include <QVariant>

class IntSliderControl;
class QCheckBox;
class QSpinBox;
class Slider;

// The "Performance" page: memory against speed, the image RAM and disk
// caches, how fast metadata is gathered, and memory-mapped access over the
// network. Each setting is stored as its control changes; the services that
// keep their own copy are told when the page hides.
class PerformancePreferences : public PreferencesPane
{
    Q_OBJECT

public:
    explicit PerformancePreferences(QWidget* parent = nullptr);

    // Slider position (0 slow .. 4 fast) and the stored pause between
    // background steps.
    static int reconcilingValueForPosition(int position);
    static int reconcilingPositionForValue(int value);

    Slider* memoryVsSpeedSlider() const { return memoryVsSpeedSlider_; }
    IntSliderControl* ramCache() const { return ramCache_; }
    QSpinBox* diskCacheSpinBox() const { return diskCacheSpinBox_; }
    Slider* backgroundReconcilingSlider() const { return backgroundReconcilingSlider_; }
    QCheckBox* memoryMappedFileAccessEnabled() const { return memoryMappedFileAccessEnabled_; }

signals:
    // The page's hide told the media cache, or the reconciler, of a change.
    void ramCacheSizeChanged(int megabytes);
    void reconcilingSpeedChanged(int value);

public slots:
    void onFactoryDefaults();
    void onMemoryVsSpeedValueChanged(int value);
    void onRamCacheValueChanged(int key, QVariant value);
    void onBackgroundReconcilingSpeedValueChanged(int value);
    void onMemoryMappedFileAccessClicked(bool checked);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    Slider* memoryVsSpeedSlider_;
    IntSliderControl* ramCache_;
    QSpinBox* diskCacheSpinBox_;
    Slider* backgroundReconcilingSlider_;
    QCheckBox* memoryMappedFileAccessEnabled_;
    int ramCacheAtOpen_ = 0;
    int reconcilingPositionAtOpen_ = 2;
};

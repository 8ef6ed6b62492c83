#pragma once

#include "PreferencesPane.h"

#include <QPointer>
#include <QVariant>

class CachePurger;
class CachePurgerWidget;
class IntSliderControl;
class QCheckBox;
class QLabel;
class QSpinBox;
class Slider;
class ThumbnailRenderer;

// The "Performance" page: memory against speed, the image RAM and disk
// caches, the thumbnail cache, how fast metadata is gathered, and
// memory-mapped access over the network; below, how much disk the caches of
// every version take and how full the thumbnail cache is. Each setting is
// stored as its control changes; the services that keep their own copy are
// told when the page hides.
class PerformancePreferences : public PreferencesPane
{
    Q_OBJECT

public:
    // purger, renderer: the window's; without one its sections are left out.
    explicit PerformancePreferences(CachePurger* purger = nullptr, ThumbnailRenderer* renderer = nullptr,
                                    QWidget* parent = nullptr);
    ~PerformancePreferences() override;

    // Slider position (0 slow .. 4 fast) and the stored pause between
    // background steps.
    static int reconcilingValueForPosition(int position);
    static int reconcilingPositionForValue(int value);

    Slider* memoryVsSpeedSlider() const { return memoryVsSpeedSlider_; }
    IntSliderControl* ramCache() const { return ramCache_; }
    QSpinBox* diskCacheSpinBox() const { return diskCacheSpinBox_; }
    Slider* backgroundReconcilingSlider() const { return backgroundReconcilingSlider_; }
    QCheckBox* memoryMappedFileAccessEnabled() const { return memoryMappedFileAccessEnabled_; }
    Slider* thumbnailCacheSizeSlider() const { return thumbnailCacheSizeSlider_; }
    QLabel* thumbnailUsageLabel() const { return thumbnailUsageLabel_; }
    CachePurgerWidget* cachePurgerWidget() const { return cachePurgerWidget_; }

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
    void updateThumbnailCacheUsage();
    void clearThumbnailCache();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void addThumbnailCacheRow(class QVBoxLayout* layout);
    void addUsageSections(class QVBoxLayout* layout);

    QPointer<CachePurger> cachePurger_;
    QPointer<ThumbnailRenderer> thumbnailRenderer_;
    CachePurgerWidget* cachePurgerWidget_ = nullptr;
    Slider* thumbnailCacheSizeSlider_ = nullptr;
    QLabel* thumbnailUsageLabel_ = nullptr;
    Slider* memoryVsSpeedSlider_;
    IntSliderControl* ramCache_;
    QSpinBox* diskCacheSpinBox_;
    Slider* backgroundReconcilingSlider_;
    QCheckBox* memoryMappedFileAccessEnabled_;
    int ramCacheAtOpen_ = 0;
    int reconcilingPositionAtOpen_ = 2;
};

/*
 * Builds the performance settings pane and stores its choices. Sliders and the check box write
 * their settings as they change, and the thumbnail slider resizes its cache at once, while the
 * disk cache size is applied only when the pane is hidden. On hiding, the stored RAM cache size
 * and reconciling speed are compared with those noted at construction, and signals go out for
 * differences. Initial values are set before the signals are connected, so opening the pane writes
 * nothing. The purger and the thumbnail renderer are optional, and their rows exist only when they
 * are given.
 */
#include "PerformancePreferences.h"

#include "CachePurger.h"
#include "CachePurgerWidget.h"
#include "CanUseBlockIO.h"
#include "DiskCache.h"
#include "ClickableLabel.h"
#include "IntSliderControl.h"
#include "LogToConsole.h"
#include "LvPushButton.h"
#include "PreferencesPaneLayout.h"
#include "MediaCache.h"
#include "RamCacheBudget.h"
#include "SharedSettings.h"
#include "Slider.h"
#include "ThumbnailRenderCache.h"
#include "ThumbnailRenderer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QVariant>
#include <QVBoxLayout>

namespace {

const QString kReconcilingKey = QStringLiteral("Background Reconciling Speed");
constexpr int kDefaultSpeedFactor = 50;
constexpr int kDefaultReconcilingPosition = 2;
// The thumbnail cache's slider counts in steps of ten million pixels.
constexpr qint64 kThumbnailPixelStep = 10000000;
constexpr int kDefaultThumbnailSteps = 10;

Slider* tickedSlider(int maximum, int interval, const QString& toolTip, QWidget* parent)
{
    auto* slider = new Slider(parent);
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(0, maximum);
    slider->setTickInterval(interval);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setToolTip(toolTip);
    return slider;
}

} // namespace

// The scale runs backwards, so a position further right stores a smaller number: 0 to 4 give 1000,
// 750, 500, 250 and 0. A position outside the range gives the middle value, 500.
int PerformancePreferences::reconcilingValueForPosition(int position)
{
    return position >= 0 && position <= 4 ? 1000 - 250 * position : 500;
}

// Inverse of reconcilingValueForPosition() for its five values. Position 1 is the default case, so
// it stands for 750 and also for any stored number that is not on the scale.
int PerformancePreferences::reconcilingPositionForValue(int value)
{
    switch (value) {
    case 1000:
        return 0;
    case 500:
        return 2;
    case 250:
        return 3;
    case 0:
        return 4;
    default:
        return 1;
    }
}

PerformancePreferences::PerformancePreferences(CachePurger* purger, ThumbnailRenderer* renderer, QWidget* parent)
    : PreferencesPane(parent), cachePurger_(purger), thumbnailRenderer_(renderer)
{
    setObjectName(QStringLiteral("PerformancePreferences"));
    QSettings settings;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(PreferencesPaneLayout::sectionLabel(tr("Performance"), this));

    QHBoxLayout* speed = PreferencesPaneLayout::row(layout, 6);
    speed->addWidget(new QLabel(tr("Memory"), this));
    memoryVsSpeedSlider_ = tickedSlider(
        100, 25, tr("Move the slider to the right to allow the program to use more memory to process large images faster"),
        this);
    memoryVsSpeedSlider_->setObjectName(QStringLiteral("memoryVsSpeedSlider"));
    // A stored number outside the slider's range is shown at the nearest end, 130 as 100 for
    // instance, and stays as it is in the settings until the slider moves.
    memoryVsSpeedSlider_->setValue(
        qBound(0, settings.value(QLatin1String(SettingsKey::FavorSpeedFactor), kDefaultSpeedFactor).toInt(), 100));
    speed->addWidget(memoryVsSpeedSlider_, 1);
    speed->addWidget(new QLabel(tr("Speed"), this));
    connect(memoryVsSpeedSlider_, &QSlider::valueChanged, this, &PerformancePreferences::onMemoryVsSpeedValueChanged);
    // Double-clicking restores the default through setValue(), which emits valueChanged when the
    // position really changes, so the normal handler does the saving.
    connect(memoryVsSpeedSlider_, &Slider::doubleClicked, this,
            [this] { memoryVsSpeedSlider_->setValue(kDefaultSpeedFactor); });

    const RamCacheBudget::Range range = RamCacheBudget::range();
    ramCache_ = new IntSliderControl(0, tr("Image RAM Cache (MB)"),
                                     tr("Amount of memory allowed for image caching in RAM in Megabytes"),
                                     range.minimum, range.maximum, 150);
    ramCache_->setObjectName(QStringLiteral("ramCache"));
    // Where the font is too wide for the label's 150 pixels, its text takes
    // a second line rather than losing its start.
    ramCache_->label()->setWordWrap(true);
    ramCache_->setParent(this);
    ramCache_->setFallbackDefault(RamCacheBudget::defaultRamCacheSize());
    // Kept unclamped as the baseline that hideEvent() compares with, so that a stored value
    // outside the control's range does not look like a change.
    ramCacheAtOpen_ = RamCacheBudget::ramCacheSize();
    // Shown clamped; the stored value stays until the user moves the control.
    ramCache_->SetValueWithKey(0, qBound(range.minimum, ramCacheAtOpen_, range.maximum));
    layout->addWidget(ramCache_);
    // Connected only after the value is set; the other way round, showing a clamped value could
    // overwrite the stored one.
    connect(ramCache_, &ParameterControl::ValueChanged, this, &PerformancePreferences::onRamCacheValueChanged);

    QHBoxLayout* disk = PreferencesPaneLayout::row(layout, 14);
    disk->setContentsMargins(12, 0, 0, 0);
    const QString diskTip = tr("Amount of disk space allowed for image caching in gigabytes");
    auto* diskLabel = new QLabel(tr("Image Disk Cache (GB)"), this);
    diskLabel->setToolTip(diskTip);
    diskCacheSpinBox_ = new QSpinBox(this);
    diskCacheSpinBox_->setObjectName(QStringLiteral("diskCacheSpinBox"));
    diskCacheSpinBox_->setToolTip(diskTip);
    diskCacheSpinBox_->setRange(0, 9999);
    // Without a disk cache the box stays at 0. No signal is connected to it: hideEvent() reads the
    // number once, so intermediate values while typing never resize the cache.
    if (DiskCache* cache = DiskCache::instance())
        diskCacheSpinBox_->setValue(cache->maxSizeGB());
    disk->addWidget(diskLabel);
    disk->addWidget(diskCacheSpinBox_);
    disk->addStretch(1);
    if (thumbnailRenderer_)
        addThumbnailCacheRow(layout);

    QHBoxLayout* metadata = PreferencesPaneLayout::row(layout, 4);
    metadata->addWidget(new QLabel(tr("Metadata processing:"), this));
    metadata->addWidget(new QLabel(tr("Slow"), this));
    backgroundReconcilingSlider_ =
        tickedSlider(4, 1, tr("Move the slider to the right to allow the program to gather image metadata faster"), this);
    backgroundReconcilingSlider_->setObjectName(QStringLiteral("backgroundReconcilingSlider"));
    // A missing key counts as 500, the middle position. The position is kept so that hideEvent()
    // can tell whether the speed was changed.
    reconcilingPositionAtOpen_ = reconcilingPositionForValue(settings.value(kReconcilingKey, 500).toInt());
    backgroundReconcilingSlider_->setValue(reconcilingPositionAtOpen_);
    metadata->addWidget(backgroundReconcilingSlider_, 1);
    metadata->addWidget(new QLabel(tr("Fast"), this));
    connect(backgroundReconcilingSlider_, &QSlider::valueChanged, this,
            &PerformancePreferences::onBackgroundReconcilingSpeedValueChanged);
    connect(backgroundReconcilingSlider_, &Slider::doubleClicked, this,
            [this] { backgroundReconcilingSlider_->setValue(kDefaultReconcilingPosition); });

    layout->addSpacing(8);
    memoryMappedFileAccessEnabled_ = new QCheckBox(tr("Use memory-mapped file access over the network"), this);
    memoryMappedFileAccessEnabled_->setObjectName(QStringLiteral("memoryMappedFileAccessEnabled"));
    memoryMappedFileAccessEnabled_->setToolTip(
        tr("When accessing files over the network, use memory mapping; this can increase performance, but may cause "
           "crashes on unreliable networks"));
    // The box is the inverse of the stored flag: a stored true, which is also the default, leaves
    // it unchecked.
    memoryMappedFileAccessEnabled_->setChecked(!settings.value(QLatin1String(CanUseBlockIOKey), true).toBool());
    layout->addWidget(memoryMappedFileAccessEnabled_);
    // Uses clicked, which setChecked() does not emit, so only the user's own click runs the
    // handler.
    connect(memoryMappedFileAccessEnabled_, &QCheckBox::clicked, this,
            &PerformancePreferences::onMemoryMappedFileAccessClicked);

    QHBoxLayout* buttons = PreferencesPaneLayout::row(layout, 0);
    buttons->setContentsMargins(0, 12, 0, 0);
    auto* defaults = new LvPushButton(tr("Reset to Defaults"), this);
    defaults->setObjectName(QStringLiteral("factoryDefaultsButton"));
    connect(defaults, &QPushButton::clicked, this, &PerformancePreferences::onFactoryDefaults);
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    addUsageSections(layout);
    layout->addStretch(1);
}

// Stops the calculation that showEvent() started, since the purger is passed in from outside and
// the work has no use once the pane is gone.
PerformancePreferences::~PerformancePreferences()
{
    if (cachePurger_)
        cachePurger_->cancelUsageCalculation();
}

void PerformancePreferences::addThumbnailCacheRow(QVBoxLayout* layout)
{
    QHBoxLayout* thumbnails = PreferencesPaneLayout::row(layout, 4);
    thumbnails->addWidget(new QLabel(tr("Thumbnail Cache Size:"), this));
    thumbnails->addWidget(new QLabel(tr("Small"), this));
    thumbnailCacheSizeSlider_ =
        tickedSlider(100, 1, tr("Move the slider to the right to use more RAM to cache thumbnails for the Grid and "
                                "Filmstrip"),
                     this);
    thumbnailCacheSizeSlider_->setObjectName(QStringLiteral("thumbnailCacheSizeSlider"));
    // The helper starts its range at 0; raising the minimum to 1 keeps the slider from setting a
    // cache of no pixels at all.
    thumbnailCacheSizeSlider_->setMinimum(1);
    // Integer division drops any remainder: a maximum of 105 million pixels shows as step 10. The
    // cache keeps its exact maximum until the slider moves, as the handler is connected later.
    thumbnailCacheSizeSlider_->setValue(int(thumbnailRenderer_->renderCache()->max() / kThumbnailPixelStep));
    thumbnails->addWidget(thumbnailCacheSizeSlider_, 1);
    thumbnails->addWidget(new QLabel(tr("Large"), this));
    connect(thumbnailCacheSizeSlider_, &QSlider::valueChanged, this, [this](int step) {
        if (!thumbnailRenderer_)
            return;
        // The step is widened to 64 bits before multiplying, because the top step, 100 times ten
        // million, is a thousand million and larger ranges would soon outgrow an int.
        thumbnailRenderer_->setCacheMax(qint64(step) * kThumbnailPixelStep);
        // A new maximum changes the percentage even when the cache's content stays the same.
        updateThumbnailCacheUsage();
    });
    connect(thumbnailCacheSizeSlider_, &Slider::doubleClicked, this,
            [this] { thumbnailCacheSizeSlider_->setValue(kDefaultThumbnailSteps); });
}

// Adds a section for each helper that was given. The usage label is created here, after the
// thumbnail slider's row, which is why updateThumbnailCacheUsage() checks for it.
void PerformancePreferences::addUsageSections(QVBoxLayout* layout)
{
    if (cachePurger_) {
        layout->addSpacing(26);
        layout->addWidget(PreferencesPaneLayout::sectionLabel(tr("Cache Disk Usage"), this));
        QHBoxLayout* usage = PreferencesPaneLayout::row(layout, 0);
        cachePurgerWidget_ = new CachePurgerWidget(this);
        cachePurgerWidget_->setObjectName(QStringLiteral("cachePurgerWidget"));
        cachePurgerWidget_->setCachePurger(cachePurger_);
        usage->addWidget(cachePurgerWidget_);
        usage->addStretch(9);
    }
    if (thumbnailRenderer_) {
        layout->addSpacing(16);
        layout->addWidget(PreferencesPaneLayout::sectionLabel(tr("Thumbnail Cache Usage"), this));
        QHBoxLayout* current = PreferencesPaneLayout::row(layout, 4);
        current->addWidget(new QLabel(tr("Current Usage:"), this));
        thumbnailUsageLabel_ = new QLabel(this);
        thumbnailUsageLabel_->setObjectName(QStringLiteral("thumbnailUsageLabel"));
        current->addWidget(thumbnailUsageLabel_);
        current->addStretch(1);
        updateThumbnailCacheUsage();
        QHBoxLayout* clear = PreferencesPaneLayout::row(layout, 0);
        auto* clearButton = new LvPushButton(tr("Clear"), this);
        clearButton->setObjectName(QStringLiteral("thumbnailClearButton"));
        connect(clearButton, &QPushButton::clicked, this, &PerformancePreferences::clearThumbnailCache);
        clear->addWidget(clearButton);
        clear->addStretch(1);
    }
}

void PerformancePreferences::updateThumbnailCacheUsage()
{
    if (!thumbnailRenderer_ || !thumbnailUsageLabel_)
        return;
    const ThumbnailRenderCache* cache = thumbnailRenderer_->renderCache();
    // The share is size over maximum in percent, computed in floating point: 25 million of 100
    // million pixels reads "25.0%". A maximum of zero gives 0.0 instead of a division by zero.
    const double share = cache->max() > 0 ? double(cache->size()) * 100.0 / double(cache->max()) : 0.0;
    thumbnailUsageLabel_->setText(QString::number(share, 'f', 1) + QLatin1Char('%'));
}

void PerformancePreferences::clearThumbnailCache()
{
    if (thumbnailRenderer_)
        thumbnailRenderer_->renderCache()->clear();
    // Refreshed by hand, as the label is only updated by explicit calls.
    updateThumbnailCacheUsage();
}

// Runs on every showing, so the usage figures are gathered afresh each time rather than once at
// construction.
void PerformancePreferences::showEvent(QShowEvent* event)
{
    PreferencesPane::showEvent(event);
    // The folders of every version, then their sizes, in the background.
    if (cachePurger_) {
        cachePurger_->refreshProductList();
        cachePurger_->calculateUsage();
    }
}

void PerformancePreferences::onMemoryVsSpeedValueChanged(int value)
{
    QSettings().setValue(QLatin1String(SettingsKey::FavorSpeedFactor), value);
}

void PerformancePreferences::onRamCacheValueChanged(int, QVariant value)
{
    // The control reports its value as a variant; it is rounded to whole megabytes, so 2047.6 is
    // stored as 2048.
    QSettings().setValue(QLatin1String(SettingsKey::RamCacheSize), qRound(value.toDouble()));
}

void PerformancePreferences::onBackgroundReconcilingSpeedValueChanged(int value)
{
    QSettings().setValue(kReconcilingKey, reconcilingValueForPosition(value));
}

void PerformancePreferences::onMemoryMappedFileAccessClicked(bool checked)
{
    // Stored inverted, matching how the constructor reads it. The reset follows the write so that
    // the next lookup finds the new setting.
    QSettings().setValue(QLatin1String(CanUseBlockIOKey), !checked);
    ResetCanUseBlockIOCache();
}

// Moves each control to its default and lets the connected handlers save where they can. The RAM
// size and the memory-mapping flag are written here directly, and the disk cache default waits in
// its box until the pane is hidden.
void PerformancePreferences::onFactoryDefaults()
{
    memoryVsSpeedSlider_->setValue(kDefaultSpeedFactor);
    const int ram = RamCacheBudget::defaultRamCacheSize();
    ramCache_->SetValueWithKey(0, ram);
    QSettings().setValue(QLatin1String(SettingsKey::RamCacheSize), ram);
    if (DiskCache* cache = DiskCache::instance())
        diskCacheSpinBox_->setValue(cache->defaultMaxSizeGB());
    // The slider exists only when a thumbnail renderer was given.
    if (thumbnailCacheSizeSlider_)
        thumbnailCacheSizeSlider_->setValue(kDefaultThumbnailSteps);
    backgroundReconcilingSlider_->setValue(kDefaultReconcilingPosition);
    // The check box handler listens to clicks and would not see the setChecked() below, so the
    // flag is stored and the cached answer reset here.
    QSettings().setValue(QLatin1String(CanUseBlockIOKey), true);
    ResetCanUseBlockIOCache();
    memoryMappedFileAccessEnabled_->setChecked(false);
}

// Applies what should not happen at every slider step. The settings, not the controls, are
// compared with the opening values, because a control may show a clamped number that was never
// stored.
void PerformancePreferences::hideEvent(QHideEvent* event)
{
    QSettings settings;
    // With no stored size the opening value is the fallback, so an untouched setting counts as
    // unchanged.
    const int ram = settings.value(QLatin1String(SettingsKey::RamCacheSize), ramCacheAtOpen_).toInt();
    if (ram != ramCacheAtOpen_) {
        // Asks only for a media cache that already exists, so hiding the pane does not create one.
        // The signal is emitted either way.
        if (MediaCache* cache = MediaCache::existingInstance())
            cache->updateRamCacheSize();
        emit ramCacheSizeChanged(ram);
    }
    if (DiskCache* cache = DiskCache::instance())
        cache->setMaxSizeGB(diskCacheSpinBox_->value());
    // Rebuilt from the opening position so that both sides of the comparison are on the stored
    // scale: opening at position 2 gives 500, and moving to 3 stores 250, which is announced.
    const int atOpen = reconcilingValueForPosition(reconcilingPositionAtOpen_);
    const int reconciling = settings.value(kReconcilingKey, atOpen).toInt();
    if (reconciling != atOpen) {
        LogToConsole(QStringLiteral("PerformancePreferences: the background reconciling speed is now %1")
                         .arg(reconciling));
        emit reconcilingSpeedChanged(reconciling);
    }
    PreferencesPane::hideEvent(event);
}

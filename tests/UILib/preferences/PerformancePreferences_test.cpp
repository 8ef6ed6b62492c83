// The "Performance" page over the native settings of the test's home: what
// it shows of the stored values, what each control stores, what its hide
// tells, and Reset to Defaults; the thumbnail cache and the caches' disk
// usage over a real renderer and cache purger.
#include "CachePurger.h"
#include "CachePurgerWidget.h"
#include "CanUseBlockIO.h"
#include "ClickableLabel.h"
#include "IntSliderControl.h"
#include "PerformancePreferences.h"
#include "Preferences.h"
#include "RamCacheBudget.h"
#include "SharedSettings.h"
#include "Slider.h"
#include "ThumbnailRenderCache.h"
#include "ThumbnailRenderer.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUuid>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The tests write and read this key themselves, so it must match the key the page uses. With
// another spelling the page would not see the values stored for it here.
const char* const kReconciling = "Background Reconciling Speed";

// Takes the four stored values back to absent, so that a page built next starts from its defaults.
// Stored settings outlive the test that wrote them, which is why each test calls this before it
// builds a page.
void clearStored()
{
    QSettings settings;
    for (const char* key : {SettingsKey::FavorSpeedFactor, SettingsKey::RamCacheSize, kReconciling, CanUseBlockIOKey})
        settings.remove(QLatin1String(key));
    // The answer of canUseBlockIO() is cached apart from the settings, so removing the key is not
    // enough. The cache is dropped after the removal, so that the next question finds the key
    // gone.
    ResetCanUseBlockIOCache();
}

TEST(PerformancePreferences, TheReconcilingSliderAndItsStoredPause)
{
    // The index is the slider position and the entry the stored pause: position 0 is the longest,
    // 1000, and position 4 is none at all.
    const int values[] = {1000, 750, 500, 250, 0};
    for (int position = 0; position <= 4; ++position) {
        EXPECT_EQ(PerformancePreferences::reconcilingValueForPosition(position), values[position]);
        EXPECT_EQ(PerformancePreferences::reconcilingPositionForValue(values[position]), position);
    }
    // A position past the end gives 500, the same value as position 2.
    EXPECT_EQ(PerformancePreferences::reconcilingValueForPosition(5), 500);
    // A value between two steps does not go to the nearest one: 300 lies between 250 (position 3)
    // and 500 (position 2), yet it gives position 1.
    EXPECT_EQ(PerformancePreferences::reconcilingPositionForValue(300), 1);

    struct Case
    {
        int stored;
        int position;
        bool told;
    };
    // 750 shows position 1 and, untouched, tells nothing; 300 shows 1 too,
    // and its hide tells (the page stored nothing, but 300 is not 750).
    const Case cases[] = {{750, 1, false}, {300, 1, true}, {0, 4, false}};
    for (const Case& c : cases) {
        clearStored();
        // Stored before the page is built, because the slider is checked before the page is first
        // shown.
        QSettings().setValue(kReconciling, c.stored);
        PerformancePreferences page;
        EXPECT_EQ(page.backgroundReconcilingSlider()->value(), c.position) << c.stored;
        QSignalSpy told(&page, &PerformancePreferences::reconcilingSpeedChanged);
        page.show();
        page.hide();
        EXPECT_EQ(told.count(), c.told ? 1 : 0) << c.stored;
        // Showing 300 at position 1 must not write that position's 750 back, so the stored number
        // survives a visit to the page.
        EXPECT_EQ(QSettings().value(kReconciling).toInt(), c.stored) << c.stored;
    }
}

TEST(PerformancePreferences, EachControlStoresAtOnceAndTheRamCacheIsToldOnHide)
{
    clearStored();
    PerformancePreferences page;
    const RamCacheBudget::Range range = RamCacheBudget::range();
    {
        // A second page in a real window, for the picture only. The block destroys the window
        // before the checks below, which also require that nothing was stored by then.
        Preferences dialog;
        dialog.addPane("Performance", "Performance", new PerformancePreferences);
        dialog.resize(560, 600);
        dialog.show();
        UiGrab::of(dialog, "in the window");
    }
    page.show();
    // The RAM cache's label is 150 pixels wide and shows its whole text.
    QLabel* label = page.ramCache()->label();
    // Lets the pending layout work run, so that the width and the contents rectangle are the final
    // ones.
    QCoreApplication::processEvents();
    EXPECT_EQ(label->width(), 150);
    const QRect room = label->contentsRect();
    // The height the text needs when wrapped at the label's width; 1000 is just ample room to
    // measure in. The check passes if the text fits on one line, or if it wraps and all its lines
    // fit the height.
    const QRect needed =
        label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1000), Qt::TextWordWrap, label->text());
    EXPECT_TRUE(label->fontMetrics().horizontalAdvance(label->text()) <= room.width()
                || (label->wordWrap() && needed.height() <= room.height()))
        << room.width() << " x " << room.height();
    QSignalSpy ram(&page, &PerformancePreferences::ramCacheSizeChanged);
    // Untouched: nothing stored, nothing told.
    page.hide();
    EXPECT_EQ(ram.count(), 0);
    // This object stays open for the rest of the test and still sees what the page writes, since
    // QSettings objects on the same store in one process share their values.
    QSettings settings;
    EXPECT_FALSE(settings.contains(SettingsKey::RamCacheSize));
    EXPECT_FALSE(settings.contains(SettingsKey::FavorSpeedFactor));

    page.show();
    page.memoryVsSpeedSlider()->setValue(80);
    EXPECT_EQ(settings.value(SettingsKey::FavorSpeedFactor).toInt(), 80);
    // A double click puts a slider back to its default and stores that as well: 50 here, and 500
    // (position 2) for the reconciling slider below.
    QTest::mouseDClick(page.memoryVsSpeedSlider(), Qt::LeftButton);
    EXPECT_EQ(settings.value(SettingsKey::FavorSpeedFactor).toInt(), 50);
    page.backgroundReconcilingSlider()->setValue(4);
    EXPECT_EQ(settings.value(kReconciling).toInt(), 0);
    QTest::mouseDClick(page.backgroundReconcilingSlider(), Qt::LeftButton);
    EXPECT_EQ(settings.value(kReconciling).toInt(), 500);

    // The new size is stored right away even through the quiet setter, while the signal is counted
    // only after the page is hidden.
    page.ramCache()->setValueQuietly(range.maximum);
    EXPECT_EQ(settings.value(SettingsKey::RamCacheSize).toInt(), range.maximum);
    page.hide();
    ASSERT_EQ(ram.count(), 1);
    EXPECT_EQ(ram.first().first().toInt(), range.maximum);

    // The box is the inverse of the stored value: one click from the cleared state stores false,
    // and after the reset the value is true and the box unchecked.
    QTest::mouseClick(page.memoryMappedFileAccessEnabled(), Qt::LeftButton);
    EXPECT_FALSE(settings.value(CanUseBlockIOKey).toBool());
    EXPECT_FALSE(canUseBlockIO());
    page.onFactoryDefaults();
    EXPECT_TRUE(settings.value(CanUseBlockIOKey).toBool());
    EXPECT_TRUE(canUseBlockIO());
    EXPECT_FALSE(page.memoryMappedFileAccessEnabled()->isChecked());
    EXPECT_EQ(settings.value(SettingsKey::RamCacheSize).toInt(), RamCacheBudget::defaultRamCacheSize());
    EXPECT_EQ(page.memoryVsSpeedSlider()->value(), 50);
    clearStored();
}

TEST(PerformancePreferences, AStoredSizeOutsideTheRangeIsShownClampedAndKept)
{
    clearStored();
    // The stored 1 has to lie below the range's minimum. The control then shows the minimum, and
    // an untouched show and hide must leave the 1 in place.
    QSettings().setValue(SettingsKey::RamCacheSize, 1);
    PerformancePreferences page;
    EXPECT_EQ(page.ramCache()->currentValue(), RamCacheBudget::range().minimum);
    page.show();
    page.hide();
    EXPECT_EQ(QSettings().value(SettingsKey::RamCacheSize).toInt(), 1);
    clearStored();
}

TEST(PerformancePreferences, TheThumbnailCacheIsSizedAndClearedAtOnceAndTheCachesDiskUsageIsMeasured)
{
    clearStored();
    // Removing the group takes its cacheMax along. It has to happen before the renderer is built,
    // so that the renderer starts at the default maximum.
    QSettings().remove("ThumbnailRenderer");
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString earlierCatalog = root.filePath("data/Lumivane Software/Lumivane X6/db");
    QDir().mkpath(earlierCatalog);
    QFile catalog(earlierCatalog + "/catalog.sqlite");
    ASSERT_TRUE(catalog.open(QIODevice::WriteOnly));
    catalog.write(QByteArray(4096, 'x'));
    // Closing flushes the 4096 bytes to disk, so the purger measures the full size.
    catalog.close();
    CachePurger purger(root.filePath("data"), root.filePath("cache"));
    ThumbnailRenderer renderer(nullptr);
    // Only the pixel count matters: 1000 x 1000 is 1,000,000, which is 1.0% of 100,000,000 and
    // 10.0% of 10,000,000.
    QPixmap thumbnail(1000, 1000);
    renderer.renderCache()->insert(QUuid::createUuid(), thumbnail, false, false);

    PerformancePreferences page(&purger, &renderer);
    // Connected before the page is shown, so that no early report is missed.
    QSignalSpy measured(&purger, &CachePurger::usageCalculated);
    page.show();
    // 100,000,000 pixels by default, in steps of ten million; a million held.
    EXPECT_EQ(page.thumbnailCacheSizeSlider()->value(), 10);
    EXPECT_EQ(page.thumbnailUsageLabel()->text(), QStringLiteral("1.0%"));
    // The held million still fits in the smaller maximum, so the thumbnail stays and only its
    // share changes.
    page.thumbnailCacheSizeSlider()->setValue(1);
    EXPECT_EQ(renderer.renderCache()->max(), 10000000);
    EXPECT_EQ(page.thumbnailUsageLabel()->text(), QStringLiteral("10.0%"));
    EXPECT_EQ(QSettings().value("ThumbnailRenderer/cacheMax").toLongLong(), 10000000);
    ASSERT_TRUE(page.cachePurgerWidget());
    // Each version's folders are measured in turn, each telling when done.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return purger.usage(QStringLiteral("Lumivane X6"), QLatin1String(CachePurger::Catalog)) != -1; }, 30000));
    EXPECT_GT(measured.count(), 0);
    // Until a folder has been measured its usage reads -1, which is what the wait above polls for
    // while the event loop runs.
    EXPECT_EQ(purger.usage(QStringLiteral("Lumivane X6"), QLatin1String(CachePurger::Catalog)), 4096);
    UiGrab::of(page, "caches");

    QTest::mouseClick(page.findChild<QPushButton*>("thumbnailClearButton"), Qt::LeftButton);
    EXPECT_EQ(renderer.renderCache()->size(), 0);
    EXPECT_EQ(page.thumbnailUsageLabel()->text(), QStringLiteral("0.0%"));
    page.onFactoryDefaults();
    EXPECT_EQ(renderer.renderCache()->max(), 100000000);
    page.hide();
    clearStored();
    // The slider stored a maximum under this group, and a renderer built later would otherwise
    // start from it.
    QSettings().remove("ThumbnailRenderer");
}

} // namespace

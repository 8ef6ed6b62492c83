/*
 * Tests the purger that finds the catalog and render cache folders of several program versions,
 * measures them and empties them on request, and the widget that offers this with check boxes. The
 * fixture builds small data and cache roots in a temporary folder, with links to a photo folder
 * that has to survive each purge. Measuring and purging end after the call that starts them, so
 * the tests wait for signals or changed texts before they read a result. Refusals are told at once
 * by a false return value.
 */
#include "CachePurger.h"
#include "CachePurgerWidget.h"
#include "ProductFolders.h"
#include "UiGrab.h"
#include "WaitFor.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Creates missing parent folders and a file of exactly this many bytes. The content does not
// matter, as the tests compare sizes. A failed assertion ends only this helper, not the caller.
void writeFile(const QString& path, int bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

// A data root and a cache root as a user's home has them: an old version's
// catalog, this version's catalog and render cache, and a render cache of
// the previous version that is a link to a folder of the user's.
class CachePurgerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = home.filePath(QStringLiteral("share"));
        cache = home.filePath(QStringLiteral("cache"));
        // The old version lies under a different parent folder than the others, so a purger that
        // looks in one place alone would miss it.
        writeFile(data + QStringLiteral("/Brackenfold/Lumivane X3/db/catalog.db"), 3000);
        writeFile(data + QStringLiteral("/Lumivane Software/Lumivane X7/db/catalog.db"), 7000);
        // Two files in two subfolders, 1000 + 500 bytes: the expected 1500 comes out only if
        // subfolders are counted too.
        writeFile(cache + QStringLiteral("/Lumivane Software/Lumivane X7/cache/a/1.bin"), 1000);
        writeFile(cache + QStringLiteral("/Lumivane Software/Lumivane X7/cache/b/2.bin"), 500);
        // Reached only through the links. Its 4000 bytes would show in any size that followed one.
        writeFile(home.filePath(QStringLiteral("photos/keep.jpg")), 4000);
        // The parent has to exist before the link can be made in it; the link itself takes the
        // place of the cache folder.
        QDir().mkpath(cache + QStringLiteral("/Lumivane Software/Lumivane X6"));
        ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("photos")),
                                cache + QStringLiteral("/Lumivane Software/Lumivane X6/cache")));
        // A link inside a cache is removed, never followed.
        ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("photos")),
                                cache + QStringLiteral("/Lumivane Software/Lumivane X7/cache/b/photos")));
    }

    QTemporaryDir home;
    QString data;
    QString cache;
};

} // namespace

TEST_F(CachePurgerTest, ListsTheVersionsWithFoldersAndMeasuresThemInTheBackground)
{
    CachePurger purger(data, cache);
    // The version whose only folder is a link is listed as well, though its cache may not be
    // purged.
    EXPECT_EQ(purger.productList(),
              (QStringList{ "Lumivane X3", "Lumivane X6", "Lumivane X7" }));
    // -1 stands for a size that is not known: here not measured yet, at the end of the test a
    // version that does not exist. A measured folder that is missing gives 0 instead.
    EXPECT_EQ(purger.usage(QStringLiteral("Lumivane X7"), QStringLiteral("db")), -1);
    QSignalSpy measured(&purger, &CachePurger::usageCalculated);
    purger.calculateUsage();
    // Three versions with two folders each make six signals, so one comes for a missing folder
    // too.
    QTRY_COMPARE(measured.count(), 6);
    EXPECT_EQ(purger.usage(QStringLiteral("Lumivane X7"), QStringLiteral("db")), 7000);
    // The links are not counted.
    EXPECT_EQ(purger.usage(QStringLiteral("Lumivane X7"), QStringLiteral("cache")), 1500);
    EXPECT_EQ(purger.usage(QStringLiteral("Lumivane X3"), QStringLiteral("db")), 3000);
    EXPECT_EQ(purger.usage(QStringLiteral("Lumivane X3"), QStringLiteral("cache")), 0);
    EXPECT_EQ(purger.usage(QStringLiteral("Lumivane X9"), QStringLiteral("db")), -1);
}

TEST_F(CachePurgerTest, PurgesOnlyWhatIsSafeAndLeavesTheFolderInPlace)
{
    CachePurger purger(data, cache);
    // The spies are set up before the first purge so that the change to true is not missed.
    QSignalSpy purging(&purger, &CachePurger::purgingChanged);
    QSignalSpy measured(&purger, &CachePurger::usageCalculated);
    // The open catalog, a linked cache and unknown names are refused.
    EXPECT_FALSE(purger.purgeCache(QStringLiteral("Lumivane X7"), QStringLiteral("db")));
    EXPECT_FALSE(purger.purgeCache(QStringLiteral("Lumivane X6"), QStringLiteral("cache")));
    EXPECT_FALSE(purger.purgeCache(QStringLiteral("Lumivane X7"), QStringLiteral("..")));
    EXPECT_FALSE(purger.purgeCache(QStringLiteral("Lumivane X9"), QStringLiteral("cache")));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/Lumivane Software/Lumivane X7/db/catalog.db")));

    ASSERT_TRUE(purger.purgeCache(QStringLiteral("Lumivane X7"), QStringLiteral("cache")));
    // Asked for without waiting for the purge of the cache before it; both requests are accepted.
    ASSERT_TRUE(purger.purgeCache(QStringLiteral("Lumivane X3"), QStringLiteral("db")));
    EXPECT_TRUE(purger.isPurging());
    QTRY_VERIFY(!purger.isPurging());
    // Only the first and the last signal are checked, so the number of changes in between is left
    // open.
    EXPECT_EQ(purging.first().first().toBool(), true);
    EXPECT_EQ(purging.last().first().toBool(), false);
    EXPECT_EQ(purger.usage(QStringLiteral("Lumivane X7"), QStringLiteral("cache")), 0);
    EXPECT_EQ(purger.usage(QStringLiteral("Lumivane X3"), QStringLiteral("db")), 0);
    // Empty also means that the link inside is gone, while the folder itself still exists.
    EXPECT_TRUE(QDir(cache + QStringLiteral("/Lumivane Software/Lumivane X7/cache")).isEmpty());
    EXPECT_TRUE(QDir(data + QStringLiteral("/Brackenfold/Lumivane X3/db")).exists());
    // The user's files behind both links are all there.
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("photos/keep.jpg"))));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/Lumivane Software/Lumivane X7/db/catalog.db")));
}

// When the folder's temporary name is taken (here every one of the
// thousand), the cache is left untouched rather than put elsewhere.
TEST_F(CachePurgerTest, ATakenTemporaryNameLeavesTheCacheUntouched)
{
    const QString version = cache + QStringLiteral("/Lumivane Software/Lumivane X7");
    const QString folder = version + QStringLiteral("/cache");
    ASSERT_TRUE(QDir(folder).exists());
    // Taken before the attempt, to show that no entry was moved or deleted when the purge gave up.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (int ms = 0; ms < 1000; ++ms)
        ASSERT_TRUE(QDir(version).mkdir(QStringLiteral("_purging_cache_%1").arg(ms)));
    EXPECT_FALSE(CachePurger::purgeFolder(folder));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The folders that took the names are not the purger's own, so they have to be there
    // afterwards too.
    for (int ms = 0; ms < 1000; ++ms)
        EXPECT_TRUE(QDir(version).exists(QStringLiteral("_purging_cache_%1").arg(ms)));
}

TEST_F(CachePurgerTest, AFolderTurnedIntoALinkAfterTheListingIsLeftAlone)
{
    // Built while the folder is still a real one, so the refusal below has to come from a check at
    // the time of the purge.
    CachePurger purger(data, cache);
    const QString folder = data + QStringLiteral("/Brackenfold/Lumivane X3/db");
    // The real folder has to go first, since a link cannot be made under a name that is in use.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("photos")), folder));
    EXPECT_FALSE(purger.purgeCache(QStringLiteral("Lumivane X3"), QStringLiteral("db")));
    // The purge itself refuses links, files and missing folders too.
    EXPECT_FALSE(CachePurger::purgeFolder(folder));
    EXPECT_FALSE(CachePurger::purgeFolder(home.filePath(QStringLiteral("photos/keep.jpg"))));
    EXPECT_FALSE(CachePurger::purgeFolder(home.filePath(QStringLiteral("nowhere"))));
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("photos/keep.jpg"))));
}

// The user's purger measures the render cache where the program keeps it,
// beside the catalog in the data folder, not in the desktop's cache folder.
TEST(CachePurgerOfThisUser, MeasuresTheRenderCacheWhereTheProgramKeepsIt)
{
    QTemporaryDir home;
    // Set before the folder functions are called, so that they point into the temporary home and
    // not at the real user's data.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("share"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    const QString version = userApplicationSupportFolder() + QStringLiteral("/Lumivane Software/Lumivane X7");
    writeFile(version + QStringLiteral("/db/lumivane.db"), 700);
    writeFile(version + QStringLiteral("/cache/a/1.bin"), 1200);
    std::unique_ptr<CachePurger> purger(CachePurger::forThisUser());
    // The variables hold for the whole process, so they are taken back as soon as the purger has
    // its paths.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CACHE_HOME");
    ASSERT_EQ(purger->runningProduct(), QStringLiteral("Lumivane X7"));
    EXPECT_EQ(purger->folderPath(QStringLiteral("Lumivane X7"), QStringLiteral("cache")), version + QStringLiteral("/cache"));
    QSignalSpy measured(purger.get(), &CachePurger::usageCalculated);
    purger->calculateUsage();
    // One version with its two folders gives two signals.
    QTRY_COMPARE_WITH_TIMEOUT(measured.count(), 2, 30000);
    EXPECT_EQ(purger->usage(QStringLiteral("Lumivane X7"), QStringLiteral("cache")), 1200);
}

// Each unit begins one byte above the limit: 1,024 is still written in bytes and 1,025 / 1,024 is
// rounded to 1.0 KB. In the same way 1,048,576 stays at 1,024.0 KB and one byte more gives 1.0 MB.
TEST(CachePurgerSizes, BytesUpToOneKibibyteThenOneDecimal)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(CachePurger::sizeText(1024, english), QStringLiteral("1,024 bytes"));
    EXPECT_EQ(CachePurger::sizeText(1025, english), QStringLiteral("1.0 KB"));
    EXPECT_EQ(CachePurger::sizeText(1048576, english), QStringLiteral("1,024.0 KB"));
    EXPECT_EQ(CachePurger::sizeText(1048577, english), QStringLiteral("1.0 MB"));
    EXPECT_EQ(CachePurger::sizeText(1073741825, english), QStringLiteral("1.0 GB"));
}

// The widget over the same fake root: the open catalog and empty or linked
// caches cannot be checked, a click on a size and on Purge empties that
// cache, and the user's files behind the link stay.
TEST_F(CachePurgerTest, TheWidgetOffersOnlyWhatMayBePurgedAndPurgesTheCheckedBoxes)
{
    // This default holds for the whole process and is put back at the end of the test. The fixed
    // locale keeps the decimal point in the expected sizes.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    CachePurger purger(data, cache);
    CachePurgerWidget widget;
    widget.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Without a purger there is nothing to check, so there is nothing to purge.
    EXPECT_FALSE(widget.purgeButton()->isEnabled());
    widget.setCachePurger(&purger);
    purger.calculateUsage();
    QCheckBox* running = widget.checkBox(QStringLiteral("Lumivane X7"), QStringLiteral("db"));
    QCheckBox* render = widget.checkBox(QStringLiteral("Lumivane X7"), QStringLiteral("cache"));
    QCheckBox* old = widget.checkBox(QStringLiteral("Lumivane X3"), QStringLiteral("db"));
    QCheckBox* linked = widget.checkBox(QStringLiteral("Lumivane X6"), QStringLiteral("cache"));
    // Checked together before the first use, as each box is dereferenced below.
    ASSERT_TRUE(running && render && old && linked);
    // The space in the version's name becomes an underscore in the object name.
    EXPECT_EQ(render->objectName(), QStringLiteral("CacheCheckBoxLumivane_X7"));
    // 1500 / 1024 is 1.46 and shows as 1.5 KB; in the same way 3000 bytes give 2.9 KB and 7000
    // give 6.8 KB.
    EXPECT_TRUE(waitFor([&] { return render->text() == QStringLiteral("1.5 KB"); })) << render->text().toStdString();
    EXPECT_TRUE(waitFor([&] { return old->text() == QStringLiteral("2.9 KB"); })) << old->text().toStdString();
    EXPECT_TRUE(waitFor([&] { return running->text() == QStringLiteral("6.8 KB"); })) << running->text().toStdString();
    EXPECT_FALSE(running->isEnabled());
    EXPECT_EQ(running->toolTip(), QStringLiteral("Cannot delete the metadata cache while Lumivane X7 is running"));
    // A link is never offered, whatever lies behind it.
    EXPECT_TRUE(waitFor([&] { return linked->text() != QStringLiteral("Calculating..."); }));
    // Read only after the text has changed from "Calculating...", so the box is not off merely
    // because its size is still unknown.
    EXPECT_FALSE(linked->isEnabled());
    widget.resize(420, 160);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.grab().save(UiGrab::keptPath(QStringLiteral("cache-purger-widget")));

    // Aimed near the left edge at half height, since a check box does not react to the blank space
    // beyond its text.
    QTest::mouseClick(render, Qt::LeftButton, {}, QPoint(6, render->height() / 2));
    EXPECT_TRUE(render->isChecked());
    EXPECT_TRUE(widget.purgeButton()->isEnabled());
    QTest::mouseClick(widget.purgeButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return render->text() == QStringLiteral("Empty"); }));
    // The emptied cache loses its check mark, and with no box checked the Purge button goes off
    // again.
    EXPECT_FALSE(render->isChecked());
    EXPECT_FALSE(widget.purgeButton()->isEnabled());
    EXPECT_EQ(widget.purgeButton()->text(), QStringLiteral("Purge"));
    EXPECT_TRUE(QDir(cache + QStringLiteral("/Lumivane Software/Lumivane X7/cache")).isEmpty());
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("photos/keep.jpg"))));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/Lumivane Software/Lumivane X7/db/catalog.db")));
    EXPECT_FALSE(widget.failedLabel()->isVisible());
    QLocale::setDefault(QLocale::system());
}

/*
 * Runs DiskCache and its pruner thread against a real temporary folder, where a second cache
 * object opened on the same folder plays the part of a restart. Rasters go in through writeToDisk
 * as compressed forms and come back through loadImage or readFromDisk. Other tests put files in
 * the folder directly and set their modification times, since file age decides much of what the
 * pruner does. Those tests pause the cache first, so that nothing is cleaned up until they call
 * resume and start a run. The pruner's results reach the cache as queued reports, so a test must
 * let events run before it checks the cache's tables.
 */
#include "DiskCache.h"
#include "DiskCachePruner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds a 16-bit raster with a pattern that varies by pixel and channel, and returns it
// compressed. A failed compress is recorded with EXPECT, because the ASSERT macros return without
// a value and do not compile in a function that returns one.
MediaCompressorPtr compressedRaster(int width, int height)
{
    auto raster = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, width, height), 2, true);
    raster->maxValue = 32768;
    // The modulo keeps samples below maxValue. In a 120 x 80 raster the largest is 119 * 97 + 79 *
    // 31 + 2 * 1000 = 15992, so it does not wrap at that size.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<uint16_t>(*raster, x, y, c) = uint16_t((x * 97 + y * 31 + c * 1000) % 32768);
    auto compressor = std::make_shared<MediaCompressor>();
    EXPECT_TRUE(compressor->compress(raster));
    return compressor;
}

// Lets a test make a file older or newer than it is. A failed ASSERT here leaves this helper only;
// the calling test goes on with the failure recorded.
void setModified(const QString& path, const QDateTime& time)
{
    // setFileTime needs an open file, and ReadWrite opens it without truncating, so the content
    // stays as it was.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Runs one pruner pass to its end and delivers its queued reports.
void runPruner(DiskCache& cache)
{
    QCoreApplication::processEvents();  // a launch the cache queued runs first
    // start() does nothing on a thread that is still running, so an earlier run must end first or
    // no new pass would take place.
    cache.pruner()->wait();
    cache.pruner()->start();
    // wait() blocks this thread without running its events, so reports queued for the cache arrive
    // only in the processEvents that follows.
    cache.pruner()->wait();
    QCoreApplication::processEvents();
}

// Gives each test its own folder path, a fixed item id and settings without cache limits. Caches
// are locals of the test bodies, so they are gone before the temporary folder is removed.
class DiskCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QSettings outlives a test, so a limit or switch stored by one test would otherwise
        // change the caches of the next.
        QSettings settings;
        settings.remove(QStringLiteral("DiskCache"));
        settings.remove(QStringLiteral("Disk Cache Size"));
        settings.remove(QStringLiteral("Debug/globalAllowDiskCache"));
        ASSERT_TRUE(dir.isValid());
        // The subfolder is not created here. Tests open files in it right after constructing a
        // DiskCache, so the constructor has to make it.
        folder = dir.filePath(QStringLiteral("cache"));
    }

    QTemporaryDir dir;
    QString folder;
    // Fixed, so that a file written through one cache object is found under the same name by the
    // next.
    const QUuid id{QStringLiteral("{6d1e0a52-8f3c-4b1a-9a51-0d3b2f4c5e61}")};
};

// While reads are held an earlier run's file is not served, yet not counted
// absent either: it is served once every hold is released. What this run
// wrote meanwhile is served throughout.
TEST_F(DiskCacheTest, HeldReadsServeOnlyThisRunsWritesUntilEveryHoldIsReleased)
{
    const QString key = QStringLiteral("Preview");
    {
        // The inner scope ends this cache before the next one opens the folder, which makes its
        // file one of an earlier run.
        DiskCache earlier(folder);
        earlier.writeToDisk(id, key, compressedRaster(24, 16));
    }
    DiskCache cache(folder);
    const QUuid fresh = QUuid::createUuid();
    {
        // Holds are counted for the whole class, not per cache: readsHeld is static and the hold
        // names no cache object.
        DiskCache::ReadHold first;
        {
            DiskCache::ReadHold second;
            EXPECT_TRUE(DiskCache::readsHeld());
            EXPECT_FALSE(cache.readFromDisk(id, key, false));
            // NoEntry rather than Absent matters here: an Absent mark would go on hiding the file
            // after the holds are released.
            EXPECT_EQ(cache.status(id, key), DiskCache::NoEntry);
            EXPECT_TRUE(cache.isCached(id, key)) << "the file is kept for after the hold";
            cache.writeToDisk(fresh, key, compressedRaster(8, 8));
            EXPECT_TRUE(cache.readFromDisk(fresh, key, false));
        }
        EXPECT_TRUE(DiskCache::readsHeld()) << "one hold is still on";
        EXPECT_FALSE(cache.readFromDisk(id, key, false));
    }
    EXPECT_FALSE(DiskCache::readsHeld());
    // A release without a hold never leaves the count below zero.
    DiskCache::releaseReads();
    EXPECT_FALSE(DiskCache::readsHeld());
    {
        // Had the extra release taken the count to -1, this hold would only bring it back to 0 and
        // reads would not be held.
        DiskCache::ReadHold again;
        EXPECT_TRUE(DiskCache::readsHeld());
    }
    BFImageBufferPtr image;
    ASSERT_TRUE(cache.loadImage(id, key, false, image));
    EXPECT_EQ(image->area, IntRect(0, 0, 24, 16));
}

// Checks that a second cache finds the file by its name on disk, although its own table starts
// empty, and reads back the same compressed bytes.
TEST_F(DiskCacheTest, StoredRasterIsReadBackAfterARestart)
{
    MediaCompressorPtr written = compressedRaster(120, 80);
    {
        DiskCache cache(folder);
        ASSERT_TRUE(cache.isWorking());
        EXPECT_FALSE(cache.isCached(id, QStringLiteral("Preview")));
        cache.writeToDisk(id, QStringLiteral("Preview"), written);
        EXPECT_EQ(cache.status(id, QStringLiteral("Preview")), DiskCache::Stored);
        EXPECT_TRUE(QFile::exists(folder + "/" + id.toString() + " Preview.dng"));
        // The used size grows by the compressed form, not by the decoded raster.
        EXPECT_EQ(cache.usedBytes(), written->compressedSize());
    }
    DiskCache reopened(folder);
    // Asked before any load, since loading would fill the table. isCached is true at the same
    // moment, so it looks further than the table.
    EXPECT_EQ(reopened.status(id, QStringLiteral("Preview")), DiskCache::NoEntry);
    EXPECT_TRUE(reopened.isCached(id, QStringLiteral("Preview")));
    BFImageBufferPtr image;
    MediaCompressorPtr read = reopened.loadImage(id, QStringLiteral("Preview"), false, image);
    ASSERT_TRUE(read);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->area, IntRect(0, 0, 120, 80));
    EXPECT_FALSE(image->userFlag);
    EXPECT_EQ(read->compressedData(), written->compressedData());

    // Absent keys are remembered without asking the file system again.
    EXPECT_FALSE(reopened.loadImage(id, QStringLiteral("Thumb"), false, image));
    EXPECT_EQ(reopened.status(id, QStringLiteral("Thumb")), DiskCache::Absent);
    // Items with a segmentation region are never served from disk; the file stays.
    DiskCache third(folder);
    // A new cache object has no entry in memory for this item, so the refusal concerns the file
    // itself.
    EXPECT_FALSE(third.readFromDisk(id, QStringLiteral("Preview"), true));
    EXPECT_TRUE(QFile::exists(third.cacheFilePath(id, QStringLiteral("Preview"))));
}

// For each kind of damage, a load must fail, delete the file and mark the key Absent, and a later
// write must make the key usable again.
TEST_F(DiskCacheTest, DamagedFilesAreDeletedAndWrittenAgain)
{
    MediaCompressorPtr good = compressedRaster(64, 64);
    const QByteArray bytes = good->compressedData();
    QByteArray wrongMagic = bytes;
    // Writing to the copy detaches it, so the good bytes used by the other cases stay unchanged.
    wrongMagic[1] = 'Z';
    const struct
    {
        const char* name;
        QByteArray content;
    } damaged[] = {
        {"truncated", bytes.left(bytes.size() / 2)},
        {"wrong magic", wrongMagic},
        {"wrong size", bytes + QByteArray(100, 'x')},
        {"empty", QByteArray()},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        DiskCache cache(folder);
        const QString path = cache.cacheFilePath(id, QStringLiteral("Thumb"));
        // The damaged content is written past the cache, which therefore learns of it only on
        // loading. Closing flushes it to disk before that.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(d.content);
        file.close();

        BFImageBufferPtr image;
        EXPECT_FALSE(cache.loadImage(id, QStringLiteral("Thumb"), false, image));
        EXPECT_FALSE(image);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(cache.status(id, QStringLiteral("Thumb")), DiskCache::Absent);

        // The re-rendered raster is stored again.
        cache.writeToDisk(id, QStringLiteral("Thumb"), good);
        // The Absent mark left by the failed load must not outlast the write, or the new raster
        // would never be served.
        EXPECT_TRUE(cache.loadImage(id, QStringLiteral("Thumb"), false, image));
        QFile::remove(path);
    }
}

// An invalidation blocks the whole item, whatever the key, until a pruner run has deleted the
// files older than it and its report has removed the entry.
TEST_F(DiskCacheTest, InvalidatedItemIsRefusedUntilThePrunerCleanedIt)
{
    DiskCache cache(folder);
    cache.pause();  // the pruner runs only when the test says so
    cache.writeToDisk(id, QStringLiteral("OneToOne"), compressedRaster(40, 30));
    const QString oldFile = cache.cacheFilePath(id, QStringLiteral("OneToOne"));
    // A minute on either side of the invalidation (this file before, the next one after) keeps the
    // comparison clear of file time resolution and test speed.
    setModified(oldFile, QDateTime::currentDateTime().addSecs(-60));

    cache.invalidate(id);
    EXPECT_EQ(cache.status(id, QStringLiteral("OneToOne")), DiskCache::Absent);
    EXPECT_TRUE(cache.invalidEntries().contains(id));
    // A new render written after the invalidation is not served yet either.
    cache.writeToDisk(id, QStringLiteral("Preview"), compressedRaster(40, 30));
    const QString newFile = cache.cacheFilePath(id, QStringLiteral("Preview"));
    setModified(newFile, QDateTime::currentDateTime().addSecs(60));
    BFImageBufferPtr image;
    // The file is newer than the invalidation, but the item is refused as long as its entry
    // stands.
    EXPECT_FALSE(cache.loadImage(id, QStringLiteral("Preview"), false, image));

    cache.resume();
    runPruner(cache);
    EXPECT_FALSE(QFile::exists(oldFile));
    EXPECT_TRUE(QFile::exists(newFile));
    EXPECT_FALSE(cache.invalidEntries().contains(id));
    // The same file that was refused above is now served, with no new write.
    EXPECT_TRUE(cache.loadImage(id, QStringLiteral("Preview"), false, image));
}

// Invalidations are kept in a file in the cache folder. A clean-up report carries the time it
// dealt with, and removes the entry only if that time is not older than the recorded one.
TEST_F(DiskCacheTest, InvalidationsSurviveARestartAndNewerOnesOutliveOlderReports)
{
    {
        DiskCache cache(folder);
        // Paused, so that no pruner run can settle the invalidation before the restart.
        cache.pause();
        cache.invalidate(id);
    }
    ASSERT_TRUE(QFile::exists(folder + "/invalidEntries.map"));
    DiskCache reopened(folder);
    reopened.pause();
    ASSERT_TRUE(reopened.invalidEntries().contains(id));
    // Taken from the reopened cache, so the comparisons below use the time as it was read back
    // from the file.
    const QDateTime recorded = reopened.invalidEntries().value(id);

    reopened.onDoneCleaningUpInvalidatedItem(id, recorded.addSecs(-1));  // an older report
    EXPECT_TRUE(reopened.invalidEntries().contains(id));
    // Equal times count as dealt with: for a recorded time T, a report for T - 1 s leaves the
    // entry and one for T removes it.
    reopened.onDoneCleaningUpInvalidatedItem(id, recorded);
    EXPECT_FALSE(reopened.invalidEntries().contains(id));
}

// After clear the folder itself must still exist, empty, and the same cache object must accept
// writes at once.
TEST_F(DiskCacheTest, ClearingEmptiesTheFolderAndStartsTheTableOver)
{
    DiskCache cache(folder);
    cache.pause();
    MediaCompressorPtr form = compressedRaster(32, 32);
    cache.writeToDisk(id, QStringLiteral("Thumb"), form);
    cache.clear();
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(cache.usedBytes(), 0u);
    // The entry is forgotten rather than marked Absent, so the key starts as in a new cache.
    EXPECT_EQ(cache.status(id, QStringLiteral("Thumb")), DiskCache::NoEntry);
    cache.writeToDisk(id, QStringLiteral("Thumb"), form);
    EXPECT_TRUE(QFile::exists(cache.cacheFilePath(id, QStringLiteral("Thumb"))));
    cache.clear();
    cache.clear();  // twice in a row: no name collision
    EXPECT_TRUE(QDir(folder).exists());
}

TEST_F(DiskCacheTest, LimitsAndTheirSettings)
{
    // The default is a tenth of the volume, kept between 10 and 500 GB: 99 gives 9.9 and is raised
    // to 10, 4000 gives 400, 8000 gives 800 and is cut to 500. A volume size of 0 gives 50.
    EXPECT_EQ(DiskCache::defaultMaxSizeGBForVolume(99ll << 30), 10);
    EXPECT_EQ(DiskCache::defaultMaxSizeGBForVolume(100ll << 30), 10);
    EXPECT_EQ(DiskCache::defaultMaxSizeGBForVolume(4000ll << 30), 400);
    EXPECT_EQ(DiskCache::defaultMaxSizeGBForVolume(8000ll << 30), 500);
    EXPECT_EQ(DiskCache::defaultMaxSizeGBForVolume(0), 50);

    QSettings settings;
    // With no DiskCache/MaxSizeGB set, this value is used and its key removed. 1536 / 1024 = 1.5,
    // which becomes 2 GB.
    settings.setValue(QStringLiteral("Disk Cache Size"), 1536);
    {
        DiskCache cache(folder);
        EXPECT_EQ(cache.maxSizeGB(), 2);
        EXPECT_FALSE(QSettings().contains(QStringLiteral("Disk Cache Size")));
    }
    settings.setValue(QStringLiteral("Disk Cache Size"), -5);
    // When both keys are set this one wins, and the other is neither used nor removed. 9999 is
    // still accepted.
    settings.setValue(QStringLiteral("DiskCache/MaxSizeGB"), 9999);
    {
        DiskCache cache(folder);
        EXPECT_EQ(cache.maxSizeGB(), 9999);
        EXPECT_TRUE(QSettings().contains(QStringLiteral("Disk Cache Size")));
    }
    // One past the accepted range, so the default applies instead.
    settings.setValue(QStringLiteral("DiskCache/MaxSizeGB"), 10000);
    {
        DiskCache cache(folder);
        EXPECT_EQ(cache.maxSizeGB(), cache.defaultMaxSizeGB());
        // A limit of 0 turns the cache off: writes are dropped without a file, and the 0 is stored
        // in the settings.
        cache.setMaxSizeGB(0);
        EXPECT_FALSE(cache.isWorking());
        cache.writeToDisk(id, QStringLiteral("Thumb"), compressedRaster(16, 16));
        EXPECT_FALSE(QFile::exists(cache.cacheFilePath(id, QStringLiteral("Thumb"))));
    }
    EXPECT_EQ(QSettings().value(QStringLiteral("DiskCache/MaxSizeGB")).toInt(), 0);

    DiskCache hosted(folder, false);
    EXPECT_FALSE(hosted.isEnabled());
}

// ---- The pruner

TEST(DiskCachePrunerTest, ScoresFavourSmallRecentFiles)
{
    // Size and age both lower the score, down to nothing at 5 MiB (5242880) and three days (259200
    // s). Together they are worth 200, so half of each limit, 2621440 bytes and 129600 s, leaves
    // 100. Larger values do not go below 0, and a negative age counts as 0.
    EXPECT_FLOAT_EQ(DiskCachePruner::scoreOf(5242880, 259200), 0.0f);
    EXPECT_FLOAT_EQ(DiskCachePruner::scoreOf(50000000, 1000000), 0.0f);
    EXPECT_FLOAT_EQ(DiskCachePruner::scoreOf(0, 0), 200.0f);
    EXPECT_FLOAT_EQ(DiskCachePruner::scoreOf(0, -3600), 200.0f);  // modified in the future
    EXPECT_FLOAT_EQ(DiskCachePruner::scoreOf(2621440, 129600), 100.0f);
}

// Equal scores give no order among the files, yet the pruner must go on deleting until it is below
// its target, and stop there.
TEST_F(DiskCacheTest, PrunerReachesItsTargetWithEqualScores)
{
    DiskCache cache(folder);
    cache.pause();
    cache.setMaxSizeGB(1);
    // Sparse files: sizes count, disk space is not used.
    const QDateTime old = QDateTime::currentDateTime().addDays(-4);
    QStringList files;
    // Three files of 400 MiB make 1200 MiB against a target of about 614 MiB. Deleting one leaves
    // 800, still too much; deleting two leaves 400.
    for (int i = 0; i < 3; ++i) {
        QString path = cache.cacheFilePath(QUuid::createUuid(), QStringLiteral("OneToOne"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(400ll << 20));
        file.close();
        setModified(path, old);
        files << path;
    }
    QFile other(folder + "/notes.txt");  // not a cache file: neither counted nor deleted
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // If this file were counted, its 900 MiB alone would exceed the target and the last cache file
    // would go too.
    ASSERT_TRUE(other.resize(900ll << 20));
    other.close();

    cache.resume();
    runPruner(cache);
    int left = 0;
    for (const QString& path : files)
        left += QFile::exists(path) ? 1 : 0;
    // All three score 0; the folder must still come down to 60 % of 1 GiB.
    EXPECT_EQ(left, 1);
    // None of these files was written through the cache, so this figure comes from the pruner's
    // scan of the folder.
    EXPECT_EQ(cache.usedBytes(), 400ull << 20);
    EXPECT_TRUE(QFile::exists(folder + "/notes.txt"));
    EXPECT_TRUE(cache.isBelowPruneTarget());
}

// Once the items' owner is told, the pruner deletes the files an earlier run
// wrote for items no one owns any more (a catalog made anew gave every item
// a new id), and counts them out; the owned ones, this run's (their items
// may not be stored yet) and files of other names stay. The owner is asked
// by one run only; one that cannot tell takes nothing for an orphan.
TEST_F(DiskCacheTest, FilesOfEarlierRunsThatNoItemOwnsAreDeletedOnce)
{
    DiskCache cache(folder);
    cache.pause();
    const QUuid owned = QUuid::createUuid();
    const QUuid orphan = QUuid::createUuid();
    const QUuid thisRuns = QUuid::createUuid();
    const QDateTime earlier = QDateTime::currentDateTime().addDays(-1);
    // Creates the file past the cache, so its modification time alone tells whether it belongs to
    // this run.
    const auto write = [&](const QString& path, const QDateTime& modified) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(1000));
        file.close();
        if (modified.isValid())
            setModified(path, modified);
    };
    for (const QString& key : {QStringLiteral("Thumb"), QStringLiteral("Preview")}) {
        write(cache.cacheFilePath(owned, key), earlier);
        write(cache.cacheFilePath(orphan, key), earlier);
    }
    // Dated slightly ahead, so that it falls after the opening of the cache even where file times
    // are coarse.
    write(cache.cacheFilePath(thisRuns, QStringLiteral("Thumb")), QDateTime::currentDateTime().addSecs(2));
    write(folder + "/stray name.dng", earlier);

    int asked = 0;
    // The callback fills the set with the ids that have an owner; its return value says whether
    // the set can be relied on.
    cache.setItemOwners([&](QSet<QUuid>& ids) {
        ++asked;
        ids.insert(owned);
        return true;
    });
    cache.resume();
    runPruner(cache);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(cache.cacheFilePath(orphan, QStringLiteral("Thumb"))));
    EXPECT_FALSE(QFile::exists(cache.cacheFilePath(orphan, QStringLiteral("Preview"))));
    EXPECT_TRUE(QFile::exists(cache.cacheFilePath(owned, QStringLiteral("Thumb"))));
    EXPECT_TRUE(QFile::exists(cache.cacheFilePath(owned, QStringLiteral("Preview"))));
    EXPECT_TRUE(QFile::exists(cache.cacheFilePath(thisRuns, QStringLiteral("Thumb"))));
    EXPECT_TRUE(QFile::exists(folder + "/stray name.dng"));
    // Six files of 1000 bytes less the orphan's two. The stray .dng is among the four left, so it
    // counts towards the size though it is not deleted.
    EXPECT_EQ(cache.usedBytes(), 4000u);

    // An orphan that turns up after the owners were asked stays, since the second run does not ask
    // them again.
    write(cache.cacheFilePath(orphan, QStringLiteral("Thumb")), earlier);
    runPruner(cache);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFile::exists(cache.cacheFilePath(orphan, QStringLiteral("Thumb"))));

    // The set is left empty here. If the false were ignored, every item would look like an orphan
    // and the owned files would be deleted.
    cache.setItemOwners([](QSet<QUuid>&) { return false; });
    runPruner(cache);
    EXPECT_TRUE(QFile::exists(cache.cacheFilePath(orphan, QStringLiteral("Thumb"))));
    EXPECT_TRUE(QFile::exists(cache.cacheFilePath(owned, QStringLiteral("Thumb"))));
}

// Owners told while a run is under way, after its pass asked the owners it
// had, get a pass of that same run before it ends: they wait for no event
// of the cache's thread nor a later trigger, so a run that ends just then
// loses none.
TEST_F(DiskCacheTest, OwnersToldWhileARunIsUnderWayAreTakenBeforeItEnds)
{
    DiskCache cache(folder);
    cache.pause();
    const QUuid kept = QUuid::createUuid();
    const QUuid orphan = QUuid::createUuid();
    for (const QUuid& item : {kept, orphan}) {
        QFile file(cache.cacheFilePath(item, QStringLiteral("Thumb")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(1000));
        file.close();
        setModified(file.fileName(), QDateTime::currentDateTime().addDays(-1));
    }
    // The two semaphores hold the pruner inside the first callback: asked tells the test it got
    // there, answer lets it go on.
    QSemaphore asked;
    QSemaphore answer;
    // The first owners own both, and answer only when let.
    cache.setItemOwners([&](QSet<QUuid>& ids) {
        asked.release();
        answer.acquire();
        ids << kept << orphan;
        return true;
    });
    cache.pruner()->wait();
    cache.resume();
    cache.pruner()->start();
    // The time limit turns a pruner that never asks into a failure instead of a hang.
    ASSERT_TRUE(asked.tryAcquire(1, 10000));
    int secondAsked = 0;
    // Called while the first callback is still blocked, so setItemOwners must not wait for it:
    // answer is released only afterwards, and both threads would hang.
    cache.setItemOwners([&](QSet<QUuid>& ids) {
        ++secondAsked;
        ids << kept;
        return true;
    });
    answer.release();
    // No events are processed between start and here, so the second pass cannot depend on this
    // thread's event loop.
    ASSERT_TRUE(cache.pruner()->wait(10000));
    EXPECT_EQ(secondAsked, 1);
    // The first owners claimed both items, so only the pass with the second owners can have
    // deleted this file.
    EXPECT_FALSE(QFile::exists(cache.cacheFilePath(orphan, QStringLiteral("Thumb"))));
    EXPECT_TRUE(QFile::exists(cache.cacheFilePath(kept, QStringLiteral("Thumb"))));
}

// A run started while the cache is paused must change nothing and leave the invalidation in place,
// so that the next run after resume still does the work.
TEST_F(DiskCacheTest, StoppedPrunerReportsNothingAndKeepsFiles)
{
    DiskCache cache(folder);
    cache.pause();
    cache.writeToDisk(id, QStringLiteral("Thumb"), compressedRaster(16, 16));
    // Older than the invalidation that follows, so a run that was not paused would delete it, as
    // the second one does.
    setModified(cache.cacheFilePath(id, QStringLiteral("Thumb")), QDateTime::currentDateTime().addSecs(-30));
    cache.invalidate(id);
    bool reported = false;
    QObject::connect(&cache, &DiskCache::doneWithDiskCAchePrunning, [&reported] { reported = true; });
    runPruner(cache);  // still paused
    EXPECT_FALSE(reported);
    EXPECT_TRUE(QFile::exists(cache.cacheFilePath(id, QStringLiteral("Thumb"))));
    EXPECT_TRUE(cache.invalidEntries().contains(id));

    cache.resume();
    runPruner(cache);
    EXPECT_TRUE(reported);
    EXPECT_FALSE(QFile::exists(cache.cacheFilePath(id, QStringLiteral("Thumb"))));
}

}  // namespace

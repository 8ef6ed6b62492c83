#include "MediaCacheFixture.h"

#include "CompressedThumbEntry.h"

#include "DiskCache.h"
#include "DiskPrecachingThread.h"
#include "LayerComposition.h"
#include "MediaCompressor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace {

// The process-wide cache works with the process-wide disk cache, which the
// test environment keeps inside the run's temporary home.
void checkTheProcessDiskCache()
{
    MediaCache* cache = MediaCache::instance();
    DiskCache* disk = DiskCache::instance();
    ASSERT_EQ(MediaCache::connectedDiskCache(), disk);
    EXPECT_TRUE(QDir::cleanPath(disk->folder()).startsWith(QDir::homePath() + QLatin1Char('/')));
    EXPECT_TRUE(cache->diskPrecacher());
    EXPECT_TRUE(LayerComposition::defaultLoader()) << "overlay layers read their files through the cache";
    if (disk->maxSizeGB() == 0)
        disk->setMaxSizeGB(1);

    const QUuid id = QUuid::createUuid();
    {
        auto entry = compressedThumbEntry(id);
        ASSERT_TRUE(entry);
        cache->sourceLane().insert(id, QStringLiteral("Thumb"), entry);
    }
    cache->sourceLane().removeKey(id, QStringLiteral("Thumb"));
    EXPECT_TRUE(QFile::exists(disk->cacheFilePath(id, QStringLiteral("Thumb"))));

    cache->shutdown();
    EXPECT_FALSE(cache->diskPrecacher());
}

// The process-wide cache is made once and shut down for good: the check runs
// in a process of its own, every time it runs, and the other tests keep
// their caches of their own without a disk.
TEST(MediaCacheInstance, ConnectsTheProcessDiskCache)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            checkTheProcessDiskCache();
            std::fflush(stderr);
            // Not through exit: the process's statics would go while the
            // application object still exists.
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

// A run that ends with rasters in the cache writes them to disk as the
// cache goes at exit, and ends cleanly: what that write locks outlives the
// cache.
TEST(MediaCacheInstanceAtExit, ARasterLeftInTheCacheIsWrittenAndTheRunEndsCleanly)
{
    const QString program = QCoreApplication::applicationDirPath() + "/FrameworkMediaCache_EntryLeftAtExit";
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    QProcess run;
    // Freed memory filled with a pattern: a use of anything already gone
    // fails at once instead of reading what happens to be left there.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
    run.setProcessEnvironment(environment);
    run.start(program, QStringList());
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.readAllStandardOutput().trimmed(), QByteArray("left")) << run.readAllStandardError().toStdString();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << "the run crashed at its end";
    EXPECT_EQ(run.exitCode(), 0);
}

// The cache's jobs, and its start-up warm-up render, end when the
// application object goes, not among the static destructors at exit, by
// when the libraries a render calls into (the OpenCL compiler) and the
// colour set-up it uses may already have torn their state down.
TEST(MediaCacheInstanceAtExit, TheJobThreadsEndWithTheApplication)
{
    const QString program = QCoreApplication::applicationDirPath() + "/FrameworkMediaCache_StoppedWithTheApplication";
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    QProcess run;
    run.start(program, QStringList());
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.readAllStandardOutput().trimmed(), QByteArray("stopped\nwarm-up ended"))
        << run.readAllStandardError().toStdString();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
}

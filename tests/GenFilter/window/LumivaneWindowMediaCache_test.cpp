// The media cache learns from the window's browser: its read-ahead cache
// follows the current item, and idle time writes the browser's items to the
// disk cache.
#include "DiskCache.h"
#include "MediaCache.h"
#include "OneImageWindow.h"
#include "PrePostReadCache.h"
#include "TestGraphicsApplication.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

bool waitUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

TEST(LumivaneWindowMediaCache, TheReadAheadCacheKeepsTheCurrentItemsRasters)
{
    prepareForWindows();
    OneImageWindow s;
    ASSERT_TRUE(s.openJpeg(QStringLiteral("harbour.jpg"), QStringLiteral("gradient:#d04020-#2040d0")));
    PrePostReadCache& readAhead = PrePostReadCache::instance();
    EXPECT_EQ(readAhead.currentId(), s.item->id());

    auto deep = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 300, 200), 2);
    readAhead.addImage(*s.item, deep);
    BFImageBufferPtr found;
    EXPECT_TRUE(readAhead.findExactSize(*s.item, QSize(300, 200), found, false).Succeeded());
    EXPECT_EQ(found, deep);
    // The process-wide cache would hold it past the allocator's end.
    readAhead.clear();
}

// Reads on job threads that run out of memory: the user is told once.
TEST(LumivaneWindowMediaCache, AReadOutOfMemoryIsShownOnce)
{
    prepareForWindows();
    OneImageWindow s;
    ASSERT_TRUE(s.openJpeg(QStringLiteral("harbour.jpg"), QStringLiteral("gradient:#d04020-#2040d0")));
    QStringList shown;
    s.window.setWarningShower([&](const QString& title, const QString& text) { shown << title + ": " + text; });
    std::thread job([] {
        emit MediaCache::instance()->sourceReadOutOfMemory();
        emit MediaCache::instance()->sourceReadOutOfMemory();
    });
    job.join();
    EXPECT_TRUE(waitUntil([&] { return !shown.isEmpty(); }, 20000));
    QTest::qWait(200);
    EXPECT_EQ(shown, QStringList{ QStringLiteral("Out of memory: The program ran out of memory while opening a file. "
                                                 "Some images will not be displayed properly.") });
}

TEST(LumivaneWindowMediaCache, IdleTimeWritesTheBrowsersItemToTheDiskCache)
{
    prepareForWindows();
    DiskCache* disk = DiskCache::instance();
    if (disk->maxSizeGB() == 0)
        disk->setMaxSizeGB(1);
    OneImageWindow s;
    ASSERT_TRUE(s.openJpeg(QStringLiteral("harbour.jpg"), QStringLiteral("gradient:#d04020-#2040d0")));
    ASSERT_TRUE(disk->isWorking());
    // The cache waits for three idle seconds; a loaded machine renders slowly.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(disk->cacheFilePath(s.item->id(), QStringLiteral("Thumb"))); },
                          90000));
}

}  // namespace

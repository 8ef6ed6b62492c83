#include "MediaCacheFixture.h"

#include "DiskCache.h"
#include "DiskPrecachingThread.h"
#include "LayerComposition.h"
#include "MediaCompressor.h"

#include <QDir>

namespace {

// The process-wide cache works with the process-wide disk cache, which the
// test environment keeps inside the run's temporary home.
TEST(MediaCacheInstance, ConnectsTheProcessDiskCache)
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
        auto entry = std::make_shared<ImageCacheEntry>();
        entry->item = id;
        auto raster = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 64, 48), 2);
        raster->maxValue = 32768;
        entry->setRaster(raster);
        entry->diskKind = QStringLiteral("Thumb");
        entry->compressed = std::make_shared<MediaCompressor>();
        ASSERT_TRUE(entry->compressed->compress(raster));
        cache->sourceLane().insert(id, QStringLiteral("Thumb"), entry);
    }
    cache->sourceLane().removeKey(id, QStringLiteral("Thumb"));
    EXPECT_TRUE(QFile::exists(disk->cacheFilePath(id, QStringLiteral("Thumb"))));

    cache->shutdown();
    EXPECT_FALSE(cache->diskPrecacher());
    // The other tests make caches of their own without a disk.
    MediaCache::connectDiskCache(nullptr);
}

}  // namespace

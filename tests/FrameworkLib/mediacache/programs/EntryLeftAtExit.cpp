// Ends with a compressed raster still in the process-wide cache, as a run
// ends after browsing: the cache's end at exit hands it to the disk cache.
// First one raster goes to disk the usual way, so the file locks are in
// use before the exit. Prints "left" just before main returns.
#include "DiskCache.h"
#include "ImageCacheEntry.h"
#include "MediaCache.h"
#include "MediaCompressor.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

namespace {

std::shared_ptr<ImageCacheEntry> compressedEntry(const QUuid& id)
{
    auto entry = std::make_shared<ImageCacheEntry>();
    entry->item = id;
    auto raster = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 64, 48), 2);
    raster->maxValue = 32768;
    entry->setRaster(raster);
    entry->diskKind = QStringLiteral("Thumb");
    entry->compressed = std::make_shared<MediaCompressor>();
    return entry->compressed->compress(raster) ? entry : nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    MediaCache* cache = MediaCache::instance();
    DiskCache::instance()->setMaxSizeGB(1);
    const QUuid written = QUuid::createUuid();
    const QUuid left = QUuid::createUuid();
    auto first = compressedEntry(written);
    auto second = compressedEntry(left);
    if (!first || !second) {
        std::fprintf(stderr, "the rasters could not be compressed\n");
        return 2;
    }
    cache->sourceLane().insert(written, QStringLiteral("Thumb"), first);
    cache->sourceLane().insert(left, QStringLiteral("Thumb"), second);
    first.reset();
    second.reset();
    cache->sourceLane().removeKey(written, QStringLiteral("Thumb"));
    cache->shutdown();
    std::printf("left\n");
    std::fflush(stdout);
    return 0;
}

// Ends with a compressed raster still in the process-wide cache, as a run
// ends after browsing: the cache's end at exit hands it to the disk cache.
// First one raster goes to disk the usual way, so the file locks are in
// use before the exit. Prints "left" just before main returns.
#include "CompressedThumbEntry.h"
#include "DiskCache.h"
#include "MediaCache.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    MediaCache* cache = MediaCache::instance();
    DiskCache::instance()->setMaxSizeGB(1);
    const QUuid written = QUuid::createUuid();
    const QUuid left = QUuid::createUuid();
    auto first = compressedThumbEntry(written);
    auto second = compressedThumbEntry(left);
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

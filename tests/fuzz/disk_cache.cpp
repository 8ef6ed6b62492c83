// Entries of the disk cache: the input stored as an item's cache file,
// sealed like a form (see raster_form), and loaded through the cache.
#include "DiskCache.h"
#include "FuzzSupport.h"
#include "MediaCompressor.h"
#include "SealedRasterForm.h"

#include <QUuid>

namespace
{
DiskCache* cache = nullptr;
const QUuid kItem(QStringLiteral("{0b7c2f4e-3d1a-4e5b-8c6d-9f0a1b2c3d4e}"));
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    cache = new DiskCache(FuzzSupport::privateFolder().filePath(QStringLiteral("diskcache")));
    cache->setGlobalAllowDiskCache(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString key = QStringLiteral("Preview");
    const QByteArray sealed = sealRasterForm(FuzzSupport::bytesOf(data, size));
    QFile file(cache->cacheFilePath(kItem, key));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(sealed);
    file.close();
    cache->setStatus(kItem, key, DiskCache::NoEntry);
    BFImageBufferPtr image;
    cache->loadImage(kItem, key, false, image);
    return 0;
}

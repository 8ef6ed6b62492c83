/*
 * Keeps an entry's raster and compressed form in step, and on destruction offers the compressed
 * form to a process-wide callback.
 */
#include "ImageCacheEntry.h"

#include <QMutexLocker>

namespace {
QMutex offerMutex;
ImageCacheEntry::DiskOffer& diskOffer()
{
    static ImageCacheEntry::DiskOffer offer;
    return offer;
}
}  // namespace

ImageCacheEntry::~ImageCacheEntry()
{
    if (diskKind.isEmpty() || !compressed || compressed->compressedSize() == 0)
        return;
    DiskOffer offer;
    {
        // Copied under the lock but called outside it, so a slow offer does not block
        // setDiskOffer().
        QMutexLocker locker(&offerMutex);
        offer = diskOffer();
    }
    if (offer)
        offer(item, diskKind, compressed);
}

uint64_t ImageCacheEntry::size() const
{
    uint64_t bytes = 0;
    if (raster)
        bytes += raster->bufferSize;
    if (compressed)
        bytes += compressed->compressedSize();
    return bytes;
}

void ImageCacheEntry::setRaster(const BFImageBufferPtr& newRaster)
{
    raster = newRaster;
    rasterRect = newRaster ? newRaster->area : IntRect();
    // The buffer's userFlag carries the thumbnail mark.
    fromThumbnail = newRaster && newRaster->userFlag;
    // It encoded the previous raster.
    compressed.reset();
}

void ImageCacheEntry::setDiskOffer(DiskOffer offer)
{
    QMutexLocker locker(&offerMutex);
    diskOffer() = std::move(offer);
}

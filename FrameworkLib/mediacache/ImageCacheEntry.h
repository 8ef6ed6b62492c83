#pragma once

#include "BFImageBuffer.h"
#include "CacheEntry.h"
#include "IntRect.h"
#include "MediaCompressor.h"

#include <QMutex>

#include <functional>

// A cached raster of an item: uncompressed, compressed or both. The lane that
// holds it guards raster and compressed; decompressMutex lets one thread at a
// time rebuild the raster while the lane lock is released.
class ImageCacheEntry : public CacheEntry
{
public:
    ImageCacheEntry() = default;
    // Hands a compressed form with a disk kind to the disk cache (see
    // setDiskOffer) before the members go.
    ~ImageCacheEntry() override;

    // Raster allocation plus compressed bytes.
    uint64_t size() const override;

    // A new entry's raster: rasterRect and fromThumbnail follow it; any
    // compressed form is dropped.
    void setRaster(const BFImageBufferPtr& raster);

    // Where entries leaving memory with a compressed form and a disk kind go.
    // Installed by the disk cache while it is enabled; empty: nowhere.
    using DiskOffer = std::function<void(const QUuid& item, const QString& diskKind, const MediaCompressorPtr& form)>;
    static void setDiskOffer(DiskOffer offer);

    IntRect frameRect;
    bool fromThumbnail = false;
    MediaCompressorPtr compressed;
    BFImageBufferPtr raster;
    IntRect rasterRect;
    std::atomic<bool> preCache{false};
    QMutex decompressMutex;
};

using ImageCacheEntryPtr = std::shared_ptr<ImageCacheEntry>;

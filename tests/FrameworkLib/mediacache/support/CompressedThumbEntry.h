#pragma once

#include "BFImageBuffer.h"
#include "ImageCacheEntry.h"
#include "MediaCompressor.h"

#include <QUuid>

#include <memory>

// A 64 x 48 thumbnail raster of the item, compressed, as the cache hands
// one to the disk cache when it leaves memory; null when it could not be
// compressed.
inline std::shared_ptr<ImageCacheEntry> compressedThumbEntry(const QUuid& id)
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

#pragma once

#include <QVariant>

#include <memory>

class BFImageBuffer;

// One cached stage result of the item being edited: the stage's output image
// (empty when the result carries only values, or when the image is no longer
// held) and the parameter values it was made with.
struct ActiveImageCacheEntry
{
    ActiveImageCacheEntry() = default;
    ActiveImageCacheEntry(std::shared_ptr<BFImageBuffer> image_, QVariant parameterValues_)
        : image(std::move(image_)), parameterValues(std::move(parameterValues_))
    {
    }

    void setLastUsed(int time) { lastUsed = time; }

    QString note;
    std::shared_ptr<BFImageBuffer> image;
    QVariant parameterValues;   // a QVariantList, one value per key of the stage
    bool imageMissing = false;  // values still recorded, image dropped by the cache
    int lastUsed = -1;          // milliseconds since midnight of the last use
};

using ActiveImageCacheEntryPtr = std::shared_ptr<ActiveImageCacheEntry>;

#pragma once

#include <memory>

#include "ColorManager.h"
#include "ImageMediaItem.h"
#include "IntRect.h"

// One wish of the preview's pre-cache speculator or the file precopier: an
// image likely to be shown next, at the preview size.
struct PreCacheEntry
{
    std::shared_ptr<ImageMediaItem> item;
    ColorManager::ColorProfilePtr colorProfile;  // the preview window's display profile
    bool keepRequest = false;  // a pending per-item request survives a queue change
    bool secondFlag = false;   // the producer's own; carried and compared only
    bool allowThumbnail = false;
    IntRect fullImageScaled;   // the whole image at the preview size
    IntRect desiredArea;       // the part of it to render

    QUuid itemId() const { return item ? item->id() : QUuid(); }

    // Same item and the same three flags.
    bool operator==(const PreCacheEntry& other) const
    {
        return itemId() == other.itemId() && keepRequest == other.keepRequest && secondFlag == other.secondFlag &&
               allowThumbnail == other.allowThumbnail;
    }
    bool operator!=(const PreCacheEntry& other) const { return !(*this == other); }
};

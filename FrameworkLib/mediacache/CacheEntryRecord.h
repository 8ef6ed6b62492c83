#pragma once

#include "IntRect.h"

#include <QString>
#include <QUuid>

#include <cstdint>

class ImageCacheLane;

// A description of one held entry, taken under the lane's lock; the entry is
// found again by item, key and the two rectangles.
struct CacheEntryRecord
{
    QUuid item;
    QString key;
    IntRect frameRect;
    IntRect rasterRect;
    bool preCache = false;
    QString diskKind;
    int64_t lastUsed = -1;
    uint64_t size = 0;
    ImageCacheLane* lane = nullptr;
    int queueIndex = -1;
};

#pragma once

#include "AutoSettings.h"
#include "ColorManager.h"
#include "IntRect.h"

#include <QSize>

// A render request to the media cache: what to render and how. Fields not
// set by the requester keep their defaults.
struct MediaCacheRequest
{
    enum Kind { Standard = 1, RenderAllLayers = 11, AutoAnalyze = 12 };

    int kind = Standard;
    QSize targetSize;                          // pixels
    ColorManager::ColorProfilePtr displayProfile; // empty: the cache's default
    double devicePixelRatio = 1.0;
    bool allowThumbnailData = false;           // cached thumbnail data may serve the request

    IntRect targetArea;                        // the part of the target size rendered
    IntRect sourceArea;                        // the part of the image rendered
    bool applyCurrentEdit = false;             // the cache copies the item's current edit in
    bool wholeImage = true;                    // the whole image is fitted into the target size
    int maxChannelValue = -1;                  // 255: an 8-bit result; -1: the cache chooses
    bool countsAsPrecache = true;              // counted among queued standard-size pre-caches
    AutoSettings autoSettings = AutoSettings::unchecked(); // AutoAnalyze: categories, strengths
};

#pragma once

#include "ColorManager.h"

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
};

/*
 * Keeps the process-wide pointer to the media cache and the names of the render request kinds.
 */
#include "MediaCacheInterface.h"

#include <QStringList>

namespace {
// Not owned: nothing here deletes the cache, so whoever installs it must keep it alive until it is
// replaced or uninstalled.
MediaCacheInterface* installedCache = nullptr;
}

MediaCacheInterface::~MediaCacheInterface() = default;

MediaCacheInterface* MediaCacheInterface::instance()
{
    return installedCache;
}

void MediaCacheInterface::setInstance(MediaCacheInterface* cache)
{
    installedCache = cache;
}

QString MediaCacheInterface::kindName(int kind)
{
    // The position in the list is the kind number, so 3 gives "SettingThumbnail". Inserting a name
    // anywhere but at the end would shift the names of the kinds after it.
    static const QStringList names = {"FinalRendering",
                                      "FullResPreview",
                                      "FullResPreviewBackground",
                                      "SettingThumbnail",
                                      "BatchThumbnail",
                                      "NavigatorThumbnail",
                                      "PreCacheStandardSize",
                                      "PixelPickingRequest",
                                      "MakeSpaceForPreCache",
                                      "CalculateHistogram",
                                      "DiskCaching",
                                      "RenderAllLayers",
                                      "AutoAnalyze"};
    if (kind < 0 || kind >= names.size())
        return QString();
    return names.at(kind);
}

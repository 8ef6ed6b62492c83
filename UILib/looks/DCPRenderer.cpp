#include "DCPRenderer.h"

#include "DCPPreset.h"
#include "MediaCacheRequest.h"

DCPRenderer::DCPRenderer(RequestServer* server, QObject* parent) : BrowseRenderer(server, parent)
{
}

void DCPRenderer::applyPreset(MediaCacheRequest& request, const Preset* preset)
{
    if (const auto* profile = qobject_cast<const DCPPreset*>(preset)) {
        // An embedded thumbnail carries the camera's own look, not this one.
        request.allowThumbnailData = false;
        request.dcpProfile = profile->filename();
    }
}

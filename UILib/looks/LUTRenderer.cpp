#include "LUTRenderer.h"

#include "LUTPreset.h"
#include "MediaCacheRequest.h"

LUTRenderer::LUTRenderer(RequestServer* server, QObject* parent) : BrowseRenderer(server, parent)
{
}

void LUTRenderer::applyPreset(MediaCacheRequest& request, const Preset* preset)
{
    if (const auto* lut = qobject_cast<const LUTPreset*>(preset)) {
        // The tile shows the LUT over the image itself, never over a thumbnail.
        request.allowThumbnailData = false;
        request.lutFile = lut->filename();
        request.lutColorSpace = lut->colorSpace();
        request.lutInterpolation = lut->interpolationMethod();
    }
}

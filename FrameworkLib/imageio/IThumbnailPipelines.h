#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"

#include <memory>

// How writers make the thumbnail they embed: the render framework, above
// this library, installs its resize and output runs at start. A program
// without them has none installed and the writers reduce the image plainly.
class IThumbnailPipelines
{
public:
    virtual ~IThumbnailPipelines() = default;

    // source scaled to cover area; empty when the run fails.
    virtual BFImageBufferPtr resize(const BFImageBufferPtr& source, const IntRect& area) const = 0;
    // source converted to 8-bit sRGB, three channels, no alpha, upright;
    // empty when the run fails.
    virtual BFImageBufferPtr toSRGB8(const BFImageBufferPtr& source) const = 0;

    // Null when nothing was installed.
    static std::shared_ptr<const IThumbnailPipelines> installed();
    static void install(std::shared_ptr<const IThumbnailPipelines> pipelines);
};

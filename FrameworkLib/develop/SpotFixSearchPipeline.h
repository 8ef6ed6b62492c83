#pragma once

#include "BFImageBuffer.h"
#include "BFResult.h"
#include "IntRect.h"
#include "RenderPipeline.h"
#include "SpotFixInfo.h"

#include <memory>

class ActiveItemRenderCacheInterface;
class ProgressAbortDelegate;

// Proposes sources for a spot: a one-stage pipeline run once over an image
// that looks, coarse to fine, for the block of the image whose pixels best
// match the spot's surroundings.
class SpotFixSearchPipeline : public RenderPipeline
{
public:
    // Fills the spot's sources, best first and ending with the spot's own
    // position, from image (float, 8- or 16-bit, at least three colour
    // channels) over area. On any result but 0 the spot is left as it was.
    static BFResult FindSources(const BFImageBufferPtr& image, const IntRect& area, int taskCount, SpotFixInfo& spot,
                                ActiveItemRenderCacheInterface cache,
                                const std::shared_ptr<ProgressAbortDelegate>& delegate);

    void BuildStages(const MediaParams& params, int kind) override;
    // Nothing is rendered: the source is the image handed in.
    void InputAreaForOutputArea(const IntRect& outputArea, const IntRect& inputAreaHint, const MediaParams& params,
                                IntRect& inputArea, double inverseScale) override;

    SpotFixInfo spot;
};

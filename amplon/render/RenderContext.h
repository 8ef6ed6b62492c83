#pragma once

#include <memory>

#include "AbortTester.h"
#include "Image.h"
#include "IntRect.h"
#include "OutputRowSink.h"
#include "FilterParameters.h"
#include "SingleChannelImage.h"

namespace amplon {

// What one render hands its stages and tasks: the job's areas, the images of
// the current stage and block, the masks, the parameters and the abort
// tester. Filled by the driver, lives on its stack for the whole render;
// tasks keep a pointer to it and only read it.
template <typename T>
struct RenderContext
{
    IntRect sourceArea;        // the job's source rectangle, unscaled
    IntRect renderArea;        // the requested rectangle, unscaled
    IntRect wholeSourceArea;   // the whole source image
    IntRect scaledSourceArea;  // sourceArea at the render's scale
    IntRect outputArea;        // (0, 0, output size)
    IntRect scaledRenderArea;  // renderArea at the render's scale
    std::shared_ptr<Image<T>> input;   // source pixels last read for a stage
    std::shared_ptr<Image<T>> output;  // the current block's output
    // Set: the block is a full-width band of the output, rendered after the
    // bands above it, and its rows go here as the last stage finishes them
    // instead of into output (whose pages stay untouched).
    std::shared_ptr<OutputRowSink> rowSink;
    SingleChannelImage<T>* scaledMask = nullptr;
    SingleChannelImage<T>* mask = nullptr;
    FilterParameters const* parameters = nullptr;
    AbortTester* abortTester = nullptr;
    double inverseScale = 1.0;
    bool jobFlag = false;
    bool reserved = false;
    // The host's word that the selection mask comes from the layer's
    // transparency, and that the launch renders batches: passed on as given.
    bool maskFromTransparency = false;
    bool batchCapable = false;
    int mode = 0;  // 0 final render
    int randomSeed = 0;  // the image's own property (its grain's seed)
    int blockIndex = 0;
    int blockCount = 0;
};

} // namespace amplon

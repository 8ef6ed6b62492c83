#pragma once

#include <memory>

#include "AbortTester.h"
#include "BFResult.h"
#include "Filter.h"
#include "Image.h"
#include "IntRect.h"
#include "FilterParameters.h"

namespace amplon {

// A batch thumbnail through a filter's own pipeline: the source, the image at
// thumbnail size (with its alpha, when it has one), is brought to
// scaledSourceArea (its area at scale) and rendered at that scale into an
// output of outputArea, every stage in turn and every task of it on the
// calling thread, with the caller's abort tester. Nothing of it waits on the
// pool or touches the final render's abort flag, so it may run on a thread of
// the pool beside a final render. The filter serves one render at a time.
class ThumbnailRenderJob
{
public:
    // The filter's mode for thumbnails: the output keeps the crop.
    static constexpr int kThumbnailMode = 4;

    // 0 done (output holds the picture), 1 aborted, -108 out of memory, -1
    // any other failure, also when the filter is already rendering.
    BFResult Render();

    std::shared_ptr<Filter> filter;
    FilterParameters parameters;
    std::shared_ptr<Image<unsigned char> const> source;
    IntRect scaledSourceArea;
    IntRect outputArea;
    double scale = 1.0;
    // The host's answers for the image and the launch, handed to the stages
    // as a full render of it has them.
    int imageProperty = 0;
    bool maskFromTransparency = false;
    bool batchCapable = false;
    AbortTester* abortTester = nullptr;
    std::shared_ptr<Image<unsigned char>> output;
};

} // namespace amplon

#pragma once

#include <memory>
#include <vector>

#include "IntRect.h"
#include "FilterParameters.h"
#include "RectDivision.h"
#include "RenderStage.h"

namespace amplon {

// An ordered list of stages, run block after block.
template <typename T>
class RenderPipeline
{
public:
    virtual ~RenderPipeline() = default;

    // Called once per render before the first block.
    virtual void Prepare(FilterParameters const&) {}
    // Drops what an earlier render left behind when the flag is set.
    virtual void InvalidateCachedResults(bool) {}
    // Called once a render has ended, however it ended: what its blocks
    // handed one another goes.
    virtual void Finished() {}
    // The blocks rendered one after another: squares of 1000 pixels, the
    // bottom row first, each row from left to right.
    virtual std::vector<IntRect> DivideIntoBlocks(IntRect const& area) { return BlocksFromBottom(area, 1000); }
    // Whether the last stage hands a block's rows to the context's row sink,
    // in order, when it has one.
    virtual bool DeliversRows() const { return false; }
    // The blocks of a render whose rows go to a sink as they are finished:
    // full-width bands from the top down, each rendered after the one above
    // it, so that the rows reach the sink in order and only one band is
    // held at a time.
    virtual std::vector<IntRect> DivideIntoBands(IntRect const& area, RenderContext<T> const&)
    {
        return BandsFromTop(area, 1000);
    }

    std::vector<std::shared_ptr<RenderStage<T>>> stages;
};

} // namespace amplon

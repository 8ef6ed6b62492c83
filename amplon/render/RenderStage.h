#pragma once

#include <memory>
#include <vector>

#include "BFImageBuffer.h"
#include "IntRect.h"
#include "PixelOrganization.h"
#include "RenderContext.h"
#include "RenderStageTask.h"
#include "Vector2.h"

namespace amplon {

template <typename T>
class RenderPipeline;

// One step of a pipeline, run for every block: it names the source area it
// needs and its share of the block's progress, and cuts its work into tasks.
template <typename T>
class RenderStage
{
public:
    explicit RenderStage(RenderPipeline<T>* owner) : pipeline(owner) {}
    virtual ~RenderStage() = default;

    // taskCount: how many threads the driver wants to keep busy (at least 1).
    virtual std::vector<std::shared_ptr<RenderStageTask<T>>> DivideIntoTasks(int taskCount, RenderContext<T>& context) = 0;
    // The source area to read for the block and the whole-image size to read
    // it at. The driver presets the size to the scaled source size and the
    // area to empty; an area left empty reads nothing.
    virtual void RequiredInputArea(IntRect const& block, IntRect const& scaledRenderArea, RenderContext<T>& context,
                                   Vector2<int>& inputSize, IntRect& inputArea) = 0;
    virtual BFImageBuffer* AdditionalInputBuffer(PixelOrganization const&, RenderContext<T>&) { return nullptr; }
    // The stage's share of a block's progress, relative to the other stages.
    virtual double RelativeCost(RenderContext<T>& context) = 0;
    // Whether the stage's tasks start from the block holding the input read
    // for it (the driver copies it in first). A stage whose tasks write every
    // pixel of the block, or none, does without the copy.
    virtual bool StartsFromInput() const { return true; }
    // Whether the stage's tasks may run together with the next stage's,
    // which then name the ones they read (RenderStageTask::after) and read
    // no source of their own.
    virtual bool RunsWithNextStage() const { return false; }

    RenderPipeline<T>* pipeline;
};

} // namespace amplon

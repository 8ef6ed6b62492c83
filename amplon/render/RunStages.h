#pragma once

#include <memory>

#include "BFResult.h"
#include "Image.h"
#include "PixelOrganization.h"
#include "RenderContext.h"
#include "RenderPipeline.h"
#include "RenderStage.h"

namespace amplon {

// Every stage of pipeline in turn over one block, into output: a stage that
// names a source area gets it read by source (at the size it asks for),
// copied into the block first when the stage starts from its input; a
// stage's tasks run through runTasks(stage), which divides and
// runs them (on the pool or on this thread) and answers how they ended. The
// first failure ends the block.
//
// Source gives Shared(area, size) (the source's own pixels over area when
// they can be read in place, else empty), Read(Image<T>& input, Vector2<int>
// const& size) and ReadSecond(BFImageBuffer&) (both BFResult), Copy(to,
// from, area) and Retire(std::shared_ptr<Image<T>>&) for the input a stage
// no longer reads.
template <typename T, typename Source, typename RunTasks>
BFResult RunStages(RenderPipeline<T>& pipeline, RenderContext<T>& context, PixelOrganization const& organization,
                   std::shared_ptr<Image<T>> const& output, Source& source, RunTasks runTasks)
{
    for (auto const& each : pipeline.stages)
    {
        RenderStage<T>& stage = *each;
        Vector2<int> inputSize = context.scaledSourceArea.Size();
        IntRect inputArea;
        stage.RequiredInputArea(output->area, context.scaledRenderArea, context, inputSize, inputArea);
        IntRect const read = IntRect(0, 0, inputSize.x, inputSize.y).Intersection(inputArea);
        if (!read.IsEmpty())
        {
            std::shared_ptr<Image<T>> input = source.Shared(read, inputSize);
            if (!input)
            {
                input = std::make_shared<Image<T>>(organization, read);
                BFResult const r = source.Read(*input, inputSize);
                if (!r.Succeeded())
                    return r;
            }
            source.Retire(context.input);
            context.input = input;
            if (stage.StartsFromInput())
                source.Copy(*output, *input, input->area);
        }
        if (BFImageBuffer* extra = stage.AdditionalInputBuffer(organization, context))
        {
            BFResult const r = source.ReadSecond(*extra);
            if (!r.Succeeded())
                return r;
        }
        context.output = output;
        BFResult const result = runTasks(stage);
        if (!result.Succeeded())
            return result;
    }
    return BFResult(BFResult::kSuccess);
}

} // namespace amplon

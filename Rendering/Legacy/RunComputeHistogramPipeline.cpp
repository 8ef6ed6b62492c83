/*
 * Counts a histogram by running a ComputeHistogramPipeline over the source in blocks. The request
 * names no destination image: the counts gather in the pipeline object and are copied to the
 * caller after the run. Exceptions thrown while the request is built or run are turned into result
 * codes.
 */
#include "RunComputeHistogramPipeline.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFResult.h"
#include "ComputeHistogramPipeline.h"
#include "MediaParams.h"
#include "PipelineRunRequest.h"
#include "RunPipelineInBlocks.h"

#include <new>

int RunComputeHistogramPipeline(const std::shared_ptr<BFImageBuffer>& source, const IntRect& area, int taskCount,
                                HistogramData* result, ActiveItemRenderCacheInterface* cache,
                                const std::shared_ptr<ProgressAbortDelegate>& progress)
{
    if (!source)
        return BFResult::kFailure;
    // Nothing to count: the empty histogram, without a run (the block-wise
    // run refuses an empty source area).
    if (area.IsEmpty())
    {
        if (result)
        {
            *result = HistogramData();
            result->fromThumbnail = source->userFlag;
        }
        return BFResult::kSuccess;
    }
    auto pipeline = std::make_shared<ComputeHistogramPipeline>();
    // The same object under the base type that the block-wise run takes; pipeline keeps the
    // derived type, through which histogram is read afterwards.
    std::shared_ptr<RenderPipeline> run = pipeline;
    // Used when the caller passes no cache, so the request gets a valid pointer either way. It
    // must stay in scope until the run has returned.
    ActiveItemRenderCacheInterface unbound;
    // The pixel layout records no orientation; the histogram does not need it.
    int const orientation = 0;

    int code = BFResult::kFailure;
    try
    {
        PipelineRunRequest request(progress,
                                   orientation,
                                   0,
                                   nullptr,
                                   taskCount,
                                   MediaParams(),
                                   false,
                                   false,
                                   true,
                                   area,
                                   area,
                                   area,
                                   area,
                                   1,
                                   0,
                                   source,
                                   nullptr,
                                   nullptr,
                                   cache ? cache : &unbound);
        code = RunPipelineInBlocks(request, run);
    }
    catch (std::bad_alloc const&)
    {
        code = BFResult::kOutOfMemory;
    }
    catch (...)
    {
        code = BFResult::FromCurrentException().code;
    }

    // A run that stopped early may have counted only some of the blocks, so none of its counts are
    // handed out.
    if (code == BFResult::kSuccess && result)
    {
        *result = pipeline->histogram;
        // Set after the assignment above, which replaces the whole object and would overwrite the
        // flag.
        result->fromThumbnail = source->userFlag;
    }
    return code;
}

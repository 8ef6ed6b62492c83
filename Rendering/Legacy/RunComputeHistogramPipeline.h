#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"

#include <memory>

class ActiveItemRenderCacheInterface;
class HistogramData;
class ProgressAbortDelegate;

// Computes the histogram of area of source into result (left untouched unless
// the run succeeds). cache and progress may be null. Returns 0 on success,
// 1 when aborted, -108 when out of memory, -1 on other failures.
int RunComputeHistogramPipeline(const std::shared_ptr<BFImageBuffer>& source, const IntRect& area, int taskCount,
                                HistogramData* result, ActiveItemRenderCacheInterface* cache,
                                const std::shared_ptr<ProgressAbortDelegate>& progress);

/*
 * Gathers the arguments of one pipeline run into a request and writes the orientation into the
 * request's own edit. The item, the selection mask and releaseSource are no constructor arguments:
 * they start at their defaults, and a caller that needs them sets them afterwards.
 */
#include "PipelineRunRequest.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "FourCharCode.h"
#include "ProgressAbortDelegate.h"

// The buffers, the extra data and the progress delegate are held as shared pointers, while the
// cache is a bare pointer that has to outlive the request's use of it. In the body, names without
// the trailing underscore are the members, so the edit passed in stays unchanged. Changing
// orientation later does not update the value stored in the edit.
PipelineRunRequest::PipelineRunRequest(const std::shared_ptr<ProgressAbortDelegate>& progressAbort_, int orientation_,
                                       int itemValue_, const Vector2<int>* itemSize_, int taskCount_,
                                       const MediaParams& mediaParams_, bool alphaFlag_, bool extraFlag_,
                                       bool prepareFlag_, const IntRect& fullSourceArea_,
                                       const IntRect& requestedSourceArea_, const IntRect& inputAreaHint_,
                                       const IntRect& outputFrame_, int requestValue_, int kind_,
                                       const std::shared_ptr<BFImageBuffer>& source_,
                                       const std::shared_ptr<void>& extra_,
                                       const std::shared_ptr<BFImageBuffer>& destination_,
                                       ActiveItemRenderCacheInterface* cache_)
    : taskCount(taskCount_),
      orientation(orientation_),
      itemValue(itemValue_),
      itemSize(itemSize_ ? *itemSize_ : Vector2<int>(-1, -1)),
      alphaFlag(alphaFlag_),
      extraFlag(extraFlag_),
      prepareFlag(prepareFlag_),
      mediaParams(mediaParams_),
      fullSourceArea(fullSourceArea_),
      requestedSourceArea(requestedSourceArea_),
      inputAreaHint(inputAreaHint_),
      outputFrame(outputFrame_),
      requestValue(requestValue_),
      kind(kind_),
      progressAbort(progressAbort_),
      source(source_),
      destination(destination_),
      extra(extra_),
      cache(cache_)
{
    // Every stage reads the source orientation from the edit.
    mediaParams.setValue(fourCharCode("InOr"), QVariant(orientation));
}

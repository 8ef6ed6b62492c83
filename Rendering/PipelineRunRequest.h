#pragma once

#include "ImageMediaItem.h"
#include "IntRect.h"
#include "MediaParams.h"
#include "Vector2.h"

#include <memory>

class ActiveItemRenderCacheInterface;
class BFImageBuffer;
class ProgressAbortDelegate;

// What a caller fills to run one pipeline once. The edit is copied and
// carries the source orientation as 'InOr'.
class PipelineRunRequest
{
public:
    // itemSize may be null: (-1, -1).
    PipelineRunRequest(const std::shared_ptr<ProgressAbortDelegate>& progressAbort, int orientation, int itemValue,
                       const Vector2<int>* itemSize, int taskCount, const MediaParams& mediaParams, bool alphaFlag,
                       bool extraFlag, bool prepareFlag, const IntRect& fullSourceArea,
                       const IntRect& requestedSourceArea, const IntRect& inputAreaHint, const IntRect& outputFrame,
                       int requestValue, int kind, const std::shared_ptr<BFImageBuffer>& source,
                       const std::shared_ptr<void>& extra, const std::shared_ptr<BFImageBuffer>& destination,
                       ActiveItemRenderCacheInterface* cache);

    ImageMediaItemPtr item;  // null: the render has no item
    int taskCount = 0;
    int orientation = 0;
    int itemValue = 0;
    Vector2<int> itemSize{-1, -1};
    bool alphaFlag = false;
    bool extraFlag = false;
    bool prepareFlag = false;
    MediaParams mediaParams;
    IntRect fullSourceArea;
    IntRect requestedSourceArea;
    IntRect inputAreaHint;
    IntRect outputFrame;  // fullSourceArea at output scale
    int requestValue = 0;
    int kind = 0;
    std::shared_ptr<ProgressAbortDelegate> progressAbort;
    std::shared_ptr<BFImageBuffer> source;
    std::shared_ptr<BFImageBuffer> destination;
    std::shared_ptr<void> extra;
    // The selection the stages keep their effect to, over its own area in
    // output-frame coordinates; empty: everything is selected.
    std::shared_ptr<BFImageBuffer> selectionMask;
    ActiveItemRenderCacheInterface* cache = nullptr;  // not owned
    // For a request run once by a caller that holds no other share of the
    // source: the run may let the source go as soon as no stage needs its
    // pixels (see RunPipelineInBlocks).
    bool releaseSource = false;
};

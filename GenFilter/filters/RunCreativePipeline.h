#pragma once

#include "ImageMediaItem.h"
#include "IntRect.h"

#include <memory>

class ActiveItemRenderCacheInterface;
class BFImageBuffer;
class MediaParams;
class ProgressAbortDelegate;

// The media cache's render of an item's whole edit: first the statistics run
// over the source, then the full edit, into a new 16-bit ProPhoto RGB image
// over targetArea (maximum 32768). Empty when either run does not succeed or
// yields no statistics; then `outcome`, when given, holds why as a BFResult
// code (out of memory, aborted, any other failure). progress, selectionMask and item may be empty; cache
// may be null. The full edit's stages see selectionMask as the selection.
// The source is taken over: a caller that holds no other share of it has its
// pixels freed as soon as the full edit has its own first image.
// Lives beside the full-edit pipeline rather than with the other run helpers
// because the generic pipelines' library must not depend on the full edit.
std::shared_ptr<BFImageBuffer> RunCreativePipeline(const std::shared_ptr<ProgressAbortDelegate>& progress,
                                                   int taskCount, const MediaParams& params,
                                                   const IntRect& sourceArea, const IntRect& targetFrame,
                                                   int randomSeed, int kind,
                                                   std::shared_ptr<BFImageBuffer> source,
                                                   const std::shared_ptr<BFImageBuffer>& selectionMask,
                                                   const IntRect& targetArea,
                                                   ActiveItemRenderCacheInterface* cache,
                                                   const ImageMediaItemPtr& item, int* outcome = nullptr);

// The edit a creative render actually renders: a render of all layers shows
// no display overlay; the sharpening displays keep only the sharpening and
// noise-reduction settings of the shown layer and drop the layers above it
// that carry no transform.
MediaParams CreativeRenderParameters(const MediaParams& params, int kind);

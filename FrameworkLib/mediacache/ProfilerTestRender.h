#pragma once

#include <QSize>

#include <memory>

class ImageMediaItem;
class MediaCache;
class RequestClient;
struct MediaCacheRequest;

// The GPU detection's standard render: the built-in test raw "GPUProfiler.raf"
// (whose sensor data the raw reader synthesises) with the built-in edit
// ":kernels/GPUProfiler.r1o", rendered by the media cache at the target size
// as a full-resolution preview in 8-bit sRGB, from nothing cached.
namespace ProfilerTestRender
{

// A new test item (new id each time), with the built-in edit when it loads.
std::shared_ptr<ImageMediaItem> makeItem();
// The request for the item at target (the item's own size when empty).
MediaCacheRequest makeRequest(ImageMediaItem const& item, QSize target);
// Empties the cache's memory lanes and submits a detached copy of a new test
// item for client; false when the cache refuses it.
bool submit(MediaCache& cache, RequestClient* client, QSize target);

}  // namespace ProfilerTestRender

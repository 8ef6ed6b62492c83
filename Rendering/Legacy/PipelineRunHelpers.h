#pragma once

#include "ColorManager.h"
#include "IntRect.h"
#include "RenderPipeline.h"

#include <QList>

#include <memory>
#include <utility>

class BFImageBuffer;
class MediaParams;
class PipelineRunRequest;
class PixelOrganization;
class ProgressAbortDelegate;

// The common pipeline runs, for the image readers and writers, the media
// cache, file operations and precaching. Each makes its destination, pipeline
// and request, runs them on the calling thread and returns the new image, or
// an empty pointer when the run did not succeed. No run touches the active
// item's render cache. progress may be empty.

// The source converted into the target organisation and profile over area.
// The maximum sample value picks the sample size: below 256 one byte,
// otherwise two. With none (0 or less) it is 255 for kinds other than 0, and
// the largest value of the source's sample size for kind 0 (65535 for float
// sources). When the output profile is the source's own, only the sample
// format is converted and outputProfile is set to a holder without profile.
// compressGamut: the colours go into an RGB matrix-shaper output's gamut
// through GamutCompression instead of being clipped channel by channel (a
// raw's render, whose working space the output does not hold); a source
// with alpha, or another output, converts plainly.
std::shared_ptr<BFImageBuffer> RunOutputPipeline(const std::shared_ptr<BFImageBuffer>& source, const IntRect& area,
                                                 int kind, int maxValue, const PixelOrganization& target,
                                                 ColorManager::ColorProfilePtr& outputProfile, int taskCount,
                                                 bool keepTransform, bool compressGamut = false);

// sourceArea scaled into targetFrame; the result covers targetArea. When the
// frame equals the source area the pixels are copied.
std::shared_ptr<BFImageBuffer> RunResizePipeline(const std::shared_ptr<BFImageBuffer>& source,
                                                 const IntRect& sourceArea, const IntRect& targetFrame,
                                                 const IntRect& targetArea, int taskCount,
                                                 const std::shared_ptr<ProgressAbortDelegate>& progress);

// One resize per (frame, area) pair, in order. Empty when the lists differ in
// length, when any resize fails (so results always line up with the frames)
// or when an abort was requested.
QList<std::shared_ptr<BFImageBuffer>> RunResizePipelines(const std::shared_ptr<BFImageBuffer>& source,
                                                         const IntRect& sourceArea,
                                                         const QList<IntRect>& targetFrames,
                                                         const QList<IntRect>& targetAreas, int taskCount,
                                                         const std::shared_ptr<ProgressAbortDelegate>& progress);

// Cropped, rotated and scaled by the edit's crop and rotation.
std::shared_ptr<BFImageBuffer> RunCropRotateResizePipeline(const std::shared_ptr<BFImageBuffer>& source,
                                                           const IntRect& sourceArea, const IntRect& targetFrame,
                                                           const IntRect& targetArea, const MediaParams& params,
                                                           int taskCount,
                                                           const std::shared_ptr<ProgressAbortDelegate>& progress);

// area (in the source's stored frame) turned upright: the result carries
// orientation 1 and covers the oriented area. The readers orient through it.
std::shared_ptr<BFImageBuffer> RunOrientationPipeline(const std::shared_ptr<BFImageBuffer>& source,
                                                      const IntRect& area, int taskCount,
                                                      const std::shared_ptr<ProgressAbortDelegate>& progress);

// The source scaled to frame, made upright, in 16 bits and, unless it is
// already ProPhoto RGB or has no colour space, converted to ProPhoto RGB.
std::shared_ptr<BFImageBuffer> RunInputPipeline(const std::shared_ptr<BFImageBuffer>& source,
                                                const IntRect& sourceArea, const IntRect& frame,
                                                const IntRect& targetArea, const MediaParams& params,
                                                int taskCount, const std::shared_ptr<ProgressAbortDelegate>& progress);

// Runs each pipeline on the same request in turn; results are not looked at.
void RunPipelines(PipelineRunRequest& request, const QList<std::shared_ptr<RenderPipeline>>& pipelines);

// Left and right times sx, top and bottom times sy, each as floor(x + 0.5).
IntRect ScaleRect(const IntRect& rect, double sx, double sy);

// The (x, y) factors that scale from into to for an orientation: for 5 to 8,
// which exchange the sides, (height of to / width of from, width of to /
// height of from); for every other code (width of to / width of from, height
// of to / height of from).
// A factor over a zero side is 0.
std::pair<double, double> ScaleFactorsForOrientation(const IntRect& from, const IntRect& to, int orientation);

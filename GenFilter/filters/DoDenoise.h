#pragma once

#include "DenoiseParameters.h"
#include "EdgeStrengthFields.h"

#include <functional>
#include <memory>
#include <vector>

class AbortTester;
class BFImageBuffer;
struct DenoisePlanes;
struct IntRect;
class ProgressUpdateSink;

// Noise reduction of a three-channel float image holding Y, U, V (BT.601)
// per pixel, rows without gaps, in place: the colour noise at half
// resolution, the luma noise at full resolution, each by an edge-aware
// recursive smoothing steered by local gradients. levels are the 28 image
// statistics percentiles (may be null: the noise medians read as 0).
//
// Reports progress 0, 0.1 (after the chroma edges), 0.6 and 1. With the
// chroma step on, an image narrower or lower than 2 pixels is left as it is
// and only progress 0 is reported. An abort raises RenderAbortException and
// running out of memory std::bad_alloc, the image then partly processed; it
// never returns with a step half done.
void DoDenoise(BFImageBuffer& image, DenoiseParameters const& parameters, std::vector<float> const* levels,
               ProgressUpdateSink& progress, AbortTester& abort);

// DoDenoise on *image with the result written into the float image `to`
// over the pixels both cover (a plain copy of the Y, U, V where `to` is not
// a float image of three channels or more). The image is let go as soon as its
// chroma is final, so the luma step holds its own planes only; where nothing
// else holds the image its memory goes then. planes (may be null) lends the
// planes both steps work in; what they held before is not read.
void DoDenoiseInto(std::shared_ptr<BFImageBuffer> image, BFImageBuffer& to, DenoiseParameters const& parameters,
                   std::vector<float> const* levels, ProgressUpdateSink& progress, AbortTester& abort,
                   DenoisePlanes* planes = nullptr);

// The luma step of DoDenoiseInto alone, for an image with no chroma step to
// take: luma is the entry Y of the w x h pixels of planeArea (rows without
// gaps) and is used up; the denoised Y goes into channel 0 of the float
// image `to` over the pixels both cover, nothing else of `to` changes. The
// same floats as DoDenoiseInto gives a working image of that Y when its
// chroma amount is 0. Nothing for a luma amount of 0 or less. A `to` not
// of floats or a luma of another size is a fault of the caller: it throws
// std::logic_error. planes lends the step's planes (luma may be its luma
// plane).
// entryAgain (may be empty) writes the entry Y once more, into a plane it
// sizes: then no copy of it is kept while the luma is smoothed.
using EntryLumaFill = std::function<void(std::vector<float>& plane)>;
void DenoiseLumaInto(std::vector<float>& luma, IntRect const& planeArea, BFImageBuffer& to,
                     DenoiseParameters const& parameters, std::vector<float> const* levels, AbortTester& abort,
                     DenoisePlanes& planes, EntryLumaFill const& entryAgain = EntryLumaFill());

// How a flat field's level y comes out of the luma's wavelet lift:
// gain * y + offset.
struct FlatLift
{
    float gain = 1.0f;
    float offset = 0.0f;
};

// Channel 0 of image from the smoothed lumas: the entry luma (entry, one
// float a pixel) mixed by lumaAmount with the smoothing results A (final),
// B (half-way) and Ylum (first iteration), more of Ylum where the edge field
// P is strong and the smoothing flattened the local contrast. A, B and Ylum
// carry the lift; the mix is brought back so that a flat field keeps its
// level. Windows at the border are held to the image, so every pixel is
// written.
void CombineLuma(std::vector<EdgePair> const& P, std::vector<float> const& entry, BFImageBuffer& image,
                 std::vector<float> const& A, std::vector<float> const& B, std::vector<float> const& Ylum,
                 float lumaAmount, int w, int h, FlatLift lift = {});

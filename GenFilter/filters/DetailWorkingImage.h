#pragma once

#include "IntRect.h"

#include <cstdint>

class BFImageBuffer;

// The copiers of the detail step between the step's working images (three
// float samples a pixel) and the images around it. Each works on the common
// area of its two images, further cut to `limit` when the limit covers at
// least 2 pixels; a smaller limit (the empty rectangle) means no limit.
namespace DetailWorkingImage {

// The detail step's luminance/chroma representation.
inline void RgbToYuv(float r, float g, float b, float& y, float& u, float& v)
{
    y = 0.299f * r + 0.587f * g + 0.114f * b;
    u = -0.147f * r - 0.289f * g + 0.436f * b;
    v = 0.615f * r - 0.515f * g - 0.1f * b;
}

// Negative results become 0; there is no upper clamp.
inline void YuvToRgb(float y, float u, float v, float& r, float& g, float& b)
{
    float const red = y - 3.945707e-5f * u + 1.139828f * v;
    float const green = y - 0.3946102f * u - 0.5805003f * v;
    float const blue = y + 2.0319996f * u - 4.813762e-4f * v;
    r = red > 0.0f ? red : 0.0f;
    g = green > 0.0f ? green : 0.0f;
    b = blue > 0.0f ? blue : 0.0f;
}

// The Y (RgbToYuv's) of the first three samples of each pixel of the float
// image `from` inside rect (which it must cover), one float a pixel into out:
// rect's top left first, rows rowStep floats apart.
void RgbRectToLuma(BFImageBuffer const& from, IntRect const& rect, float* out, int64_t rowStep);

// count pixels of three packed floats, R, G, B, become Y, U, V in out (which
// may be in itself), the Y also in luma (one float a pixel): RgbToYuv's floats,
// eight pixels at a time where the processor has AVX2.
void PackedRgbRowToYuv(float const* in, float* out, float* luma, int count);
void PackedRgbRowToYuvPlain(float const* in, float* out, float* luma, int begin, int count);
void PackedRgbRowToYuvWide(float const* in, float* out, float* luma, int count);

// The area the copiers work on.
IntRect CommonArea(BFImageBuffer const& from, BFImageBuffer const& to, IntRect const& limit);

// Float samples of every pixel, as many a pixel as `to` has (at most the
// pixels of `from` hold). Nothing unless both are float images.
void CopyWorkingImage(BFImageBuffer const& from, BFImageBuffer& to, IntRect const& limit);

// Y, U, V of `from` become R, G, B floats in `to`. Nothing unless both are
// float images with at least three samples a pixel.
void ConvertYuvToRgb(BFImageBuffer const& from, BFImageBuffer& to, IntRect const& limit);

// Three float samples a pixel into `to`: a 16-bit target in the program's
// convention, floor(v * 32768 + 0.5) clamped to 0..32768; a float target
// unchanged, or clamped to 0..1 with `clamp`. Other sample sizes: nothing.
void WriteWorkingImage(BFImageBuffer const& working, BFImageBuffer& to, IntRect const& limit, bool clamp);

// The first three samples (R, G, B) of a float `source` as Y, U, V into the
// float `work` over their overlap; the rest of `work` repeats the overlap's
// border pixels (ExtendEdges). Nothing for a source of another sample size.
void ConvertRgbToYuv(BFImageBuffer const& source, BFImageBuffer& work);

// Fills `work` outside `valid` by repeating valid's border pixels: along each
// row first, then whole rows above and below. Nothing for an empty valid area.
void ExtendEdges(BFImageBuffer& work, IntRect const& valid);

}  // namespace DetailWorkingImage

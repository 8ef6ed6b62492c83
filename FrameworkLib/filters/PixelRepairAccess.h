#pragma once

#include "BFImageBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Sample access shared by the pixel repairs: coordinates reflected into an
// area, samples read as float and stored back in the image's own type.
namespace PixelRepairAccess
{

// Below this many pixels a repair runs on one thread.
constexpr int kMinimumParallelPixels = 25000;

// i reflected about the first and last index, then clamped into them.
inline int reflect(int i, int first, int last)
{
    if (i < first)
        i = 2 * first - i;
    if (i > last)
        i = 2 * last - i;
    return std::min(std::max(i, first), last);
}

template <typename T>
inline float load(BFImageBuffer const& image, int x, int y, int c)
{
    return float(*TypedSample<T>(image, x, y, c));
}

// Floats as they are; 16-bit samples truncated toward zero, held to 0..65535
// (NaN gives 0).
template <typename T>
inline void store(BFImageBuffer const& image, int x, int y, int c, float v)
{
    *TypedSample<T>(image, x, y, c) = T(v);
}

template <>
inline void store<uint16_t>(BFImageBuffer const& image, int x, int y, int c, float v)
{
    float const held = v > 0.0f ? std::min(v, 65535.0f) : 0.0f;
    *TypedSample<uint16_t>(image, x, y, c) = uint16_t(held);
}

// Interleaved 16-bit or float samples with at least three channels.
inline bool isRepairable(BFImageBuffer const* image)
{
    return image && image->data && !image->IsPlanar() && image->organization.totalChannels >= 3 &&
           (image->bytesPerSample == 2 || image->bytesPerSample == 4);
}

// A repair's output: repairable, of the input's sample type, covering its
// area and not its memory (the repairs read neighbours they have not written).
inline bool isRepairTarget(BFImageBuffer const& input, BFImageBuffer const* output)
{
    return isRepairable(output) && output->bytesPerSample == input.bytesPerSample &&
           input.area.EnclosedBy(output->area) && output->data != input.data;
}

} // namespace PixelRepairAccess

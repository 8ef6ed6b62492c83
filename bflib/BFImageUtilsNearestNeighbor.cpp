/*
 * Resamples an image by copying one whole source pixel for each destination pixel. Both entry
 * points build a linear map per axis from the two rectangles, compute the source offsets of all
 * destination columns once, then choose a source row for each destination row and let CopyRow
 * apply the column table. The rectangles define only the map; the pixels written are those of the
 * destination's own area. The two variants differ in where positions are held: the clipped source
 * rectangle or the whole source area.
 */
#include "BFImageUtilsNearestNeighbor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace BFImageUtils
{

namespace
{

// floor(p + 0.5) without undefined behaviour for values outside the int range.
int RoundHalfUp(float p)
{
    // Halves go up on both sides of zero: 2.5 becomes 3 and -0.5 becomes 0.
    float const v = std::floor(p + 0.5f);
    // The negated comparison is also true for NaN, so NaN ends at the lower limit and never
    // reaches the cast.
    if (!(v > -1073741824.0f))
        return -1073741824;
    if (!(v < 1073741824.0f))
        return 1073741824;
    return static_cast<int>(v);
}

// One axis of the map. The scale is in source pixels per destination pixel, and each centre is the
// midpoint between the first and last pixel index of its rectangle.
struct Map
{
    float scale;
    float srcCentre;
    float dstCentre;

    // (x - dstCentre) * scale + srcCentre, a product then a sum.
    float Position(int x) const { return (static_cast<float>(x) - dstCentre) * scale + srcCentre; }
};

Map HorizontalMap(IntRect const& sourceRect, IntRect const& destinationRect)
{
    // The destination width must not be 0, which the callers check first. Source 0 .. 4 onto
    // destination 0 .. 2 gives scale 2 and centres 1.5 and 0.5, so column 0 maps to 0.5 and takes
    // pixel 1, and column 1 maps to 2.5 and takes pixel 3.
    int const sw = sourceRect.Width();
    int const dw = destinationRect.Width();
    return {static_cast<float>(sw) / static_cast<float>(dw),
            static_cast<float>(sw - 1) * 0.5f + static_cast<float>(sourceRect.left),
            static_cast<float>(dw - 1) * 0.5f + static_cast<float>(destinationRect.left)};
}

Map VerticalMap(IntRect const& sourceRect, IntRect const& destinationRect)
{
    int const sh = sourceRect.Height();
    int const dh = destinationRect.Height();
    return {static_cast<float>(sh) / static_cast<float>(dh),
            static_cast<float>(sh - 1) * 0.5f + static_cast<float>(sourceRect.top),
            static_cast<float>(dh - 1) * 0.5f + static_cast<float>(destinationRect.top)};
}

// Copies one pixel from each source offset (in samples) of a row.
template <typename T>
void CopyRow(T* to, int64_t toStep, T const* fromRow, int64_t const* offsets, int count, int samples)
{
    // The fixed-size cases give the same result as the default one. Only the given number of
    // samples is written at each step, so further samples of a wider destination pixel keep their
    // values.
    switch (samples)
    {
    case 1:
        for (int i = 0; i < count; ++i, to += toStep)
            to[0] = fromRow[offsets[i]];
        return;
    case 3:
        for (int i = 0; i < count; ++i, to += toStep)
        {
            T const* f = fromRow + offsets[i];
            to[0] = f[0];
            to[1] = f[1];
            to[2] = f[2];
        }
        return;
    case 4:
        for (int i = 0; i < count; ++i, to += toStep)
            std::memcpy(to, fromRow + offsets[i], 4 * sizeof(T));
        return;
    default:
        for (int i = 0; i < count; ++i, to += toStep)
            std::memcpy(to, fromRow + offsets[i], static_cast<size_t>(samples) * sizeof(T));
        return;
    }
}

// Samples of one pixel moved by a copy: a whole pixel stride, limited to what
// both images hold.
template <typename T>
int PixelSamples(Image<T> const& destination, Image<T> const& source)
{
    return static_cast<int>(std::min(source.pixelStep, destination.pixelStep));
}

// A turned-over destination is the caller's mistake; it is refused before any
// pixel is written rather than passed off as an empty one.
void RefuseTurnedOver(IntRect const& area)
{
    if (area.Width() < 0 || area.Height() < 0)
        throw std::length_error("ScaleImageNearestNeighbor: destination of negative size");
}

}  // namespace

template <typename T>
void ScaleImageNearestNeighbor(Image<T>& destination, Image<T> const& source, IntRect const& sourceRect,
                               IntRect const& destinationRect)
{
    IntRect const& dst = destination.area;
    RefuseTurnedOver(dst);
    // This test also keeps the maps below from dividing by a zero width or height.
    if (dst.IsEmpty() || destinationRect.IsEmpty())
        return;
    IntRect const clamp = source.area.Intersection(sourceRect);
    if (clamp.IsEmpty())
        return;  // no pixel to copy
    int const samples = PixelSamples(destination, source);
    if (samples <= 0)
        return;

    // The maps use the unclipped sourceRect, so clipping it to the image changes which pixels may
    // be read but not the scale or alignment.
    Map const mx = HorizontalMap(sourceRect, destinationRect);
    Map const my = VerticalMap(sourceRect, destinationRect);
    std::vector<int64_t> columns(static_cast<size_t>(dst.Width()));
    for (int x = dst.left; x < dst.right; ++x)
    {
        int const c = std::max(clamp.left, std::min(RoundHalfUp(mx.Position(x)), clamp.right - 1));
        // Offsets count from the left edge of the source area, the same column at which the row
        // pointer for CopyRow starts.
        columns[x - dst.left] = (static_cast<int64_t>(c) - source.area.left) * source.pixelStep;
    }
    for (int y = dst.top; y < dst.bottom; ++y)
    {
        int const r = std::max(clamp.top, std::min(RoundHalfUp(my.Position(y)), clamp.bottom - 1));
        CopyRow(destination.PixelAt(dst.left, y), destination.pixelStep, source.PixelAt(source.area.left, r),
                columns.data(), dst.Width(), samples);
    }
}

template <typename T>
void ScaleImageNearestNeighborShift(Image<T>& destination, Image<T> const& source, IntRect const& sourceRect,
                                    IntRect const& destinationRect)
{
    IntRect const& dst = destination.area;
    IntRect const& src = source.area;
    RefuseTurnedOver(dst);
    if (dst.IsEmpty() || src.IsEmpty() || destinationRect.IsEmpty())
        return;
    if (src == dst && sourceRect == destinationRect)
    {
        // The map is the identity here.
        destination.CopyFrom(source, src);
        return;
    }
    int const samples = PixelSamples(destination, source);
    if (samples <= 0)
        return;

    Map const mx = HorizontalMap(sourceRect, destinationRect);
    Map const my = VerticalMap(sourceRect, destinationRect);
    std::vector<int64_t> columns(static_cast<size_t>(dst.Width()));
    for (int x = dst.left; x < dst.right; ++x)
    {
        // Here the index is relative to the source area, and the clamp to 0 .. Width() - 1 is
        // valid because an empty source has already returned.
        int const c = std::max(0, std::min(RoundHalfUp(mx.Position(x)) - src.left, src.Width() - 1));
        columns[x - dst.left] = c * source.pixelStep;
    }
    T const* first = source.Values(0);
    for (int y = dst.top; y < dst.bottom; ++y)
    {
        int const r = std::max(0, std::min(RoundHalfUp(my.Position(y)) - src.top, src.Height() - 1));
        CopyRow(destination.PixelAt(dst.left, y), destination.pixelStep, first + r * source.rowStep, columns.data(),
                dst.Width(), samples);
    }
}

// The templates are defined in this .cpp, so a sample type without an instance here fails at link
// time.
#define BF_NEAREST_INSTANCES(T)                                                                                   \
    template void ScaleImageNearestNeighbor<T>(Image<T>&, Image<T> const&, IntRect const&, IntRect const&); \
    template void ScaleImageNearestNeighborShift<T>(Image<T>&, Image<T> const&, IntRect const&, IntRect const&);
BF_NEAREST_INSTANCES(unsigned char)
BF_NEAREST_INSTANCES(unsigned short)
BF_NEAREST_INSTANCES(float)
#undef BF_NEAREST_INSTANCES

}  // namespace BFImageUtils

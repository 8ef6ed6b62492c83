/*
 * Copies pixels from a stored image into an upright one by walking the destination and computing
 * where each pixel lies in the source. The public function checks sizes and bounds, turns the
 * orientation code into an affine mapping and picks the sample type; Copy then moves the samples
 * without further checks.
 */
#include "CopyWithOrientation.h"

#include "BFImageBuffer.h"
#include "OrientationGeometry.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace {

// Source position (relative to the frame's corner) of destination pixel
// (X, Y): sx = ax X + bx Y + cx, sy = ay X + by Y + cy.
struct Affine
{
    int ax, bx, cx, ay, by, cy;
};

// W and H are the stored frame's size, before any turn. With code 6 and a 4 by 3 frame,
// destination (0, 0) reads source (0, 2), the bottom left corner, and (2, 0) reads (0, 0). A code
// outside 0 to 8 is handled as 2, the left-right mirror.
Affine MappingFor(int code, int W, int H)
{
    switch (code >= 0 && code <= 8 ? code : 2)
    {
    case 0:
    case 1:
        return {1, 0, 0, 0, 1, 0};
    case 2:
        return {-1, 0, W - 1, 0, 1, 0};
    case 3:
        return {-1, 0, W - 1, 0, -1, H - 1};
    case 4:
        return {1, 0, 0, 0, -1, H - 1};
    case 5:
        return {0, 1, 0, 1, 0, 0};
    case 6:
        return {0, 1, 0, -1, 0, H - 1};
    case 7:
        return {0, -1, W - 1, -1, 0, H - 1};
    default:  // 8
        return {0, -1, W - 1, 1, 0, 0};
    }
}

template <typename T>
void Copy(BFImageBuffer const& source, IntRect const& frame, BFImageBuffer& destination, Affine const& m)
{
    int const samples = destination.organization.totalChannels;
    IntRect const d = destination.area;
    auto const* srcBase = static_cast<T const*>(source.Values(0));
    auto* dstBase = static_cast<T*>(destination.Values(0));
    // Signed steps through the source for one step right in the destination.
    int64_t const stepX = int64_t(m.ax) * source.pixelStep + int64_t(m.ay) * source.rowStep;
    // Codes 5 to 8 read down or up source columns, so working in small squares keeps nearby rows
    // in the cache. The block size does not affect the result.
    int const kBlock = 64;
    for (int by = d.top; by < d.bottom; by += kBlock)
    {
        int const blockBottom = std::min(d.bottom, by + kBlock);
        for (int bx = d.left; bx < d.right; bx += kBlock)
        {
            int const blockRight = std::min(d.right, bx + kBlock);
            for (int y = by; y < blockBottom; ++y)
            {
                int const X = bx - frame.left;
                int const Y = y - frame.top;
                // The mapping is worked out once per row of a block; the pixels after it are
                // reached by adding stepX. The frame's corner is taken off before the mapping and
                // added back after it.
                int const sx = frame.left + m.ax * X + m.bx * Y + m.cx;
                int const sy = frame.top + m.ay * X + m.by * Y + m.cy;
                T const* from = srcBase + int64_t(sy - source.area.top) * source.rowStep +
                                int64_t(sx - source.area.left) * source.pixelStep;
                T* to = dstBase + int64_t(y - d.top) * destination.rowStep +
                        int64_t(bx - d.left) * destination.pixelStep;
                for (int x = bx; x < blockRight; ++x)
                {
                    for (int c = 0; c < samples; ++c)
                        to[int64_t(c) * destination.channelStep] = from[int64_t(c) * source.channelStep];
                    from += stepX;
                    to += destination.pixelStep;
                }
            }
        }
    }
}

}  // namespace

void CopyWithOrientation(BFImageBuffer const& source, IntRect const& frame, BFImageBuffer& destination)
{
    // An empty destination returns before the checks, so mismatched formats do not throw here.
    if (destination.area.IsEmpty())
        return;
    if (source.bytesPerSample != destination.bytesPerSample)
        throw std::invalid_argument("CopyWithOrientation: source and destination sample sizes differ");
    if (source.organization.totalChannels < destination.organization.totalChannels)
        throw std::invalid_argument("CopyWithOrientation: the source has fewer samples per pixel");
    int const code = OrientationOf(source.organization);
    IntRect stored;
    // The destination area is turned back into stored coordinates to prove that every read in Copy
    // falls inside the source.
    OrientedToStoredRect(code, frame, destination.area, stored);
    if (!stored.EnclosedBy(source.area))
        throw std::invalid_argument("CopyWithOrientation: the source does not hold the area");
    Affine const m = MappingFor(code, frame.Width(), frame.Height());
    switch (destination.bytesPerSample)
    {
    case 1:
        Copy<unsigned char>(source, frame, destination, m);
        break;
    case 2:
        Copy<unsigned short>(source, frame, destination, m);
        break;
    case 4:
        Copy<float>(source, frame, destination, m);
        break;
    default:
        throw std::invalid_argument("CopyWithOrientation: unsupported sample size");
    }
}

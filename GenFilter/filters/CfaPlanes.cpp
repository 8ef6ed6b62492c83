/*
 * Spreads a 16-bit colour-filter mosaic over full-size colour planes and measures the noise of one
 * colour in the mosaic. SplitCfaPlanes works along rows and fills a plane only in rows where its
 * colour occurs; FillCfaPlaneRows then works on one such plane and fills rows between them, so it
 * has to run second. CfaChannelNoise reads the mosaic alone and depends on neither.
 */
#include "CfaPlanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "BFImageBuffer.h"

namespace {

// The % operator keeps the sign of a, so negative coordinates need the shift: -1 with n = 2 gives
// 1, a valid pattern index.
int Mod(int64_t a, int64_t n)
{
    int64_t const r = a % n;
    return int(r < 0 ? r + n : r);
}

uint16_t* Row16(BFImageBuffer const& b, int y)
{
    return static_cast<uint16_t*>(b(Vector2<int>(b.area.left, y), 0));
}

// A plane may be larger than the mosaic but must contain its whole area, because samples are
// addressed by image coordinates.
bool IsPlaneFor(BFImageBuffer const& plane, IntRect const& area)
{
    return plane.bytesPerSample == 2 && !plane.area.IsEmpty() && area.EnclosedBy(plane.area);
}

}  // namespace

void SplitCfaPlanes(BFImageBuffer const& mosaic,
                    BFImageBuffer& plane0,
                    BFImageBuffer& plane1,
                    BFImageBuffer& plane2,
                    BFImageBuffer& plane3,
                    CfaPattern const& pattern)
{
    if (mosaic.bytesPerSample != 2 || !IsSquareCfaPattern(pattern))
        throw std::invalid_argument("SplitCfaPlanes: needs a 16-bit mosaic and a square pattern");
    // An empty mosaic returns before the planes are checked, so unsuitable planes do not throw in
    // that case.
    if (mosaic.area.IsEmpty())
        return;
    BFImageBuffer* planes[4] = {&plane0, &plane1, &plane2, &plane3};
    for (BFImageBuffer* p : planes)
        if (!IsPlaneFor(*p, mosaic.area))
            throw std::invalid_argument("SplitCfaPlanes: planes must be 16-bit and cover the mosaic");
    int const n = int(pattern.size());
    int const left = mosaic.area.left;
    int const width = mosaic.Width();
    auto planeSample = [&](int32_t colour, int x, int y) -> uint16_t* {
        BFImageBuffer const& p = *planes[colour];
        return static_cast<uint16_t*>(p(Vector2<int>(x, y), 0));
    };
    std::vector<uint16_t> row(static_cast<size_t>(width));
    for (int y = mosaic.area.top; y < mosaic.area.bottom; ++y)
    {
        std::vector<int32_t> const& colours = pattern[size_t(Mod(y, n))];
        uint16_t const* m = Row16(mosaic, y);
        // The row is copied out in full before any plane is written, so the loops below work on
        // unchanged, tightly packed values.
        for (int j = 0; j < width; ++j)
            row[size_t(j)] = m[int64_t(j) * mosaic.pixelStep];
        auto colourAt = [&](int j) { return colours[size_t(j % n)]; };
        // Colour indices outside 0 to 3 have no plane and are skipped.
        auto valid = [](int32_t c) { return c >= 0 && c <= 3; };
        for (int j = 0; j < width; ++j)
            if (valid(colourAt(j)))
                *planeSample(colourAt(j), left + j, y) = row[size_t(j)];
        // Fills the gap between two samples in the plane of the colour at j. The sum needs 32
        // bits, and the shift rounds down: 3 and 4 give 3.
        for (int j = 0; j + 2 < width; ++j)
            if (valid(colourAt(j)))
                *planeSample(colourAt(j), left + j + 1, y) =
                    uint16_t((uint32_t(row[size_t(j)]) + uint32_t(row[size_t(j + 2)])) >> 1);
        // The averaging reaches neither end of the row, so the nearest sample is copied there. For
        // width 4 it fills columns 1 and 2; column 0 takes row[1] and column 3 takes row[2].
        if (width >= 2)
        {
            if (valid(colourAt(1)))
                *planeSample(colourAt(1), left, y) = row[1];
            if (valid(colourAt(width - 2)))
                *planeSample(colourAt(width - 2), left + width - 1, y) = row[size_t(width - 2)];
        }
    }
}

// Unlike the split, this returns silently when the plane or pattern does not fit.
void FillCfaPlaneRows(BFImageBuffer& plane, CfaPattern const& pattern, int32_t colour)
{
    if (plane.bytesPerSample != 2 || !IsSquareCfaPattern(pattern) || plane.area.IsEmpty())
        return;
    int const n = int(pattern.size());
    // Looks at the first two entries of the pattern row only.
    auto holds = [&](int patternRow) {
        std::vector<int32_t> const& r = pattern[size_t(patternRow)];
        return r[0] == colour || (r.size() > 1 && r[1] == colour);
    };
    int const width = plane.Width();
    int64_t const step = plane.pixelStep;
    auto at = [&](uint16_t* row, int x) -> uint16_t& { return row[int64_t(x) * step]; };
    IntRect const& a = plane.area;
    // The bound keeps y + 2 inside the plane; a plane of fewer than three rows skips this loop.
    for (int y = a.top; y <= a.bottom - 3; ++y)
    {
        if (!holds(Mod(y, n)))
            continue;
        uint16_t* r0 = Row16(plane, y);
        uint16_t* r1 = Row16(plane, y + 1);
        uint16_t* r2 = Row16(plane, y + 2);
        for (int x = 0; x < width; ++x)
            at(r1, x) = uint16_t((uint32_t(at(r0, x)) + uint32_t(at(r2, x))) >> 1);
    }
    if (a.Height() >= 2)
    {
        if (!holds(0))
            for (int x = 0; x < width; ++x)
                at(Row16(plane, a.top), x) = at(Row16(plane, a.top + 1), x);
        if (!holds(Mod(a.bottom - 1, n)))
            for (int x = 0; x < width; ++x)
                at(Row16(plane, a.bottom - 1), x) = at(Row16(plane, a.bottom - 2), x);
    }
    // Runs after the rows are complete, since it replaces the outermost columns with inner ones.
    // At width 3 the order makes all three samples equal to the original middle one.
    if (width >= 3)
        for (int y = a.top; y < a.bottom; ++y)
        {
            uint16_t* r = Row16(plane, y);
            at(r, 0) = at(r, 1);
            at(r, width - 1) = at(r, width - 3);
            at(r, width - 2) = at(r, width - 3);
        }
}

// Compares each sample of the colour with the mean of that colour in the surrounding window.
// Returns the root mean square of the differences and sets level to the magnitude that all but
// roughly the given fraction stay below.
float CfaChannelNoise(BFImageBuffer const& mosaic,
                      int32_t colour,
                      CfaPattern const& pattern,
                      int window,
                      float& level,
                      float fraction)
{
    if (mosaic.bytesPerSample != 2 || !IsSquareCfaPattern(pattern))
        throw std::invalid_argument("CfaChannelNoise: needs a 16-bit mosaic and a square pattern");
    int const n = int(pattern.size());
    int const w = std::max(0, window);
    IntRect const& a = mosaic.area;
    auto colourAt = [&](int x, int y) { return pattern[size_t(Mod(y, n))][size_t(Mod(x, n))]; };
    auto sample = [&](int x, int y) {
        return float(*static_cast<uint16_t const*>(mosaic(Vector2<int>(x, y), 0)));
    };
    std::vector<uint32_t> histogram(65536, 0);
    double sumSquares = 0.0;
    uint64_t count = 0;
    // The margin keeps the window inside the mosaic, and 64-bit bounds keep the additions from
    // overflowing. A mosaic too small for the window yields no samples.
    for (int64_t y = int64_t(a.top) + w + 1; y < int64_t(a.bottom) - w; ++y)
        for (int64_t x = int64_t(a.left) + w + 1; x < int64_t(a.right) - w; ++x)
        {
            if (colourAt(int(x), int(y)) != colour)
                continue;
            float sum = 0.0f;
            int samples = 0;
            for (int dy = -w; dy <= w; ++dy)
                for (int dx = -w; dx <= w; ++dx)
                    if (colourAt(int(x) + dx, int(y) + dy) == colour)
                    {
                        sum += sample(int(x) + dx, int(y) + dy);
                        ++samples;
                    }
            // samples is at least 1 because the centre has the wanted colour. With window 0 the
            // mean is the sample itself and each difference is 0.
            float const d = sample(int(x), int(y)) - sum / float(samples);
            float const magnitude = std::min(std::floor(std::fabs(d)), 65535.0f);
            ++histogram[size_t(magnitude)];
            sumSquares += double(d) * double(d);
            ++count;
        }
    // With 100 samples and a fraction of 0.25 the target is 75; if bins 0 to 6 are the first to
    // reach it, level becomes 7.
    float const target = (1.0f - fraction) * float(count);
    level = 65535.0f;
    uint64_t cumulative = 0;
    for (size_t bin = 0; bin < histogram.size(); ++bin)
    {
        cumulative += histogram[bin];
        // Without samples the target is 0, so the first bin already meets it: level is 1 and the
        // function returns 0.
        if (float(cumulative) >= target)
        {
            level = float(bin + 1);
            break;
        }
    }
    return count > 0 ? float(std::sqrt(sumSquares / double(count))) : 0.0f;
}

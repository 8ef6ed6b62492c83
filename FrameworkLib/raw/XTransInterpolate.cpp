#include "XTransInterpolate.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "AbortTester.h"
#include "XTransCielab.h"
#include "XTransTileStarts.h"
#include "XTransWorkImage.h"

namespace {

// Direction steps (row, column pairs) and the hexagon templates of a
// non-green (0) and a green (1) pixel, as (row, column) offsets.
constexpr int kOrth[12] = {1, 0, 0, 1, -1, 0, 0, -1, 1, 0, 0, 1};
constexpr int kPatt[2][16] = {{0, 1, 0, -1, 2, 0, -1, 0, 1, 1, 1, -1, 0, 0, 0, 0},
                              {0, 1, 0, -2, 1, 0, -2, 0, 1, 1, -2, -2, 1, -1, -1, 1}};

int clip16(int v)
{
    return v < 0 ? 0 : (v > 65535 ? 65535 : v);
}

int limitTo(int v, int lo, int hi)
{
    return std::max(lo, std::min(v, hi));
}

int64_t square(int64_t v)
{
    return v * v;
}

// The pixel offsets of every pixel's hexagon, by position modulo 3: [0] in
// the work image, [1] in a tile plane. Offsets reach at most 2 rows and
// columns.
struct Hexagons
{
    int offsets[3][3][2][8] = {};
    int sgrow = 0;
    int sgcol = 0;
    bool solitaryFound = false;
};

// The offsets are looked up by position modulo 3, so greens must repeat every
// 3 rows and columns; otherwise a non-green pixel could get a green template
// whose multiples reach outside the work image.
bool isXTransLike(const XTransWorkImage& work)
{
    if (work.patternSize != 6 || work.localPattern.size() != 6)
        return false;
    for (const auto& row : work.localPattern)
    {
        if (row.size() != 6)
            return false;
        for (int code : row)
            if (code < 0 || code > 2)
                return false;
    }
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            if ((work.localPattern[size_t(i)][size_t(j)] == 1) != (work.localPattern[size_t(i % 3)][size_t(j % 3)] == 1))
                return false;
    return true;
}

Hexagons buildHexagons(const XTransWorkImage& work, int planeStride)
{
    Hexagons hx;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
        {
            const int g = work.colour(col, row) == 1 ? 1 : 0;
            int ng = 0;
            for (int d = 0; d < 10; d += 2)
            {
                if (work.colour(col + kOrth[d + 2], row + kOrth[d]) == 1)
                    ng = 0;
                else
                    ++ng;
                if (ng == 4)
                {
                    hx.sgrow = row;
                    hx.sgcol = col;
                    hx.solitaryFound = true;
                }
                if (ng == g + 1)
                    for (int c = 0; c < 8; ++c)
                    {
                        const int v = kOrth[d] * kPatt[g][c * 2] + kOrth[d + 1] * kPatt[g][c * 2 + 1];
                        const int h = kOrth[d + 2] * kPatt[g][c * 2] + kOrth[d + 3] * kPatt[g][c * 2 + 1];
                        const int k = c ^ ((g * 2) & d);
                        hx.offsets[row][col][0][k] = h + v * work.width;
                        hx.offsets[row][col][1][k] = h + v * planeStride;
                    }
            }
        }
    return hx;
}

// Smallest and largest green of each non-green pixel's hexagon into channels
// 1 and 3. The walk follows the pattern's diagonal runs of non-green pixels
// so that neighbours along a run share one range.
void greenRange(XTransWorkImage& work, const Hexagons& hx, AbortTester& abort)
{
    const int W = work.width;
    const int H = work.height;
    for (int row = 2; row < H - 2; ++row)
    {
        abort.ThrowIfAbortRequested();
        int mn = 65535;
        int mx = 0;
        for (int col = 2; col < W - 2; ++col)
        {
            if (work.colour(col, row) == 1)
            {
                mn = 65535;
                mx = 0;
                continue;
            }
            uint16_t* pix = work.pixel(col, row);
            const int* hex = hx.offsets[row % 3][col % 3][0];
            if (mx == 0)
                for (int c = 0; c < 6; ++c)
                {
                    const int val = pix[hex[c] * 4 + 1];
                    mn = std::min(mn, val);
                    mx = std::max(mx, val);
                }
            pix[1] = uint16_t(mn);
            pix[3] = uint16_t(mx);
            switch ((row - hx.sgrow) % 3)
            {
            case 1:
                if (row < H - 3)
                {
                    ++row;
                    --col;
                }
                break;
            case 2:
                mn = 65535;
                mx = 0;
                col += 2;
                if (col < W - 3 && row > 2)
                    --row;
                break;
            default:
                break;
            }
        }
    }
}

// Per-tile planes in one allocation: derivatives first (float alignment),
// then the direction planes, the Lab plane and the homogeneity maps; 11 bytes
// a pixel for each direction and 6 for the Lab plane.
class TileBuffers
{
public:
    TileBuffers(int rows, int stride, int directions)
        : count(size_t(rows) * size_t(stride)), stride(stride), directions(directions)
    {
        memory.reset(static_cast<unsigned char*>(std::calloc(count, bytesPerPixel(directions))));
        if (!memory)
            return;
        unsigned char* p = memory.get();
        for (int d = 0; d < directions; ++d, p += count * sizeof(float))
            drv[d] = reinterpret_cast<float*>(p);
        for (int d = 0; d < directions; ++d, p += count * 3 * sizeof(uint16_t))
            rgb[d] = reinterpret_cast<uint16_t*>(p);
        lab = reinterpret_cast<int16_t*>(p);
        p += count * 3 * sizeof(int16_t);
        for (int d = 0; d < directions; ++d, p += count)
            homo[d] = p;
    }
    bool ok() const { return memory != nullptr; }

    static constexpr size_t bytesPerPixel(int directions) { return size_t(directions) * (3 * 2 + 4 + 1) + 3 * 2; }

    static constexpr int kMaxDirections = 8;
    const size_t count;
    const int stride;
    const int directions;
    uint16_t* rgb[kMaxDirections] = {};
    int16_t* lab = nullptr;
    float* drv[kMaxDirections] = {};
    unsigned char* homo[kMaxDirections] = {};

private:
    struct FreeDeleter
    {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char, FreeDeleter> memory;
};

// Results held back from the work image: the pixel's first sample and its
// red, green and blue.
struct DeferredPixel
{
    size_t at;
    uint16_t rgb[3];
};
using DeferredPixels = std::vector<DeferredPixel>;

class TileInterpolator
{
public:
    TileInterpolator(XTransWorkImage& work, const Hexagons& hx, TileBuffers& buffers, int tileSize, int passes,
                     int margin, DeferredPixels& deferred)
        : work(work), hx(hx), b(buffers), S(buffers.stride), W(work.width), H(work.height), TS(tileSize),
          ndir(buffers.directions), passes(passes), margin(margin), deferred(deferred)
    {
    }

    // Interpolates the tile at (top, left); the next tile to the right and
    // the next row of tiles start at nextLeft and nextTop (beyond the image
    // when there are none).
    void run(int top, int left, int nextTop, int nextLeft)
    {
        this->top = top;
        this->left = left;
        this->nextTop = nextTop;
        this->nextLeft = nextLeft;
        mrow = std::min(top + TS, H - 3);
        mcol = std::min(left + TS, W - 3);
        copyIn();
        greenDirections();
        // The first pass works on planes 0 to 3. Later passes refine a copy of
        // them in planes 4 to 7, so that eight estimates compete at the end.
        for (int pass = 0; pass < passes; ++pass)
        {
            const int first = pass == 0 ? 0 : 4;
            if (pass == 1)
                for (int d = 0; d < 4; ++d)
                    std::memcpy(b.rgb[4 + d], b.rgb[d], b.count * 3 * sizeof(uint16_t));
            if (pass > 0)
                refineGreen(first);
            solitaryGreens(first);
            redForBlue(first);
            greenBlocks(first);
        }
        derivatives();
        homogeneity();
        average();
    }

private:
    size_t planeIndex(int row, int col) const { return size_t(row - top) * size_t(S) + size_t(col - left); }

    void copyIn()
    {
        for (int row = top; row < mrow; ++row)
        {
            const uint16_t* pix = work.pixel(left, row);
            uint16_t* dst = b.rgb[0] + planeIndex(row, left) * 3;
            for (int col = left; col < mcol; ++col, pix += 4, dst += 3)
            {
                dst[0] = pix[0];
                dst[1] = pix[1];
                dst[2] = pix[2];
            }
        }
        for (int d = 1; d < 4; ++d)
            std::memcpy(b.rgb[d], b.rgb[0], b.count * 3 * sizeof(uint16_t));
    }

    void greenDirections()
    {
        for (int row = top; row < mrow; ++row)
        {
            const int swap = (row - hx.sgrow) % 3 == 0 ? 1 : 0;
            for (int col = left; col < mcol; ++col)
            {
                const int f = work.colour(col, row);
                if (f == 1)
                    continue;
                const uint16_t* pix = work.pixel(col, row);
                const int* hex = hx.offsets[row % 3][col % 3][0];
                auto G = [pix](int o) { return int(pix[o * 4 + 1]); };
                auto V = [pix, f](int o) { return int(pix[o * 4 + f]); };
                int e[4];
                e[0] = 174 * (G(hex[1]) + G(hex[0])) - 46 * (G(2 * hex[1]) + G(2 * hex[0]));
                e[1] = 223 * G(hex[3]) + 33 * G(hex[2]) + 92 * (V(0) - V(-hex[2]));
                for (int k = 0; k < 2; ++k)
                    e[2 + k] = 164 * G(hex[4 + k]) + 92 * G(-2 * hex[4 + k]) +
                               33 * (2 * V(0) - V(3 * hex[4 + k]) - V(-3 * hex[4 + k]));
                const size_t idx = planeIndex(row, col) * 3 + 1;
                for (int c = 0; c < 4; ++c)
                    b.rgb[c ^ swap][idx] = uint16_t(limitTo(e[c] >> 8, pix[1], pix[3]));
            }
        }
    }

    // Green again at red and blue pixels, now from the closer neighbours'
    // interpolated values, in three of the four planes from first on; the
    // plane holding the estimate from the nearest pair of greens keeps it.
    void refineGreen(int first)
    {
        for (int row = top + 2; row < mrow - 2; ++row)
        {
            const int swap = (row - hx.sgrow) % 3 == 0 ? 1 : 0;
            for (int col = left + 2; col < mcol - 2; ++col)
            {
                const int f = work.colour(col, row);
                if (f == 1)
                    continue;
                const uint16_t* pix = work.pixel(col, row);
                const int* hex = hx.offsets[row % 3][col % 3][1];
                const size_t idx = planeIndex(row, col) * 3;
                for (int d = 3; d < 6; ++d)
                {
                    uint16_t* rix = b.rgb[first + ((d - 2) ^ swap)] + idx;
                    const int near = hex[d] * 3;
                    const int val = rix[-2 * near + 1] + 2 * rix[near + 1] - rix[-2 * near + f] - 2 * rix[near + f] +
                                    3 * rix[f];
                    rix[1] = uint16_t(limitTo(val / 3, pix[1], pix[3]));
                }
            }
        }
    }

    // Red and blue at the greens whose four neighbours are all red or blue:
    // from the pair of neighbours along each direction, keeping the smoother
    // of the two diagonal estimates.
    void solitaryGreens(int first)
    {
        for (int row = (top - hx.sgrow + 4) / 3 * 3 + hx.sgrow; row < mrow - 2; row += 3)
            for (int col = (left - hx.sgcol + 4) / 3 * 3 + hx.sgcol; col < mcol - 2; col += 3)
            {
                const size_t idx = planeIndex(row, col) * 3;
                int plane = first;
                int h = work.colour(col + 1, row);
                int64_t diff[6] = {0, 0, 0, 0, 0, 0};
                int color[3][6] = {};
                int i = 1;
                for (int d = 0; d < 6; ++d)
                {
                    const uint16_t* rix = b.rgb[plane] + idx;
                    for (int c = 0; c < 2; ++c)
                    {
                        const int o = (i << c) * 3;
                        const int gg = 2 * rix[1] - rix[o + 1] - rix[-o + 1];
                        color[h][d] = gg + rix[o + h] + rix[-o + h];
                        if (d > 1)
                            diff[d] += square(rix[o + 1] - rix[-o + 1] - rix[o + h] + rix[-o + h]) + square(gg);
                        h ^= 2;
                    }
                    if (d > 1 && (d & 1) && diff[d - 1] < diff[d])
                    {
                        color[0][d] = color[0][d - 1];
                        color[2][d] = color[2][d - 1];
                    }
                    if (d < 2 || (d & 1))
                    {
                        uint16_t* out = b.rgb[plane] + idx;
                        out[0] = uint16_t(clip16(color[0][d] / 2));
                        out[2] = uint16_t(clip16(color[2][d] / 2));
                        ++plane;
                    }
                    i = i == 1 ? S : 1;
                    h ^= 2;
                }
            }
    }

    void redForBlue(int first)
    {
        for (int row = top + 1; row <= mrow - 2; ++row)
        {
            const int i = ((row - hx.sgrow) % 3 == 0 ? 1 : S) * 3;
            for (int col = left + 1; col <= mcol - 2; ++col)
            {
                const int f = 2 - work.colour(col, row);
                if (f == 1)
                    continue;
                const size_t idx = planeIndex(row, col) * 3;
                for (int d = first; d < first + 4; ++d)
                {
                    uint16_t* rix = b.rgb[d] + idx;
                    rix[f] = uint16_t(clip16((rix[i + f] + rix[-i + f] + 2 * rix[1] - rix[i + 1] - rix[-i + 1]) / 2));
                }
            }
        }
    }

    // Red and blue in the 2 x 2 green blocks, from the hexagon's pairs: with
    // four directions in the first two planes only, with eight in every
    // plane of the pass.
    void greenBlocks(int first)
    {
        for (int row = top + 2; row <= mrow - 3; ++row)
        {
            if ((row - hx.sgrow) % 3 == 0)
                continue;
            for (int col = left + 2; col <= mcol - 3; ++col)
            {
                if ((col - hx.sgcol) % 3 == 0)
                    continue;
                const int* hex = hx.offsets[row % 3][col % 3][1];
                const size_t idx = planeIndex(row, col) * 3;
                for (int d = 0; d < ndir; d += 2)
                {
                    uint16_t* rix = b.rgb[first + d / 2] + idx;
                    const int o0 = hex[d] * 3;
                    const int o1 = hex[d + 1] * 3;
                    if (hex[d] + hex[d + 1] != 0)
                    {
                        const int gg = 3 * rix[1] - 2 * rix[o0 + 1] - rix[o1 + 1];
                        for (int c = 0; c < 4; c += 2)
                            rix[c] = uint16_t(clip16((gg + 2 * rix[o0 + c] + rix[o1 + c]) / 3));
                    }
                    else
                    {
                        const int gg = 2 * rix[1] - rix[o0 + 1] - rix[o1 + 1];
                        for (int c = 0; c < 4; c += 2)
                            rix[c] = uint16_t(clip16((gg + rix[o0 + c] + rix[o1 + c]) / 2));
                    }
                }
            }
        }
    }

    // From here on rows and columns are tile coordinates.
    void derivatives()
    {
        tileRows = mrow - top;
        tileCols = mcol - left;
        const int dir[4] = {1, S, S + 1, S - 1};
        for (int d = 0; d < ndir; ++d)
        {
            for (int row = 2; row <= tileRows - 3; ++row)
            {
                const size_t at = (size_t(row) * size_t(S) + 2) * 3;
                xtransCielab(b.rgb[d] + at, b.lab + at, tileCols - 4, work.labCurve);
            }
            const int f = dir[d % 4] * 3;
            for (int row = 3; row <= tileRows - 4; ++row)
                for (int col = 3; col <= tileCols - 4; ++col)
                {
                    const size_t at = size_t(row) * size_t(S) + size_t(col);
                    const int16_t* lab = b.lab + at * 3;
                    const int g = 2 * lab[0] - lab[f] - lab[-f];
                    const int64_t da = 2 * lab[1] - lab[f + 1] - lab[-f + 1] + g * 500 / 232;
                    const int64_t db = 2 * lab[2] - lab[f + 2] - lab[-f + 2] - g * 500 / 580;
                    // Each square rounded to float on its own, then summed in
                    // order; 64-bit squares, as 32 bits would overflow.
                    b.drv[d][at] = (float(square(g)) + float(square(da))) + float(square(db));
                }
        }
    }

    // Four columns at a time: a comparison mask is -1 where true, so
    // subtracting it counts.
    void homogeneity()
    {
        std::memset(b.homo[0], 0, b.count * size_t(ndir));
        const int col0 = 4;
        const int col1 = tileCols - 5;
        if (col1 < col0)
            return;
        threshold.resize(size_t(tileCols));
        for (int row = 4; row <= tileRows - 5; ++row)
        {
            const size_t line = size_t(row) * size_t(S);
            for (int col = col0; col <= col1; ++col)
            {
                const size_t at = line + size_t(col);
                float tr = b.drv[0][at];
                for (int d = 1; d < ndir; ++d)
                    tr = std::min(tr, b.drv[d][at]);
                threshold[size_t(col)] = tr * 8;
            }
            for (int d = 0; d < ndir; ++d)
            {
                const float* drv = b.drv[d];
                unsigned char* homo = b.homo[d] + line;
                int col = col0;
                for (; col + 3 <= col1; col += 4)
                {
                    const __m128 tr = _mm_loadu_ps(threshold.data() + col);
                    __m128i count = _mm_setzero_si128();
                    for (int v = -1; v <= 1; ++v)
                    {
                        const float* near = drv + size_t(int64_t(row + v) * S + col);
                        for (int h = -1; h <= 1; ++h)
                            count = _mm_sub_epi32(count, _mm_castps_si128(_mm_cmple_ps(_mm_loadu_ps(near + h), tr)));
                    }
                    alignas(16) int counts[4];
                    _mm_store_si128(reinterpret_cast<__m128i*>(counts), count);
                    for (int k = 0; k < 4; ++k)
                        homo[col + k] = static_cast<unsigned char>(counts[k]);
                }
                for (; col <= col1; ++col)
                {
                    const float tr = threshold[size_t(col)];
                    int count = 0;
                    for (int v = -1; v <= 1; ++v)
                        for (int h = -1; h <= 1; ++h)
                            if (drv[size_t(int64_t(row + v) * S + col + h)] <= tr)
                                ++count;
                    homo[col] = static_cast<unsigned char>(count);
                }
            }
        }
    }

    // The 5 x 5 homogeneity sums run as sliding windows: per column the sum
    // of the five rows around the current row, then along the row the sum of
    // five of those. Integer sums, so the same values as summing each window.
    void average()
    {
        // A tile that reaches the image's edge writes up to 7 pixels from it
        // (row1 and col1 included), the others up to their margin from their
        // own edge.
        const int row0 = std::min(top, margin);
        const int row1 = H - top < TS + 4 ? H - top - 7 : tileRows - margin - 1;
        const int col0 = std::min(left, margin);
        const int col1 = W - left < TS + 4 ? W - left - 7 : tileCols - margin - 1;
        if (row0 > row1 || col0 > col1)
            return;
        const int first = col0 - 2;
        const size_t span = size_t(col1 + 2 - first + 1);
        for (int d = 0; d < ndir; ++d)
        {
            columnSums[d].assign(span, 0);
            for (int v = -2; v <= 2; ++v)
                addHomoRow(d, row0 + v, first, 1);
        }
        for (int row = row0; row <= row1; ++row)
        {
            if (row > row0)
                for (int d = 0; d < ndir; ++d)
                {
                    addHomoRow(d, row + 2, first, 1);
                    addHomoRow(d, row - 3, first, -1);
                }
            int rowHm[TileBuffers::kMaxDirections] = {};
            for (int d = 0; d < ndir; ++d)
                rowHm[d] = columnSums[d][0] + columnSums[d][1] + columnSums[d][2] + columnSums[d][3] + columnSums[d][4];
            for (int col = col0; col <= col1; ++col)
            {
                if (col > col0)
                    for (int d = 0; d < ndir; ++d)
                        rowHm[d] += columnSums[d][size_t(col + 2 - first)] - columnSums[d][size_t(col - 3 - first)];
                int hm[TileBuffers::kMaxDirections] = {};
                std::copy(rowHm, rowHm + ndir, hm);
                // Of a direction and its refined twin only the more
                // homogeneous competes; a tie keeps both.
                if (ndir == 8)
                    for (int d = 0; d < 4; ++d)
                    {
                        if (hm[d] < hm[d + 4])
                            hm[d] = 0;
                        else if (hm[d] > hm[d + 4])
                            hm[d + 4] = 0;
                    }
                int best = *std::max_element(hm, hm + ndir);
                best -= best >> 3;
                const size_t at = size_t(row) * size_t(S) + size_t(col);
                int avg[4] = {0, 0, 0, 0};
                for (int d = 0; d < ndir; ++d)
                    if (hm[d] >= best)
                    {
                        const uint16_t* px = b.rgb[d] + at * 3;
                        avg[0] += px[0];
                        avg[1] += px[1];
                        avg[2] += px[2];
                        ++avg[3];
                    }
                uint16_t* out = work.pixel(col + left, row + top);
                const uint16_t rgb[3] = {uint16_t(avg[0] / avg[3]), uint16_t(avg[1] / avg[3]),
                                         uint16_t(avg[2] / avg[3])};
                // A later tile reads the pixels it shares with this one as
                // they were before any tile ran (a red or blue pixel's green
                // range bounds its green estimates there), so their results
                // wait until all tiles are done.
                if (col + left >= nextLeft || row + top >= nextTop)
                    deferred.push_back({size_t(out - work.samples()), {rgb[0], rgb[1], rgb[2]}});
                else
                    std::copy(rgb, rgb + 3, out);
            }
        }
    }

    // columnSums[d][i] += sign * homo[d] at (row, first + i), tile coordinates.
    void addHomoRow(int d, int row, int first, int sign)
    {
        const unsigned char* line = b.homo[d] + size_t(row) * size_t(S) + size_t(first);
        std::vector<int>& sums = columnSums[d];
        for (size_t i = 0; i < sums.size(); ++i)
            sums[i] += sign * line[i];
    }

    XTransWorkImage& work;
    const Hexagons& hx;
    TileBuffers& b;
    const int S;
    const int W;
    const int H;
    const int TS;
    const int ndir;
    const int passes;
    const int margin;
    DeferredPixels& deferred;
    int top = 0;
    int left = 0;
    int nextTop = 0;
    int nextLeft = 0;
    int mrow = 0;
    int mcol = 0;
    int tileRows = 0;
    int tileCols = 0;
    std::vector<int> columnSums[TileBuffers::kMaxDirections];
    std::vector<float> threshold;
};

}  // namespace

bool xtransInterpolate(XTransWorkImage& work, AbortTester& abort, int passes, int tileSize)
{
    const int TS = tileSize;
    if (TS < 32)
        return false;
    if (!work.hasPixels() || work.labCurve.size() != 65536 || !isXTransLike(work))
        return false;
    // Two or more passes compare eight estimates, one pass (or none) four.
    const int directions = passes >= 2 ? 8 : 4;
    const int W = work.width;
    const int H = work.height;
    // Each tile writes back all but its outermost margin pixels (fewer at
    // the image's edge); the outer pixels' estimates lack neighbours that
    // the tile does not hold. Every further pass reaches further in, so the
    // margin, and with it the tiles' overlap, grows.
    const int margin = std::min(8 + 4 * std::max(passes - 1, 0), TS / 4);
    const std::vector<int> tileTops = xtransTileStarts(H, TS, 2 * margin);
    const std::vector<int> tileLefts = xtransTileStarts(W, TS, 2 * margin);
    // The planes are as large as the largest tile, never more than TS x TS.
    const int planeRows = tileTops.empty() ? 0 : std::min(TS, H - 6);
    const int planeStride = tileLefts.empty() ? 0 : std::min(TS, W - 6);
    const Hexagons hx = buildHexagons(work, planeStride);
    if (!hx.solitaryFound)
        return false;

    abort.ThrowIfAbortRequested();
    xtransBorderFill(work, 6);
    abort.ThrowIfAbortRequested();
    TileBuffers buffers(planeRows, planeStride, directions);
    if (planeRows > 0 && planeStride > 0 && !buffers.ok())
        return false;
    abort.ThrowIfAbortRequested();

    greenRange(work, hx, abort);
    if (planeRows == 0 || planeStride == 0)
        return true;
    DeferredPixels deferred;
    try
    {
        deferred.reserve(size_t(margin) * ((tileLefts.size() - 1) * size_t(H) + (tileTops.size() - 1) * size_t(W)));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    TileInterpolator tiles(work, hx, buffers, TS, std::max(passes, 0), margin, deferred);
    const int beyond = std::max(W, H);
    for (size_t i = 0; i < tileTops.size(); ++i)
        for (size_t j = 0; j < tileLefts.size(); ++j)
        {
            abort.ThrowIfAbortRequested();
            tiles.run(tileTops[i], tileLefts[j], i + 1 < tileTops.size() ? tileTops[i + 1] : beyond,
                      j + 1 < tileLefts.size() ? tileLefts[j + 1] : beyond);
        }
    for (const DeferredPixel& p : deferred)
        std::copy(p.rgb, p.rgb + 3, work.samples() + p.at);
    return true;
}

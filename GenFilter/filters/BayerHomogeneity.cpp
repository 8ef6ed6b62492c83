/*
 * Builds two full-colour candidates of a Bayer image, one interpolated along rows and one along
 * columns, and keeps for each pixel the one whose surroundings vary less in Lab. Two routes lead
 * there: a self-contained tile loop on a work image, in two forms that differ in tile size and
 * rounding, and a block route that calls shared step functions on copies of the buffer. In both,
 * tiles overlap because each stage needs finished neighbours from the one before. Working in place
 * is possible because just raw samples are read back from the image and those keep their value.
 */
#include "BayerHomogeneity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "BFImageBuffer.h"
#include "CfaWorkImage.h"
#include "DemosaicSupport.h"
#include "AhdTileSteps.h"

namespace {

// Right shifts of negative sums must round toward minus infinity.
static_assert((-3 >> 1) == -2, "arithmetic right shift needed");

// Unlike division it rounds down for negative values: -3 shifted by 1 is -2, while -3 / 2 is -1.
int32_t FloorShift(int32_t v, int s)
{
    return v >> s;
}

// The two forms differ in these numbers and in their estimates.
struct AhdForm
{
    int tile;
    // Images with a side shorter than this are left as they are and still count as success.
    int smallest;
    // First row and column of the first tile. It equals the reach of the green estimate, 3 cells
    // with the cascade and 2 without, so no read falls before the image. Results begin 3 cells
    // further in.
    int origin;
    // A tile yields its cells from 3 up to tile - 3. With 512 and 506 the next tile starts exactly
    // where the last one ended; with 256 and 249 they share one row or column. A larger step would
    // leave gaps.
    int step;
    int margin;  // tiles start while top < H - margin; bounds use margin - 3 ...
    // Besides choosing the green estimate, this decides whether values out of range are replaced
    // or clamped, the rounding terms, and the extra cell kept clear at the far edges.
    bool cascade;
};

AhdForm const k256{256, 10, 3, 249, 6, true};
AhdForm const k512{512, 8, 2, 506, 5, false};

struct Lab
{
    // Fixed point: L, a and b of the usual Lab formulas, each multiplied by 64.
    int16_t L, a, b;
};

bool Run(CfaWorkImage& work, AhdForm const& form)
{
    if (!work.rgb)
        return false;
    int const TS = form.tile;
    std::vector<uint16_t> direction[2];
    std::vector<Lab> lab[2];
    std::vector<int8_t> map[2];
    try
    {
        // The planes are allocated once and reused for every tile. A failure here returns before
        // any pixel has been written.
        for (int d = 0; d < 2; ++d)
        {
            direction[d].assign(size_t(TS) * size_t(TS) * 3, 0);
            lab[d].assign(size_t(TS) * size_t(TS), Lab{0, 0, 0});
            map[d].assign(size_t(TS) * size_t(TS), 0);
        }
    }
    catch (std::bad_alloc const&)
    {
        return false;
    }
    int const W = work.width;
    int const H = work.height;
    if (H < form.smallest || W < form.smallest)
        return true;
    int const n = work.patternSize;
    // A plain remainder, so row and column must not be negative; the tile origins ensure that.
    auto FC = [&](int r, int c) { return work.pattern[size_t(r % n)][size_t(c % n)]; };
    uint16_t* P = work.rgb.get();
    auto raw = [&](int r, int c, int k) { return int32_t(P[(size_t(r) * size_t(W) + size_t(c)) * 3 + size_t(k)]); };
    std::vector<float> const& curve = work.labCurve;
    // The edge bounds of the 256 form are one tighter than those of the 512.
    int const edge = form.cascade ? 1 : 0;

    for (int top = form.origin; top < H - form.margin; top += form.step)
        for (int left = form.origin; left < W - form.margin; left += form.step)
        {
            auto Q = [&](int d, int r, int c) -> uint16_t* {
                return &direction[d][(size_t(r - top) * size_t(TS) + size_t(c - left)) * 3];
            };
            // Green along the rows (0) and the columns (1).
            for (int r = top; r < std::min(top + TS, H - 2 - edge); ++r)
                for (int c = left + (FC(r, left) & 1); c < std::min(left + TS, W - 2 - edge); c += 2)
                {
                    // Red or blue here: the column start skips a leading green, whose code 1 is
                    // odd, and then advances by two.
                    int const own = FC(r, c);
                    for (int d = 0; d < 2; ++d)
                    {
                        // S reads the pixel's own colour at even distances and Gk reads green at
                        // odd ones, so both meet raw samples, along the row for d = 0 and the
                        // column for d = 1.
                        auto S = [&](int k) { return d == 0 ? raw(r, c + k, own) : raw(r + k, c, own); };
                        auto Gk = [&](int k) { return d == 0 ? raw(r, c + k, 1) : raw(r + k, c, 1); };
                        int32_t estimate = 0;
                        if (form.cascade)
                        {
                            // Mean of the two greens plus a quarter of the own colour's second
                            // difference. Greens 100 and 104 with own samples 100, 110, 100 give
                            // s5 = 428 and e5 = 430 >> 2 = 107.
                            int32_t const s5 = 2 * (Gk(-1) + Gk(1) + S(0)) - S(-2) - S(2);
                            int32_t const e5 = FloorShift(s5 + 2, 2);
                            // The fallbacks lean less on the second difference, 18/128 here and
                            // 1/8 in e3 against 1/4 in e5, so they overshoot less at sharp edges.
                            // The plain mean at the end cannot leave the 16-bit range.
                            int32_t const s9 = 63 * (Gk(-1) + Gk(1)) + 18 * (2 * S(0) - S(-2) - S(2)) + Gk(-3) + Gk(3);
                            int32_t const e9 = FloorShift(s9 + 64, 7);
                            int32_t const s3 = 2 * S(0) + 4 * (Gk(-1) + Gk(1)) - S(-2) - S(2);
                            int32_t const e3 = FloorShift(s3 + 4, 3);
                            if (e5 >= 0 && e5 <= 65535)
                                estimate = e5;
                            else if (e9 >= 0 && e9 <= 65535)
                                estimate = e9;
                            else if (e3 >= 0 && e3 <= 65535)
                                estimate = e3;
                            else
                                estimate = (Gk(-1) + Gk(1) + 1) >> 1;
                        }
                        else
                        {
                            estimate = FloorShift((Gk(-1) + S(0) + Gk(1)) * 2 - S(-2) - S(2), 2);
                            // Limits the estimate to the span of the two neighbouring greens: 107
                            // between 100 and 104 becomes 104. That also makes the 16-bit cast
                            // below lossless.
                            estimate = std::min(std::max(Gk(-1), Gk(1)), std::max(std::min(Gk(-1), Gk(1)), estimate));
                        }
                        Q(d, r, c)[1] = uint16_t(estimate);
                    }
                }
            // Red and blue, then Lab.
            for (int d = 0; d < 2; ++d)
                for (int r = top + 1; r < std::min(top + TS - 1, H - 3 - edge); ++r)
                    for (int c = left + 1; c < std::min(left + TS - 1, W - 3 - edge); ++c)
                    {
                        // This stage reads candidate green one cell away on all sides, hence the
                        // bounds one cell inside those of the green stage.
                        uint16_t* q = Q(d, r, c);
                        int const own = FC(r, c);
                        auto store = [&](int sample, int32_t e, int32_t fallback) {
                            // The cascade form replaces a value out of range by the mean of the
                            // raw neighbours; the other form clamps it and ignores the fallback.
                            if (form.cascade)
                                q[sample] = uint16_t((e >= 0 && e <= 65535) ? e : fallback);
                            else
                                q[sample] = uint16_t(std::min(65535, std::max(0, e)));
                        };
                        if (own == 1)
                        {
                            // At a green pixel, k is the colour above and below, and j the one to
                            // the left and right.
                            int const k = FC(r + 1, c);
                            int const j = 2 - k;
                            int32_t const g = raw(r, c, 1);
                            // t is kept before the greens are subtracted because the fallback
                            // needs the raw sum. With raw 50 and 53, greens 100 and 101 and g =
                            // 102, the cascade has t = 104 and e = 102 + (-97 >> 1) = 53.
                            int32_t t = raw(r, c - 1, j) + raw(r, c + 1, j) + (form.cascade ? 1 : 0);
                            int32_t e = g + FloorShift(t - Q(d, r, c - 1)[1] - Q(d, r, c + 1)[1], 1);
                            store(j, e, int32_t(uint32_t(t) >> 1));
                            t = raw(r - 1, c, k) + raw(r + 1, c, k) + (form.cascade ? 1 : 0);
                            e = g + FloorShift(t - Q(d, r - 1, c)[1] - Q(d, r + 1, c)[1], 1);
                            store(k, e, int32_t(uint32_t(t) >> 1));
                        }
                        else
                        {
                            int const j = 2 - own;
                            int32_t const sum4 =
                                raw(r - 1, c - 1, j) + raw(r - 1, c + 1, j) + raw(r + 1, c - 1, j) + raw(r + 1, c + 1, j);
                            int32_t const greens4 = Q(d, r - 1, c - 1)[1] + Q(d, r - 1, c + 1)[1] +
                                                    Q(d, r + 1, c - 1)[1] + Q(d, r + 1, c + 1)[1];
                            int32_t const t = sum4 + (form.cascade ? 2 : 1);
                            int32_t const e = form.cascade ? Q(d, r, c)[1] + FloorShift(t - greens4, 2)
                                                           : Q(d, r, c)[1] + FloorShift(sum4 - greens4 + 1, 2);
                            store(j, e, int32_t(uint32_t(t) >> 2));
                        }
                        // Both candidates carry the raw sample unchanged, so whichever is chosen,
                        // or their average, writes the same value back. Later tiles depend on this
                        // when they read the image again.
                        q[own] = uint16_t(raw(r, c, own));
                        float const rr = float(q[0]) / 65535.0f;
                        float const gg = float(q[1]) / 65535.0f;
                        float const bb = float(q[2]) / 65535.0f;
                        float X = 0.1804375f * bb + (0.4124564f * rr + 0.3575761f * gg);
                        float const Y = 0.072175f * bb + (0.2126729f * rr + 0.7151522f * gg);
                        float Z = 0.9503041f * bb + (0.0193339f * rr + 0.119192f * gg);
                        // Divides by the white point, to which the X and Z rows sum, so white
                        // gives 1 in all three and greys get a and b close to 0.
                        X = X / 0.95047f;
                        Z = Z / 1.08883f;
                        auto f = [&curve](float v) {
                            float const s = v * 65535.0f;
                            // Table index from 0 to 65535, with NaN sent to 0; the curve must have
                            // an entry for each.
                            int const i = !(s > 0.0f) ? 0 : (s >= 65535.0f ? 65535 : int(s));
                            return curve[size_t(i)];
                        };
                        float const fx = f(X), fy = f(Y), fz = f(Z);
                        // The factors are 64, 500 x 64 and 200 x 64.
                        lab[d][size_t(r - top) * size_t(TS) + size_t(c - left)] =
                            Lab{int16_t(64.0f * (116.0f * fy - 16.0f)), int16_t(32000.0f * (fx - fy)),
                                int16_t(12800.0f * (fy - fz))};
                    }
            // Homogeneity.
            std::fill(map[0].begin(), map[0].end(), int8_t(0));
            std::fill(map[1].begin(), map[1].end(), int8_t(0));
            int const steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};  // left, right, up, down
            for (int r = top + 2; r < std::min(top + TS - 2, H - 4 - edge); ++r)
                for (int c = left + 2; c < std::min(left + TS - 2, W - 4 - edge); ++c)
                {
                    uint32_t Ldiff[2][4], ABdiff[2][4];
                    for (int d = 0; d < 2; ++d)
                    {
                        Lab const& p = lab[d][size_t(r - top) * size_t(TS) + size_t(c - left)];
                        for (int i = 0; i < 4; ++i)
                        {
                            Lab const& o =
                                lab[d][size_t(r + steps[i][0] - top) * size_t(TS) + size_t(c + steps[i][1] - left)];
                            Ldiff[d][i] = uint32_t(std::abs(int32_t(p.L) - int32_t(o.L)));
                            int32_t const da = int32_t(p.a) - int32_t(o.a);
                            int32_t const db = int32_t(p.b) - int32_t(o.b);
                            ABdiff[d][i] = uint32_t(da * da) + uint32_t(db * db);
                        }
                    }
                    // Each candidate is measured along its own direction, rows by left and right,
                    // columns by up and down, and the smaller of the two maxima becomes the limit
                    // for both. Differences of 10 and 14 against 8 and 9 give min(14, 9) = 9.
                    uint32_t const leps = std::min(std::max(Ldiff[0][0], Ldiff[0][1]), std::max(Ldiff[1][2], Ldiff[1][3]));
                    uint32_t const abeps =
                        std::min(std::max(ABdiff[0][0], ABdiff[0][1]), std::max(ABdiff[1][2], ABdiff[1][3]));
                    for (int d = 0; d < 2; ++d)
                    {
                        // From 0 to 4: the neighbours within both the lightness and the colour
                        // limit.
                        int count = 0;
                        for (int i = 0; i < 4; ++i)
                            count += (Ldiff[d][i] <= leps && ABdiff[d][i] <= abeps) ? 1 : 0;
                        map[d][size_t(r - top) * size_t(TS) + size_t(c - left)] = int8_t(count);
                    }
                }
            // Result.
            for (int r = top + 3; r < std::min(top + TS - 3, H - 5 - edge); ++r)
                for (int c = left + 3; c < std::min(left + TS - 3, W - 5 - edge); ++c)
                {
                    // Sums of nine counts, so 0 to 36. Summing over 3 x 3 keeps single pixels from
                    // flipping the choice.
                    int hm[2] = {0, 0};
                    for (int d = 0; d < 2; ++d)
                        for (int dr = -1; dr <= 1; ++dr)
                            for (int dc = -1; dc <= 1; ++dc)
                                hm[d] += map[d][size_t(r + dr - top) * size_t(TS) + size_t(c + dc - left)];
                    uint16_t* out = P + (size_t(r) * size_t(W) + size_t(c)) * 3;
                    uint16_t const* d0 = Q(0, r, c);
                    uint16_t const* d1 = Q(1, r, c);
                    for (int k = 0; k < 3; ++k)
                    {
                        if (hm[0] == hm[1])
                            out[k] = uint16_t((int32_t(d0[k]) + int32_t(d1[k]) + (form.cascade ? 1 : 0)) >> 1);
                        else
                            out[k] = hm[1] > hm[0] ? d1[k] : d0[k];
                    }
                }
        }
    return true;
}

}  // namespace

bool AhdWorkImage256(CfaWorkImage& work)
{
    return Run(work, k256);
}

bool AhdWorkImage512(CfaWorkImage& work)
{
    return Run(work, k512);
}

bool DemosaicBayerHomogeneityTile(DemosaicOptions const& options, BFImageBuffer const& H, BFImageBuffer& V,
                                  CfaPattern pattern, bool smoothCounts, float highlightLevel)
{
    // H and V must both hold the mosaic on entry. V takes the column candidate and ends as the
    // result, while G holds the row candidate.
    if (H.bytesPerSample != 2 || !NormaliseBayerPattern(pattern))
        return false;
    BFImageBuffer G(H.organization, H.area, 2);
    if (!G.data)
        throw std::bad_alloc();
    // Green first: red and blue are built on it.
    AhdInterpolateGreenHV(H, G, V, pattern);
    AhdInterpolateRedBlueHV(H, G, V, pattern);

    IntRect const& a = H.area;
    int const W = a.Width();
    int const top = a.top;
    int const bottom = a.bottom;
    // The level is a fraction of full scale: 0.5 gives 32767.
    int32_t const threshold = int32_t(std::floor(highlightLevel * 65535.0f));
    constexpr int kStrip = 188;
    // Twice kInset. A full strip spans 200 rows and selects rows 6 to 193; the next starts at row
    // 188 and selects from 194, so the selections join without gap or overlap.
    constexpr int kShared = 12;
    constexpr int kInset = 6;
    std::vector<int32_t> carriedRow, carriedColumn, rowLab, columnLab, pairs;
    std::vector<uint8_t> counts;
    int const lastCarried = std::min(top + kShared - 1, bottom - 1);
    RgbRowsToLab64(options, G, carriedRow, top, lastCarried, {}, 0);
    RgbRowsToLab64(options, V, carriedColumn, top, lastCarried, {}, 0);
    int carried = std::max(0, lastCarried - top + 1);
    // Rounded up: 400 rows make 3 strips. An empty area makes none.
    int const strips = a.IsEmpty() ? 0 : (a.Height() + kStrip - 1) / kStrip;
    for (int s = 0; s < strips; ++s)
    {
        int const y0 = top + kStrip * s;
        int const y1 = std::min(y0 + kStrip + kShared - 1, bottom - 1);
        int const rows = y1 - y0 + 1;
        // The first rows come from the Lab values kept from the strip before, because direction
        // selection has already gone over six of them. A short last strip may have fewer rows than
        // were carried.
        RgbRowsToLab64(options, G, rowLab, y0, y1, carriedRow, std::min(carried, rows));
        RgbRowsToLab64(options, V, columnLab, y0, y1, carriedColumn, std::min(carried, rows));
        AhdHomogeneityMap(rowLab, columnLab, pairs, W, rows);
        AhdHomogeneityCounts(pairs, counts, W, rows, smoothCounts);
        // Needs at least 13 rows. A shorter last strip has nothing to select, as its rows belong
        // to the outer six. The counts hold two entries per pixel, hence the factor 2.
        if (y0 + kInset <= y1 - kInset)
            AhdSelectDirection(G, V, counts.data() + size_t(kInset) * size_t(W) * 2, y0 + kInset, y1 - kInset,
                               threshold);
        if (s + 1 < strips && W > 0 && rows >= kShared)
        {
            // Three values per pixel. In a full strip this is the start of row 188, the first row
            // of the next strip.
            size_t const from = size_t(rows - kShared) * size_t(W) * 3;
            carriedRow.assign(rowLab.begin() + std::ptrdiff_t(from), rowLab.end());
            carriedColumn.assign(columnLab.begin() + std::ptrdiff_t(from), columnLab.end());
            carried = kShared;
        }
    }
    return true;
}

bool DemosaicBayerHomogeneity(DemosaicOptions const& options, BFImageBuffer& buffer, CfaPattern pattern,
                              bool smoothCounts, int32_t variant, float highlightLevel)
{
    // Below 1 selects the block route, 1 the 512 tiles and 2 the 256 tiles.
    if (variant > 2)
        return false;
    if (buffer.bytesPerSample != 2 || buffer.pixelStep < 3 || !NormaliseBayerPattern(pattern))
        return false;
    if (variant < 1)
    {
        // Blocks one after another in place: a later block's margin reads
        // samples an earlier block wrote, but only each pixel's own raw
        // sample is read, and that is never changed.
        for (IntRect const& block : buffer.area.DivideIntoBlocks(512))
        {
            // Six matches kInset in the tile function, so its unselected rim falls outside the
            // block except at the image edge.
            IntRect grown = block.Expanded(6);
            grown.Intersect(buffer.area);
            BFImageBuffer H(buffer.organization, grown, 2);
            BFImageBuffer V(buffer.organization, grown, 2);
            if (!H.data || !V.data)
                throw std::bad_alloc();
            CopyArea16(buffer, H, IntRect());
            CopyArea16(buffer, V, IntRect());
            DemosaicBayerHomogeneityTile(options, H, V, pattern, smoothCounts, highlightLevel);
            // Writes back the block without its margin, which belongs to the neighbouring blocks.
            CopyArea16(V, buffer, block);
        }
        return true;
    }
    CfaWorkImage work;
    work.load(buffer, pattern);
    bool ok = !work.failed && (variant == 2 ? AhdWorkImage256(work) : AhdWorkImage512(work));
    // Stored just on success, so a failed load or allocation leaves the buffer as it was.
    if (ok)
        work.store(buffer);
    work.release();
    return ok;
}

/*
 * Builds two full-colour candidates from one Bayer mosaic, one with green interpolated along rows
 * and one along columns, and merges them pixel by pixel. Green comes first, because the red and
 * blue step works on differences from each candidate's own green. Both candidates then go through
 * Lab, where neighbour agreement is counted and optionally summed over a neighbourhood. The last
 * step uses those counts and writes its result into the column candidate, so that candidate's Lab
 * rows have to be taken before its pixels are overwritten.
 */
#include "AhdTileSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "BFImageBuffer.h"
#include "DemosaicSupport.h"
#include "WrapIndex.h"

namespace {

// The pattern is indexed row first, and its one size serves both axes, so it has to be square.
int ColourOf(CfaPattern const& pattern, int x, int y)
{
    int const n = int(pattern.size());
    return pattern[size_t(WrapIndex(y, n))][size_t(WrapIndex(x, n))];
}

// Widened to signed 32 bits so that callers can form negative differences and sums above 65535.
int32_t Sample(BFImageBuffer const& b, int x, int y, int c)
{
    return *TypedSample<uint16_t>(b, x, y, c);
}

// Limits before narrowing; a plain cast would turn -5 into 65531 and 70000 into 4464.
void SetSample(BFImageBuffer& b, int x, int y, int c, int32_t v)
{
    *TypedSample<uint16_t>(b, x, y, c) = uint16_t(std::min(65535, std::max(0, v)));
}

// The missing colour c at (x, y) of out: its green plus the mean difference
// between colour and green at the given neighbours, limited to the range of
// their raw colour samples.
void FillFromDifferences(BFImageBuffer const& source, BFImageBuffer& out, int x, int y, int c,
                         std::initializer_list<std::pair<int, int>> neighbours)
{
    // Example: colour samples 100 and 120 over greens 80 and 90 give differences 20 and 30, mean
    // 25. A pixel whose green is 85 gets 110; one whose green is 200 would get 225 and is held to
    // 120.
    int32_t sum = 0, low = 65535, high = 0;
    for (auto const& d : neighbours)
    {
        int32_t const v = Sample(source, x + d.first, y + d.second, c);
        sum += v - Sample(out, x + d.first, y + d.second, 1);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // The count is cast to a signed type because dividing a negative sum by a size_t would be done
    // unsigned and give a huge value.
    int32_t const estimate = Sample(out, x, y, 1) + sum / int32_t(neighbours.size());
    SetSample(out, x, y, c, std::min(high, std::max(low, estimate)));
}

// Linear interpolation between curve entries, which needs 65536 of them. For t = 0.5 the position
// is 32767.5, so entries 32767 and 32768 are averaged. Values outside 0 to 1 take the end entries.
float LookUp(std::vector<float> const& curve, float t)
{
    float const p = std::min(65535.0f, std::max(0.0f, t * 65535.0f));
    size_t const i = size_t(p);
    size_t const j = std::min<size_t>(i + 1, 65535);
    float const f = p - float(i);
    return curve[i] * (1.0f - f) + curve[j] * f;
}

}  // namespace

// Reads come from source only, so neither output influences the other and the order of pixels
// doesn't matter.
void AhdInterpolateGreenHV(BFImageBuffer const& source, BFImageBuffer& rowOut, BFImageBuffer& columnOut,
                           CfaPattern const& pattern)
{
    CopyArea16(source, rowOut, IntRect());
    CopyArea16(source, columnOut, IntRect());
    IntRect const& a = source.area;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
        {
            // Green pixels are finished already, as the copies above carry their raw value into
            // both outputs.
            int const c = ColourOf(pattern, x, y);
            if (c == 1)
                continue;
            // The estimate reaches two pixels each way, so the last usable row is bottom - 3,
            // which reads bottom - 1.
            if (y < a.top + 2 || y > a.bottom - 3 || x < a.left + 2 || x > a.right - 3)
            {
                // Too near the edge for the estimate: the mean of the greens
                // beside the pixel, so that no sample is left unset.
                int32_t sum = 0, count = 0;
                for (auto const& d : {std::make_pair(-1, 0), std::make_pair(1, 0), std::make_pair(0, -1), std::make_pair(0, 1)})
                    if (x + d.first >= a.left && x + d.first < a.right && y + d.second >= a.top && y + d.second < a.bottom)
                    {
                        sum += Sample(source, x + d.first, y + d.second, 1);
                        ++count;
                    }
                // The count stays zero only when no direct neighbour lies inside the area, as in a
                // single-pixel one; the copied value then remains.
                if (count > 0)
                {
                    SetSample(rowOut, x, y, 1, sum / count);
                    SetSample(columnOut, x, y, 1, sum / count);
                }
                continue;
            }
            // The mean of the two greens, corrected by how far the pixel's own colour departs from
            // the same colour two steps away. With greens 100 and 120, centre 200 and outer
            // samples 190 and 190, this is 210 - 95 = 115.
            auto estimate = [&](int dx, int dy) {
                int32_t const g0 = Sample(source, x - dx, y - dy, 1);
                int32_t const g1 = Sample(source, x + dx, y + dy, 1);
                int32_t const v = ((g0 + g1 + Sample(source, x, y, c)) >> 1) -
                                  ((Sample(source, x - 2 * dx, y - 2 * dy, c) + Sample(source, x + 2 * dx, y + 2 * dy, c)) >> 2);
                // Holding the value between the two greens stops a strong colour edge from
                // overshooting.
                return std::min(std::max(g0, g1), std::max(std::min(g0, g1), v));
            };
            SetSample(rowOut, x, y, 1, estimate(1, 0));
            SetSample(columnOut, x, y, 1, estimate(0, 1));
        }
}

// Needs the greens from AhdInterpolateGreenHV in place. Only red and blue are written here, so the
// greens being read never change during the pass. The outermost ring is skipped because its
// neighbours would fall outside the area.
void AhdInterpolateRedBlueHV(BFImageBuffer const& source, BFImageBuffer& rowOut, BFImageBuffer& columnOut,
                             CfaPattern const& pattern)
{
    IntRect const& a = source.area;
    for (BFImageBuffer* out : {&rowOut, &columnOut})
        for (int y = a.top + 1; y <= a.bottom - 2; ++y)
            for (int x = a.left + 1; x <= a.right - 2; ++x)
            {
                int const c = ColourOf(pattern, x, y);
                if (c == 1)
                {
                    // Red and blue lie left and right, or above and below.
                    int const side = ColourOf(pattern, x + 1, y);
                    FillFromDifferences(source, *out, x, y, side, {{-1, 0}, {1, 0}});
                    // With red as 0 and blue as 2, subtracting from 2 swaps one for the other.
                    FillFromDifferences(source, *out, x, y, 2 - side, {{0, -1}, {0, 1}});
                }
                else if (c == 0 || c == 2)
                    FillFromDifferences(source, *out, x, y, 2 - c, {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}});
            }
}

void RgbRowsToLab64(DemosaicOptions const& options, BFImageBuffer const& buffer, std::vector<int32_t>& out,
                    int firstRow, int lastRow, std::vector<int32_t> const& carried, int carriedRows)
{
    IntRect const& a = buffer.area;
    int const width = a.Width();
    int const rows = std::max(0, lastRow - firstRow + 1);
    out.assign(size_t(rows) * size_t(width) * 3, 0);
    // The carried count is limited to the rows wanted and to the whole rows that carried really
    // holds, so the copy cannot overrun either vector. The inner maximum avoids dividing by zero
    // at width 0.
    carriedRows = std::max(0, std::min({carriedRows, rows, int(carried.size() / (size_t(std::max(width, 1)) * 3))}));
    std::copy(carried.begin(), carried.begin() + std::ptrdiff_t(size_t(carriedRows) * size_t(width) * 3), out.begin());
    std::vector<float> const& f = options.labCurve;
    // LookUp reads up to index 65535. With a shorter curve the rows that were not carried stay
    // zero.
    if (f.size() < 65536)
        return;
    for (int r = carriedRows; r < rows; ++r)
        for (int x = 0; x < width; ++x)
        {
            uint16_t const* p = TypedSample<uint16_t>(buffer, a.left + x, firstRow + r, 0);
            // Linear RGB to XYZ with sRGB primaries, divided by the D65 white point. White
            // therefore gives X, Y and Z of about 1, and neutral greys give nearly equal values,
            // leaving a and b near zero.
            float const red = p[0] / 65535.0f, green = p[1] / 65535.0f, blue = p[2] / 65535.0f;
            float const X = (0.4124564f * red + 0.3575761f * green + 0.1804375f * blue) / 0.95047f;
            float const Y = 0.2126729f * red + 0.7151522f * green + 0.072175f * blue;
            float const Z = (0.0193339f * red + 0.119192f * green + 0.9503041f * blue) / 1.08883f;
            float const fx = LookUp(f, X), fy = LookUp(f, Y), fz = LookUp(f, Z);
            int32_t* lab = &out[(size_t(r) * size_t(width) + size_t(x)) * 3];
            // The factors are the usual 116, 500 and 200 of the Lab formulas times 64, so fy = 1
            // stores L = 100 as 6400.
            lab[0] = int32_t(64.0f * (116.0f * fy - 16.0f));
            lab[1] = int32_t(32000.0f * (fx - fy));
            lab[2] = int32_t(12800.0f * (fy - fz));
        }
}

void AhdHomogeneityMap(std::vector<int32_t> const& rowLab, std::vector<int32_t> const& columnLab,
                       std::vector<int32_t>& out, int width, int rows)
{
    out.assign(size_t(std::max(0, width)) * size_t(std::max(0, rows)) * 2, 0);
    auto at = [width](int x, int y) { return (size_t(y) * size_t(width) + size_t(x)) * 3; };
    // The order left, right, up, down matters: the limits below use entries 0 and 1 for the row
    // and 2 and 3 for the column.
    int const dx[4] = {-1, 1, 0, 0};
    int const dy[4] = {0, 0, -1, 1};
    for (int y = 1; y <= rows - 2; ++y)
        for (int x = 1; x <= width - 2; ++x)
        {
            // 64 bits are needed for the squares: a difference of 50000 squares to 2500000000,
            // beyond int32_t.
            int64_t lum[2][4], chroma[2][4];
            for (int d = 0; d < 2; ++d)
            {
                std::vector<int32_t> const& lab = d == 0 ? rowLab : columnLab;
                int32_t const* c = &lab[at(x, y)];
                for (int k = 0; k < 4; ++k)
                {
                    int32_t const* n = &lab[at(x + dx[k], y + dy[k])];
                    lum[d][k] = std::llabs(int64_t(c[0]) - n[0]);
                    int64_t const da = int64_t(c[1]) - n[1], db = int64_t(c[2]) - n[2];
                    chroma[d][k] = da * da + db * db;
                }
            }
            // The row-wise image is trusted along its row, the column-wise
            // one along its column.
            int64_t const lumLimit = std::min(std::max(lum[0][0], lum[0][1]), std::max(lum[1][2], lum[1][3]));
            // Squared distances keep the same order as distances, so no root is taken. If the
            // row-wise image has 9 and 16 left and right, and the column-wise one 4 and 25 up and
            // down, the limit is min(16, 25) = 16.
            int64_t const chromaLimit =
                std::min(std::max(chroma[0][0], chroma[0][1]), std::max(chroma[1][2], chroma[1][3]));
            for (int d = 0; d < 2; ++d)
            {
                // A neighbour has to pass both limits to count, so the result runs from 0 to 4.
                int32_t count = 0;
                for (int k = 0; k < 4; ++k)
                    count += lum[d][k] <= lumLimit && chroma[d][k] <= chromaLimit;
                out[(size_t(y) * size_t(width) + size_t(x)) * 2 + size_t(d)] = count;
            }
        }
}

void AhdHomogeneityCounts(std::vector<int32_t> const& pairs, std::vector<uint8_t>& out, int width, int rows,
                          bool smooth)
{
    size_t const n = size_t(std::max(0, width)) * size_t(std::max(0, rows));
    out.assign(n * 2, 0);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            for (int d = 0; d < 2; ++d)
            {
                // Without smoothing both loops run once and the pair is copied. At the strip's
                // border fewer terms are added, but equally few for both directions, so comparing
                // the two stays fair.
                int32_t sum = 0;
                for (int j = smooth ? -1 : 0; j <= (smooth ? 1 : 0); ++j)
                    for (int i = smooth ? -1 : 0; i <= (smooth ? 1 : 0); ++i)
                        if (x + i >= 0 && x + i < width && y + j >= 0 && y + j < rows)
                            sum += pairs[(size_t(y + j) * size_t(width) + size_t(x + i)) * 2 + size_t(d)];
                // Counts from AhdHomogeneityMap sum to at most 9 * 4 = 36; the limit protects the
                // byte if larger values are passed in.
                out[(size_t(y) * size_t(width) + size_t(x)) * 2 + size_t(d)] = uint8_t(std::min(255, sum));
            }
}

void AhdSelectDirection(BFImageBuffer const& rowImage, BFImageBuffer& columnImage, uint8_t const* counts,
                        int firstRow, int lastRow, int32_t threshold)
{
    IntRect const& a = rowImage.area;
    int const width = a.Width();
    for (int y = firstRow; y <= lastRow; ++y)
        for (int x = a.left; x < a.right; ++x)
        {
            // Counts are addressed relative to firstRow and the left edge, while the images take
            // absolute coordinates.
            uint8_t const* c = counts + (size_t(y - firstRow) * size_t(width) + size_t(x - a.left)) * 2;
            uint16_t const* h = TypedSample<uint16_t>(rowImage, x, y, 0);
            uint16_t* v = TypedSample<uint16_t>(columnImage, x, y, 0);
            // Weighted towards green in integers: samples 1000, 2000 and 3000 give 18000 / 10 =
            // 1800.
            int32_t const luminance = (3 * int32_t(h[0]) + 6 * int32_t(h[1]) + int32_t(h[2])) / 10;
            // Brightness is tested first, so at or above the threshold the two candidates are
            // averaged whatever their counts. A larger column count needs no branch, since the
            // result is already in place.
            if (luminance >= threshold || c[0] == c[1])
                for (int k = 0; k < 3; ++k)
                    v[k] = uint16_t((int32_t(h[k]) + int32_t(v[k])) >> 1);
            else if (c[0] > c[1])
                for (int k = 0; k < 3; ++k)
                    v[k] = h[k];
        }
}

/*
 * Rewrites 16-bit interleaved RGB pixels in place, either along a cubic contrast curve or as an
 * unsharp mask. Local contrast and sharpening first fill a summed-area table from the untouched
 * image, then walk the pixels and take each box mean from the table with four reads, whatever the
 * radius. Because the means come from the table and not from the image, pixels already rewritten
 * do not affect their neighbours; the table must therefore be complete before the first write. The
 * overloads without a table argument pass a temporary one to those that do the work.
 */
#include "ContrastAndSharpening.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "BFImageBuffer.h"
#include "RawSampleMath.h"

namespace {

// The pixel loops index samples 0 to 2 and advance a uint16_t pointer by pixelStep, so the layout
// must be interleaved, with at least three samples per pixel.
bool IsRgb16(BFImageBuffer const& b)
{
    return b.bytesPerSample == 2 && !b.IsPlanar() && b.pixelStep >= 3;
}

uint16_t* Row16(BFImageBuffer const& b, int y)
{
    return static_cast<uint16_t*>(b(Vector2<int>(b.area.left, y), 0));
}

// Sum over area rows j0..j1 and columns i0..i1 (j0, i0 >= 1).
struct BoxSums
{
    // Held by reference: the table must outlive this object and must not be resized while it is in
    // use.
    std::vector<RgbSum> const& table;
    int64_t width;

    RgbSum at(int64_t j, int64_t i) const { return table[size_t(j * width + i)]; }

    // Takes the sum up to the lower right corner, removes the part left of the box and the part
    // above it, and adds back the corner removed twice. For rows and columns 1..21 that is at(21,
    // 21) - at(21, 0) - at(0, 21) + at(0, 0), which is why both start indices must be at least 1.
    RgbSum sum(int64_t j0, int64_t i0, int64_t j1, int64_t i1) const
    {
        RgbSum const a = at(j1, i1), b = at(j1, i0 - 1), c = at(j0 - 1, i1), d = at(j0 - 1, i0 - 1);
        return RgbSum{a.r - b.r - c.r + d.r, a.g - b.g - c.g + d.g, a.b - b.b - c.b + d.b};
    }
};

struct ContrastCurve
{
    double s, p, l, q;

    ContrastCurve(float strength, float pivot) : s(strength), p(pivot)
    {
        // The curve is l x^3 + s x^2 + q x. Choosing q so that l + s + q = 1 fixes f(1) = 1, and
        // this l then makes f(p) = p. With s = 1 and p = 0.5, l = -2/3 and q = 2/3, so f(0.5) =
        // ((-1/3 + 1) x 0.5 + 2/3) x 0.5 = 0.5.
        l = -s / (p + 1.0);
        q = (1.0 - l) - s;
    }

    float operator()(float x) const
    {
        if (x <= 0.0f)
            return 0.0f;
        if (x >= 1.0f)
            return 1.0f;
        double const xd = x;
        return float(((l * xd + s) * xd + q) * xd);
    }
};

// Curves the largest and smallest channel and interpolates the middle one, so
// that the hue stays; writes floor(f x 65535) to the pixel.
void CurvePixel(uint16_t* px, ContrastCurve const& curve)
{
    float const x[3] = {float(px[0]) / 65535.0f, float(px[1]) / 65535.0f, float(px[2]) / 65535.0f};
    float f[3] = {curve(x[0]), curve(x[1]), curve(x[2])};
    float const mx = std::max(x[0], std::max(x[1], x[2]));
    float const mn = std::min(x[0], std::min(x[1], x[2]));
    // With equal channels the three curved values are equal already, and the division by mx - mn
    // below would be by zero.
    if (mx != mn)
    {
        int hi, lo, mid;
        // Ties need no case of their own: for 0.8, 0.8, 0.2 the second test matches, green becomes
        // the middle channel at relative position 1 and so gets red's curved value.
        if (x[0] == mx && x[1] == mn)
            hi = 0, lo = 1, mid = 2;
        else if (x[0] == mx && x[2] == mn)
            hi = 0, lo = 2, mid = 1;
        else if (x[1] == mx && x[0] == mn)
            hi = 1, lo = 0, mid = 2;
        else if (x[1] == mx && x[2] == mn)
            hi = 1, lo = 2, mid = 0;
        else if (x[2] == mx && x[0] == mn)
            hi = 2, lo = 0, mid = 1;
        else
            hi = 2, lo = 1, mid = 0;
        f[mid] = (f[hi] - f[lo]) * ((x[mid] - mn) / (mx - mn)) + f[lo];
    }
    for (int c = 0; c < 3; ++c)
        px[c] = FloorToSample(f[c] * 65535.0f);
}

}  // namespace

namespace {

template <typename Sample>
void FillSummedAreaTable(BFImageBuffer const& image, std::vector<RgbSum>& table, int64_t w, int64_t h)
{
    for (int64_t j = 0; j < h; ++j)
    {
        auto const* p = static_cast<Sample const*>(image(Vector2<int>(image.area.left, int(image.area.top + j)), 0));
        RgbSum* out = &table[size_t(j * w)];
        RgbSum const* above = j > 0 ? &table[size_t((j - 1) * w)] : nullptr;
        // Running sum of the current row. Adding the finished element above it gives the whole
        // rectangle in one pass; the first row has nothing above and stores the running sum
        // itself.
        RgbSum acc;
        for (int64_t i = 0; i < w; ++i, p += image.pixelStep)
        {
            acc.r += p[0];
            acc.g += p[1];
            acc.b += p[2];
            out[i] = above ? RgbSum{above[i].r + acc.r, above[i].g + acc.g, above[i].b + acc.b} : acc;
        }
    }
}

}  // namespace

void BuildRgbSummedAreaTable(BFImageBuffer const& image, std::vector<RgbSum>& table)
{
    int64_t const w = image.Width();
    int64_t const h = image.Height();
    table.resize(size_t(w) * size_t(h));
    if (w == 0 || h == 0)
        return;
    if (image.bytesPerSample == 2)
        FillSummedAreaTable<uint16_t>(image, table, w, h);
    else
        FillSummedAreaTable<uint8_t>(image, table, w, h);
}

bool AdjustContrast16(BFImageBuffer& image, int pivot, int parameter, bool local)
{
    std::vector<RgbSum> table;
    return AdjustContrast16(image, pivot, parameter, local, table);
}

bool AdjustContrast16(BFImageBuffer& image, int pivot, int parameter, bool local, std::vector<RgbSum>& table)
{
    if (!IsRgb16(image))
        return false;
    if (parameter == 100)
        return true;
    float const a = float(pivot);
    // A parameter of 133 gives a strength of about 0.99, and one below 100 a negative strength.
    // The cap equals 1 + 1/p for p = a / 65535, the strength at which the global curve's linear
    // term q reaches 0; beyond it the curve would dip below zero near black. A pivot of 13107 (p =
    // 0.2) caps the strength at 6.
    float const strength = std::min((65535.0f + a) / a, (float(int64_t(parameter) - 100)) / 33.3f);
    int64_t const w = image.Width();
    int64_t const h = image.Height();
    int64_t const step = image.pixelStep;
    if (!local)
    {
        ContrastCurve const curve(strength, a / 65535.0f);
        for (int64_t y = 0; y < h; ++y)
        {
            uint16_t* p = Row16(image, int(image.area.top + y));
            for (int64_t x = 0; x < w; ++x, p += step)
                CurvePixel(p, curve);
        }
        return true;
    }
    if (w == 0 || h == 0)
        return false;
    // 22 = 11 + 10 + 1 is the smallest side that leaves a pixel to change, the one at index 11.
    if (w < 22 || h < 22)
        return true;
    BuildRgbSummedAreaTable(image, table);
    BoxSums const box{table, w};
    // The box reaches 10 pixels each way, and its sum also reads the row and column just before
    // it, hence 11 at the top and left but 10 at the bottom and right.
    for (int64_t y = 11; y < h - 10; ++y)
    {
        uint16_t* p = Row16(image, int(image.area.top + y)) + 11 * step;
        for (int64_t x = 11; x < w - 10; ++x, p += step)
        {
            RgbSum const s = box.sum(y - 10, x - 10, y + 10, x + 10);
            float const mr = float(s.r) / 441.0f;
            float const mg = float(s.g) / 441.0f;
            float const mb = float(s.b) / 441.0f;
            float const localPivot = ((0.3f * mr + 0.6f * mg) + 0.1f * mb) / 65535.0f;
            // The pivot differs from pixel to pixel, so the curve's coefficients are worked out
            // anew for each one.
            CurvePixel(p, ContrastCurve(strength, localPivot));
        }
    }
    return true;
}

bool SharpenThreeBox16(BFImageBuffer& image, int strength, int smallRadius, int largeRadius)
{
    std::vector<RgbSum> table;
    return SharpenThreeBox16(image, strength, smallRadius, largeRadius, table);
}

bool SharpenThreeBox16(BFImageBuffer& image,
                       int strength,
                       int smallRadius,
                       int largeRadius,
                       std::vector<RgbSum>& table)
{
    if (!IsRgb16(image))
        return false;
    if (strength == 100)
        return true;
    int64_t const w = image.Width();
    int64_t const h = image.Height();
    if (w == 0 || h == 0)
        return false;
    int64_t const r = smallRadius >= 2 ? smallRadius : 1;
    // At least r + 2, so that the middle radius lies strictly between the other two: r = 1 gives
    // at least R = 3 and m = 2.
    int64_t const bigR = std::max<int64_t>(largeRadius, r + 2);
    int64_t const m = (r + bigR) / 2;
    if (w < 2 * bigR + 2 || h < 2 * bigR + 2)
        return true;  // no pixel far enough from the edges
    // Smaller boxes weigh more. Dividing by the total makes the weights add up to 1, so a flat
    // area blurs to itself and keeps its value apart from rounding. For radii 1, 2 and 3 the
    // weights are about 0.49, 0.29 and 0.22.
    float const pS = std::pow(float(bigR) / float(r), 0.73f);
    float const pM = std::pow(float(bigR) / float(m), 0.73f);
    float const total = (pS + pM) + 1.0f;
    float const wS = pS / total;
    float const wM = pM / total;
    float const wL = 1.0f / total;
    // Strength 150 gives 0.5: a sample of 1000 over a blur of 900 becomes 1050. Below 100 the
    // amount is negative and moves the sample towards the blur.
    float const amount = (float(strength) - 100.0f) / 100.0f;
    int64_t const radii[3] = {r, m, bigR};
    float areas[3];
    for (int k = 0; k < 3; ++k)
        areas[k] = float((2 * radii[k] + 1) * (2 * radii[k] + 1));

    BuildRgbSummedAreaTable(image, table);
    BoxSums const box{table, w};
    int64_t const step = image.pixelStep;
    for (int64_t y = bigR + 1; y < h - bigR; ++y)
    {
        uint16_t* p = Row16(image, int(image.area.top + y)) + (bigR + 1) * step;
        for (int64_t x = bigR + 1; x < w - bigR; ++x, p += step)
        {
            float means[3][3];
            for (int k = 0; k < 3; ++k)
            {
                RgbSum const s = box.sum(y - radii[k], x - radii[k], y + radii[k], x + radii[k]);
                means[k][0] = float(s.r) / areas[k];
                means[k][1] = float(s.g) / areas[k];
                means[k][2] = float(s.b) / areas[k];
            }
            for (int c = 0; c < 3; ++c)
            {
                float const v = float(p[c]);
                float const blur = means[0][c] * wS + means[1][c] * wM + means[2][c] * wL;
                p[c] = TruncateToSample(v + (v - blur) * amount);
            }
        }
    }
    return true;
}

/*
 * Demosaics a Bayer work image by estimating green minus red or blue along rows and columns,
 * smoothing both estimates and fusing them by their error variances. Everything runs on one
 * bordered float grid with six values per cell, whose planes change meaning between passes, so the
 * passes must keep their order. Three rounds of median filtering then refine the colour
 * differences. The image itself is written only at the end and only in its missing samples, which
 * is why the raw samples can be read again midway.
 */
#include "BayerLmmse.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "CfaWorkImage.h"

namespace {

// Must stay even so that the two-pixel Bayer period has the same phase in grid and image
// coordinates. The loop limits W + 16, W + 18 and W + 19 are tied to this value: they equal Wp -
// 4, Wp - 2 and Wp - 1.
constexpr int kBorder = 10;

float Median9(float* v)
{
    // Reorders v, which must hold nine values; only the fifth smallest is certain to be in place
    // afterwards.
    std::nth_element(v, v + 4, v + 9);
    return v[4];
}

}  // namespace

bool DemosaicBayerLmmse(CfaWorkImage& work, bool applySrgbCurve)
{
    if (!work.rgb)
        return false;
    int const W = std::max(0, work.width);
    int const H = std::max(0, work.height);
    int const Hp = H + 2 * kBorder;
    int const Wp = W + 2 * kBorder;
    size_t const cells = size_t(Hp) * size_t(Wp);
    // Zero-initialised on purpose: the border is read as black, and cells that a pass does not
    // reach count as 0. The curve table shares the allocation, behind the six planes.
    std::unique_ptr<float[]> grid(new (std::nothrow) float[cells * 6 + (applySrgbCurve ? 65536 : 0)]());
    if (!grid)
        return false;
    float* curve = applySrgbCurve ? grid.get() + cells * 6 : nullptr;
    if (curve)
        for (int i = 0; i < 65536; ++i)
        {
            float const t = float(i) / 65535.0f;
            // The sRGB encoding curve, tabulated for each possible 16-bit sample; with or without
            // it the samples lie in 0..1.
            curve[i] = t <= 0.0031308f ? 12.92f * t : 1.055f * float(std::pow(double(t), 1.0 / 2.4)) - 0.055f;
        }
    auto S = [&](int k, int r, int c) -> float& { return grid[(size_t(r) * size_t(Wp) + size_t(c)) * 6 + size_t(k)]; };
    int const P = work.patternSize;
    auto colour = [&](int r, int c) { return work.pattern[size_t(r % P)][size_t(c % P)]; };
    uint16_t* rgb = work.rgb.get();
    auto sample = [&](int y, int x) {
        uint16_t const s = rgb[(size_t(y) * size_t(W) + size_t(x)) * 3 + size_t(work.pattern[size_t(y % P)][size_t(x % P)])];
        return curve ? curve[s] : float(s) / 65535.0f;
    };

    // Pass 1: the mosaic, zero in the border.
    for (int r = kBorder; r < H + kBorder; ++r)
        for (int c = kBorder; c < W + kBorder; ++c)
            S(4, r, c) = sample(r - kBorder, c - kBorder);

    // Pass 2: directional colour differences.
    auto X = [&](int r, int c) { return S(4, r, c); };
    for (int r = 2; r <= Hp - 3; ++r)
    {
        // Green is 1 while red and blue are 0 and 2, so the low bit moves the start to the first
        // red or blue column, and steps of 2 stay on that colour.
        for (int c = 2 + (colour(r, 2) & 1); c < W + 18; c += 2)
        {
            float const D = 0.0625f * (X(r - 1, c - 1) + X(r - 1, c + 1) + X(r + 1, c - 1) + X(r + 1, c + 1)) +
                            0.25f * X(r, c);
            auto estimate = [&](float far1, float near1, float near2, float far2) {
                float h = -0.25f * (far1 + far2) + 0.5f * (X(r, c) + near1 + near2);
                // 0.5h + D equals (red + 2 green + blue) / 4, a local luminance. Where the sample
                // exceeds 1.75 times that, the estimate is held between its two green neighbours
                // to stop overshoot. With centre 0.5, greens 0.3 and 0.4, far samples 0.45 and
                // diagonals 0.2, h is 0.375, the limit is 0.634 and the difference is -0.125.
                if (X(r, c) > 1.75f * (0.5f * h + D))
                    h = std::min(std::max(h, std::min(near1, near2)), std::max(near1, near2));
                else
                    h = std::min(std::max(h, 0.0f), 1.0f);
                return h - X(r, c);
            };
            S(0, r, c) = estimate(X(r, c - 2), X(r, c - 1), X(r, c + 1), X(r, c + 2));
            S(1, r, c) = estimate(X(r - 2, c), X(r - 1, c), X(r + 1, c), X(r + 2, c));
        }
        for (int c = 2 + (colour(r, 3) & 1); c < W + 18; c += 2)
        {
            auto difference = [&](float far1, float near1, float near2, float far2) {
                // v is the negated estimate of the row's or column's other colour, so adding the
                // green sample gives green minus colour. The sign matches that at red and blue
                // sites, which lets the next pass filter across both.
                float const v = 0.25f * (far1 + far2) - 0.5f * (near1 + X(r, c) + near2);
                return std::min(std::max(v, -1.0f), 0.0f) + X(r, c);
            };
            S(0, r, c) = difference(X(r, c - 2), X(r, c - 1), X(r, c + 1), X(r, c + 2));
            S(1, r, c) = difference(X(r - 2, c), X(r - 1, c), X(r + 1, c), X(r + 2, c));
        }
    }

    // Pass 3: the 9-tap Gaussian along each direction.
    float const h[5] = {0.2041637f, 0.18017383f, 0.12383155f, 0.06628225f, 0.027630553f};
    for (int r = 4; r <= Hp - 5; ++r)
        for (int c = 4; c <= Wp - 5; ++c)
        {
            float a = h[0] * S(0, r, c);
            float b = h[0] * S(1, r, c);
            for (int k = 1; k <= 4; ++k)
            {
                a += h[k] * (S(0, r, c + k) + S(0, r, c - k));
                b += h[k] * (S(1, r + k, c) + S(1, r - k, c));
            }
            S(2, r, c) = a;
            S(3, r, c) = b;
        }

    // Pass 4: fusion at red and blue sites.
    for (int r = 4; r <= Hp - 5; ++r)
        for (int c = 4 + (colour(r, 4) & 1); c < W + 16; c += 2)
        {
            auto fuse = [&](int raw, int smooth, int dr, int dc, float& x, float& v) {
                float m = 0.0f;
                for (int k = -4; k <= 4; ++k)
                    m += S(smooth, r + k * dr, c + k * dc);
                m /= 9.0f;
                // The small start values keep the divisions defined in flat areas, where both sums
                // would be 0.
                float vx = 1e-7f;
                float vn = 1e-7f;
                for (int k = -4; k <= 4; ++k)
                {
                    float const s = S(smooth, r + k * dr, c + k * dc);
                    vx += (s - m) * (s - m);
                    float const e = S(raw, r + k * dr, c + k * dc) - s;
                    vn += e * e;
                }
                // The spread of the smoothed values counts as signal, the raw deviation from them
                // as noise. With vx = 3, vn = 1, raw 0.2 and smoothed 0.1, x is 0.175 and v is
                // 0.75. The sums are not divided by 9, as that factor cancels in both weightings.
                x = (S(raw, r, c) * vx + S(smooth, r, c) * vn) / (vx + vn);
                v = vx * vn / (vx + vn);
            };
            float xh = 0, vh = 0, xv = 0, vv = 0;
            fuse(0, 2, 0, 1, xh, vh);
            fuse(1, 3, 1, 0, xv, vv);
            // Each direction is weighted by the other's variance, so the more certain one
            // dominates: vh = 0.75 and vv = 0.25 give the columns three quarters. Plane 4 can be
            // overwritten because the mosaic in it is no longer needed here.
            S(4, r, c) = (xh * vv + xv * vh) / (vh + vv);
        }

    // Pass 5: samples, and green at red and blue sites.
    for (int r = 0; r < Hp; ++r)
        for (int c = 0; c < Wp; ++c)
        {
            int const k = colour(r, c);
            bool const inside = r >= kBorder && r < H + kBorder && c >= kBorder && c < W + kBorder;
            float const value = inside ? sample(r - kBorder, c - kBorder) : 0.0f;
            // From here on planes 0, 1 and 2 are red, green and blue, replacing the directional
            // differences.
            S(k, r, c) = value;
            if (k != 1)
                S(1, r, c) = value + S(4, r, c);
        }

    // Pass 6: red and blue at green sites.
    for (int r = 1; r <= Hp - 2; ++r)
    {
        int const s = 1 + (colour(r, 2) & 1);
        // k is the colour beside the green site in its row; 2 - k is the one above and below it.
        int const k = colour(r, s + 1);
        for (int c = s; c < W + 19; c += 2)
        {
            S(k, r, c) = (S(k, r, c - 1) - S(1, r, c - 1) + S(k, r, c + 1) - S(1, r, c + 1)) * 0.5f + S(1, r, c);
            S(2 - k, r, c) =
                (S(2 - k, r - 1, c) - S(1, r - 1, c) + S(2 - k, r + 1, c) - S(1, r + 1, c)) * 0.5f + S(1, r, c);
        }
    }
    // Pass 7: the opposite colour at red and blue sites.
    for (int r = 1; r <= Hp - 2; ++r)
    {
        int const s = 1 + (colour(r, 1) & 1);
        int const d = 2 - colour(r, s);
        // The four neighbours are green sites whose colour d was filled in by pass 6, so this pass
        // cannot run earlier.
        for (int c = s; c < W + 19; c += 2)
            S(d, r, c) = (S(d, r - 1, c) - S(1, r - 1, c) + S(d, r, c - 1) - S(1, r, c - 1) + S(d, r, c + 1) -
                          S(1, r, c + 1) + S(d, r + 1, c) - S(1, r + 1, c)) *
                             0.25f +
                         S(1, r, c);
    }

    // Refinement.
    auto median = [&](int from) {
        for (int r = 1; r <= Hp - 2; ++r)
            for (int c = 1; c <= Wp - 2; ++c)
            {
                float v[9];
                int i = 0;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc)
                        v[i++] = S(from, r + dr, c + dc);
                // Goes to plane 4, since filtering in place would feed medians into later windows.
                // The outermost ring of plane 4 is not written and stays 0.
                S(4, r, c) = Median9(v);
            }
    };
    // Each round stores the median-filtered red minus green in plane 3 and blue minus green in
    // plane 5, then rebuilds the missing colours from them. Raw samples inside the image are not
    // altered.
    for (int round = 0; round < 3; ++round)
    {
        for (size_t i = 0; i < cells; ++i)
            grid[i * 6 + 3] = grid[i * 6 + 0] - grid[i * 6 + 1];
        median(3);
        for (size_t i = 0; i < cells; ++i)
            grid[i * 6 + 3] = grid[i * 6 + 4];
        for (size_t i = 0; i < cells; ++i)
            grid[i * 6 + 5] = grid[i * 6 + 2] - grid[i * 6 + 1];
        median(5);
        for (size_t i = 0; i < cells; ++i)
            grid[i * 6 + 5] = grid[i * 6 + 4];
        for (int r = 0; r < Hp; ++r)
        {
            for (int c = colour(r, 1) & 1; c < Wp; c += 2)
            {
                S(0, r, c) = S(3, r, c) + S(1, r, c);
                S(2, r, c) = S(1, r, c) + S(5, r, c);
            }
            int const first = colour(r, 0) & 1;
            int const k = colour(r, first);
            for (int c = first; c < Wp; c += 2)
            {
                // For a red site (k = 0) this sets blue from plane 5, for a blue site (k = 2) red
                // from plane 3.
                S(2 - k, r, c) = S(1, r, c) + S(5 - k, r, c);
                // The colour just rebuilt gives back the old green, so the result averages that
                // with the own sample minus its median difference. For red 0.5, difference 0.1 and
                // old green 0.44 it is (0.4 + 0.44) / 2 = 0.42. It must follow the line above,
                // which needs the old green.
                S(1, r, c) = ((S(0, r, c) - S(3, r, c)) + S(2, r, c) - S(5, r, c)) * 0.5f;
            }
        }
    }

    // Write back the two missing samples of every pixel.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            int const k = work.pattern[size_t(y % P)][size_t(x % P)];
            uint16_t* p = rgb + (size_t(y) * size_t(W) + size_t(x)) * 3;
            for (int ch = 0; ch < 3; ++ch)
            {
                if (ch == k)
                    continue;
                float v = S(ch, y + kBorder, x + kBorder);
                // Undoes the sRGB curve, so the new samples are on the same scale as the raw ones
                // beside them.
                if (curve)
                    v = v <= 0.04045f ? v / 12.92f : float(std::pow((double(v) + 0.055) / 1.055, 2.4));
                float const scaled = std::trunc(v * 65535.0f + 0.5f);
                // Limits before the cast, which is undefined out of range; NaN fails both
                // comparisons and becomes 0.
                p[ch] = scaled >= 65535.0f ? 65535 : (!(scaled > 0.0f) ? 0 : uint16_t(scaled));
            }
        }
    return true;
}

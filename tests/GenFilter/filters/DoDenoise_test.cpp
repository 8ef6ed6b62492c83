// The gradient-pyramid denoise and its parts: edge fields, resampling, chroma
// tone, the recursive smoothing and the recombination.
#include "DoDenoise.h"

#include "BFImageBuffer.h"
#include "DenoisePlanes.h"
#include "DetailWorkingImage.h"
#include "DummyAbortTester.h"
#include "EdgeStrengthFields.h"
#include "GradPyrDenoise.h"
#include "HalfSizeResampling.h"
#include "PrepareChromaTone.h"
#include "ProgressUpdateSink.h"
#include "RenderAbortException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <utility>

namespace
{

struct RecordedProgress : ProgressUpdateSink
{
    void UpdateProgress(double fraction) override { steps.push_back(fraction); }
    std::vector<double> steps;
};

// Aborts at the given poll.
struct AbortAt : AbortTester
{
    explicit AbortAt(int poll) : at(poll) {}
    bool AbortRequested() override { return ++polls >= at; }
    int at;
    int polls = 0;
};

BFImageBufferPtr yuvImage(IntRect const& area)
{
    return std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), area, 4);
}

// A noisy Y, U, V image: a step edge with colour, plus noise.
BFImageBufferPtr noisyImage(IntRect const& area, unsigned seed, float sigma = 0.03f)
{
    auto image = yuvImage(area);
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, sigma);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            float* p = TypedSample<float>(*image, x, y, 0);
            bool const right = x > (area.left + area.right) / 2;
            p[0] = (right ? 0.7f : 0.3f) + noise(random);
            p[1] = (right ? 0.05f : -0.05f) + noise(random);
            p[2] = noise(random);
        }
    return image;
}

float* at(BFImageBufferPtr const& image, int x, int y)
{
    return TypedSample<float>(*image, x, y, 0);
}

TEST(PrepareChromaTone, GreysAndNegatives)
{
    float const in[9] = {0, 0, 0, 1, 0, 0, -0.5f, 0, 0};
    float out[9];
    PrepareChromaTone(in, out, 3);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_NEAR(out[3], 0.99999934f, 2e-6f);
    EXPECT_NEAR(out[4], 0.0f, 1e-6f);
    EXPECT_NEAR(out[5], 0.0f, 1e-6f);
    EXPECT_NEAR(out[6], -0.5f, 1e-6f);  // negative RGB passes unchanged
}

TEST(EdgeStrengthFields, DifferencesSmoothingAndBrightness)
{
    int const w = 6, h = 5;
    std::vector<float> flat(size_t(w * h), 0.4f);
    std::vector<EdgePair> P(size_t(w * h)), Q(size_t(w * h));
    ComputeLumaGradients(flat.data(), P, Q, w, h);
    for (size_t i = 0; i < P.size(); ++i)
        EXPECT_TRUE(P[i].x == 0 && P[i].y == 0 && Q[i].x == 0 && Q[i].y == 0) << i;

    // A single row has no lower neighbour: nothing is written.
    std::vector<float> row = {0, 1, 0, 1};
    std::vector<EdgePair> p1(4), q1(4);
    ComputeLumaGradients(row.data(), p1, q1, 4, 1);
    for (EdgePair const& e : p1)
        EXPECT_EQ(e.x, 0.0f);

    // 3 x 2 (no smoothing): P(0, 1) = (|Y(0,2) - Y(0,1)|, |Y(1,1) - Y(0,1)|),
    // scaled by 0.5 Y(0,1) + 0.5.
    std::vector<float> small = {0.0f, 1.0f, 0.5f, -1.0f, 0.2f, 0.9f};
    std::vector<EdgePair> p2(6), q2(6);
    ComputeLumaGradients(small.data(), p2, q2, 3, 2);
    EXPECT_FLOAT_EQ(p2[1].x, 0.5f * 1.0f);
    EXPECT_FLOAT_EQ(p2[1].y, 0.8f * 1.0f);
    EXPECT_FLOAT_EQ(q2[1].x, 0.1f * 1.0f);
    EXPECT_FLOAT_EQ(q2[1].y, 2.0f * 1.0f);
    EXPECT_EQ(p2[0].x, 0.0f);

    // The five-tap smoothing keeps the total of an impulse and its symmetry.
    std::vector<EdgePair> field(size_t(7 * 7));
    field[size_t(3 * 7 + 3)] = {1.0f, 2.0f};
    SmoothGradientField(field, 7, 7);
    EXPECT_FLOAT_EQ(field[size_t(3 * 7 + 3)].x, 0.25137913f * 0.25137913f);
    EXPECT_FLOAT_EQ(field[size_t(3 * 7 + 3)].y, 2 * 0.25137913f * 0.25137913f);
    EXPECT_FLOAT_EQ(field[size_t(2 * 7 + 3)].x, field[size_t(4 * 7 + 3)].x);
    // End rule: an impulse at row 0 of a 4-high column.
    std::vector<EdgePair> column(16);
    column[0] = {1.0f, 0.0f};
    SmoothGradientField(column, 4, 4);
    EXPECT_FLOAT_EQ(column[0].x, 0.25137913f * 0.25137913f);
    EXPECT_FLOAT_EQ(column[4].x, 0.2218413f * 0.25137913f);

    // Colour differences are weighted sums; brightness from channel 0.
    std::vector<float> colour = {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<EdgePair> pc(6), qc(6);
    ComputeColorGradients(colour.data(), pc, qc, 3, 2, 0.2f, 0.4f, 0.4f);
    EXPECT_FLOAT_EQ(pc[1].x, 1.0f * 1.0f);  // |0.2| + |0.4| + |0.4|, brightness 1
}

// The five-tap smoothing of a field down its columns and then along its
// rows, against the sums written out one column and one row at a time, for
// heights at the end rules' reach and past them.
TEST(EdgeStrengthFields, TheSmoothingIsTheFiveTapSumDownAndAlong)
{
    float const a0 = 0.25137913f, a1 = 0.2218413f, a2 = 0.15246914f;
    auto smoothed = [&](std::vector<float> const& x) {
        int const n = int(x.size());
        std::vector<float> out(x.size());
        for (int j = 0; j < n; ++j)
        {
            auto at = [&](int k) { return x[size_t(k)]; };
            if (j == 0)
                out[0] = 2 * a2 * at(2) + 2 * a1 * at(1) + a0 * at(0);
            else if (j == 1)
                out[1] = 2 * a2 * at(3) + a1 * (at(0) + at(2)) + a0 * at(1);
            else if (j == n - 2)
                out[size_t(j)] = 2 * a2 * at(n - 4) + a1 * (at(n - 3) + at(n - 1)) + a0 * at(n - 2);
            else if (j == n - 1)
                out[size_t(j)] = 2 * a2 * at(n - 3) + 2 * a1 * at(n - 2) + a0 * at(n - 1);
            else
                out[size_t(j)] = a2 * (at(j - 2) + at(j + 2)) + a1 * (at(j - 1) + at(j + 1)) + a0 * at(j);
        }
        return out;
    };
    std::mt19937 random(17);
    std::uniform_real_distribution<float> strength(0.0f, 1.0f);
    for (auto const& [w, h] : {std::pair{4, 4}, std::pair{5, 4}, std::pair{4, 5}, std::pair{9, 6}, std::pair{13, 40}})
    {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        std::vector<EdgePair> field(size_t(w * h));
        for (EdgePair& e : field)
            e = {strength(random), strength(random)};
        std::vector<EdgePair> expected = field;
        for (float EdgePair::*component : {&EdgePair::x, &EdgePair::y})
        {
            for (int c = 0; c < w; ++c)
            {
                std::vector<float> column(static_cast<size_t>(h));
                for (int r = 0; r < h; ++r)
                    column[size_t(r)] = expected[size_t(r * w + c)].*component;
                column = smoothed(column);
                for (int r = 0; r < h; ++r)
                    expected[size_t(r * w + c)].*component = column[size_t(r)];
            }
            for (int r = 0; r < h; ++r)
            {
                std::vector<float> line(static_cast<size_t>(w));
                for (int c = 0; c < w; ++c)
                    line[size_t(c)] = expected[size_t(r * w + c)].*component;
                line = smoothed(line);
                for (int c = 0; c < w; ++c)
                    expected[size_t(r * w + c)].*component = line[size_t(c)];
            }
        }
        SmoothGradientField(field, w, h);
        for (size_t i = 0; i < field.size(); ++i)
        {
            ASSERT_EQ(field[i].x, expected[i].x) << i;
            ASSERT_EQ(field[i].y, expected[i].y) << i;
        }
    }
}

// Past the smallest sizes the fields are the raw differences, smoothed as
// SmoothGradientField does and then scaled by 0.5 Y + 0.5, to the float, for
// luma and for colour (weighted channel differences, brightness channel 0).
TEST(EdgeStrengthFields, LargerFieldsAreTheSmoothedDifferencesTimesTheBrightness)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<float> value(-0.2f, 1.2f);
    for (auto const& [w, h] : {std::pair{4, 4}, std::pair{9, 6}, std::pair{5, 13}, std::pair{37, 8}})
        for (int channels : {1, 3})
        {
            SCOPED_TRACE(testing::Message() << w << " x " << h << ", " << channels << " channels");
            size_t const n = size_t(w * h);
            std::vector<float> pixels(n * size_t(channels));
            for (float& v : pixels)
                v = value(random);
            float const weights[3] = {0.2f, 0.4f, 0.4f};
            auto difference = [&](size_t a, size_t b) {
                if (channels == 1)
                    return std::fabs(pixels[b] - pixels[a]);
                float sum = 0.0f;
                for (int k = 0; k < 3; ++k)
                    sum += std::fabs(weights[k] * (pixels[3 * b + size_t(k)] - pixels[3 * a + size_t(k)]));
                return sum;
            };
            std::vector<EdgePair> expectedP(n), expectedQ(n);
            for (int r = 0; r + 1 < h; ++r)
                for (int c = 1; c + 1 < w; ++c)
                {
                    size_t const i = size_t(r * w + c);
                    expectedP[i] = {difference(i, i + 1), difference(i, i + size_t(w))};
                    expectedQ[i] = {difference(i, i + size_t(w) + 1), difference(i, i + size_t(w) - 1)};
                }
            SmoothGradientField(expectedP, w, h);
            SmoothGradientField(expectedQ, w, h);
            std::vector<EdgePair> P(n), Q(n);
            if (channels == 1)
                ComputeLumaGradients(pixels.data(), P, Q, w, h);
            else
                ComputeColorGradients(pixels.data(), P, Q, w, h, weights[0], weights[1], weights[2]);
            for (size_t i = 0; i < n; ++i)
            {
                float const b = 0.5f * pixels[i * size_t(channels)] + 0.5f;
                ASSERT_EQ(P[i].x, expectedP[i].x * b) << i;
                ASSERT_EQ(P[i].y, expectedP[i].y * b) << i;
                ASSERT_EQ(Q[i].x, expectedQ[i].x * b) << i;
                ASSERT_EQ(Q[i].y, expectedQ[i].y * b) << i;
            }
        }
}

TEST(HalfSizeResampling, DownAndUp)
{
    auto source = yuvImage(IntRect(0, 0, 9, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x)
            for (int c = 0; c < 3; ++c)
                at(source, x, y)[c] = 0.25f * float(c + 1);
    auto half = yuvImage(IntRect(0, 0, 4, 3));
    DownsampleHalf(*source, *half);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_FLOAT_EQ(at(half, x, y)[2], 0.75f);

    // An impulse right of the first centre: first-row weights 3/16.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x)
            at(source, x, y)[0] = 0.0f;
    at(source, 3, 0)[0] = 1.0f;
    DownsampleHalf(*source, *half);
    EXPECT_FLOAT_EQ(at(half, 1, 0)[0], 3.0f / 16.0f);
    EXPECT_FLOAT_EQ(at(half, 2, 0)[0], 3.0f / 16.0f);
    at(source, 3, 0)[0] = 0.0f;
    at(source, 1, 0)[0] = 1.0f;  // right of the first column's centre: 3/16
    DownsampleHalf(*source, *half);
    EXPECT_FLOAT_EQ(at(half, 0, 0)[0], 3.0f / 16.0f);

    // Refusals: too large a destination, other strides.
    auto large = yuvImage(IntRect(0, 0, 5, 3));
    at(large, 0, 0)[0] = -7.0f;
    DownsampleHalf(*source, *large);
    EXPECT_EQ(at(large, 0, 0)[0], -7.0f);

    // Upsampling by 2 into (2 sw + 1) x (2 sh + 1).
    auto up = yuvImage(IntRect(0, 0, 9, 7));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            at(half, x, y)[0] = float(10 * y + x);
    UpsampleBilinear(*half, *up, 2);
    EXPECT_FLOAT_EQ(at(up, 2, 2)[0], 11.0f);  // even: copied
    EXPECT_FLOAT_EQ(at(up, 3, 2)[0], 11.5f);  // odd: mean of two
    EXPECT_FLOAT_EQ(at(up, 3, 3)[0], 16.5f);  // mean of four
    for (int x : {7, 8})
        EXPECT_FLOAT_EQ(at(up, x, 6)[0], 23.0f);  // past the source: the last row and column
}

TEST(GradPyrDenoise, PassesAndIterations)
{
    DummyAbortTester never;
    int const w = 5, h = 4;
    size_t const n = size_t(w * h);
    std::vector<EdgePair> zero(n), huge(n, EdgePair{1e6f, 1e6f});
    std::vector<float> pixels(3 * n);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (float& v : pixels)
        v = value(random);
    std::vector<float> const original = pixels;

    GradPyrDenoise(zero, zero, pixels.data(), w, 1.0f, h, 0, never);
    EXPECT_EQ(pixels, original);
    GradPyrDenoise(huge, huge, pixels.data(), w, 1.0f, h, 3, never);  // every link cut
    EXPECT_EQ(pixels, original);
    GradPyrDenoise(zero, zero, pixels.data(), w, 1.0f, h, 2, never);
    EXPECT_NE(pixels, original);
    for (int c = 0; c < w; ++c)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(pixels[3 * size_t((h - 1) * w + c) + k], original[3 * size_t((h - 1) * w + c) + k]);
    for (int r = 0; r < h; ++r)
        EXPECT_EQ(pixels[3 * size_t(r * w + w - 1)], original[3 * size_t(r * w + w - 1)]);

    // Zero edges: each step of pass 1 is the plain average (first pass, row 0,
    // column 1) - checked on a one-pass case: a 3 x 2 image.
    std::vector<EdgePair> z6(6);
    std::vector<float> two = {0, 3, 6, 9, 9, 9};
    std::vector<float> result, halfway, links, source = two;
    GradPyrDenoiseLuma(source, z6, z6, result, halfway, links, 3, 100.0f, 2, 1, never);
    EXPECT_EQ(std::vector<float>(result.begin() + 3, result.end()), std::vector<float>(3, 9.0f));  // row 1 unchanged
    EXPECT_EQ(result[2], 6.0f);  // last column unchanged
    EXPECT_EQ(source, result);  // L = 1: the first iteration and the half-way state
    EXPECT_EQ(halfway, result);
    // Pass 1: (0 + 3) / 2 = 1.5; pass 2: (6 + 1.5) / 2, then (3.75 + 0) / 2;
    // pass 4: each with the row below, (9 + v) / 2; 6 and 8 likewise.
    EXPECT_NE(result[0], 0.0f);

    std::vector<float> untouched = {1, 2, 3, 4, 5, 6};
    std::vector<float> r2, h2 = {7};
    std::vector<float> s2 = untouched;
    GradPyrDenoiseLuma(s2, z6, z6, r2, h2, links, 3, 1.0f, 2, 0, never);
    EXPECT_EQ(r2, untouched);
    EXPECT_EQ(h2, std::vector<float>{7});
}

// The eight passes taken literally from their table, every link coefficient
// computed where it is used.
void literalSmoothing(std::vector<float>& v, int channels, std::vector<EdgePair> const& P,
                      std::vector<EdgePair> const& Q, int w, int h, float k, int L)
{
    struct Pass
    {
        int r0, r1, c0, c1, dr, dc;
        bool useQ, useY;
        int er, ec;  // the link's field entry relative to (r, c)
        bool runs;
    };
    for (int i = 0; i < L && h >= 2; ++i)
    {
        float const ci = k * std::pow(float(i + 1), 0.3f);
        Pass const passes[] = {
            {0, h - 2, 1, w - 2, 0, -1, false, false, 0, -1, w >= 3},
            {0, h - 2, w - 2, 0, 0, 1, false, false, 0, 0, w >= 2},
            {1, h - 2, 1, w - 2, -1, 0, false, true, -1, 0, h >= 3 && w >= 3},
            {h - 2, 0, 1, w - 2, 1, 0, false, true, 0, 0, w >= 3},
            {1, h - 2, 1, w - 2, -1, -1, true, false, -1, -1, h >= 3 && w >= 3},
            {h - 2, 0, w - 2, 0, 1, 1, true, false, 0, 0, w >= 2},
            {1, h - 2, 1, w - 2, -1, 1, true, true, -1, 1, h >= 3 && w >= 3},
            {h - 2, 0, 1, w - 2, 1, -1, true, true, 0, 0, w >= 3},
        };
        for (Pass const& p : passes)
        {
            if (!p.runs)
                continue;
            int const rs = p.r0 <= p.r1 ? 1 : -1, cs = p.c0 <= p.c1 ? 1 : -1;
            for (int r = p.r0; r != p.r1 + rs; r += rs)
                for (int c = p.c0; c != p.c1 + cs; c += cs)
                {
                    EdgePair const& e = (p.useQ ? Q : P)[size_t((r + p.er) * w + c + p.ec)];
                    float const a = std::exp(-ci * (p.useY ? e.y : e.x));
                    for (int ch = 0; ch < channels; ++ch)
                    {
                        float& t = v[size_t((r * w + c) * channels + ch)];
                        t = (v[size_t(((r + p.dr) * w + c + p.dc) * channels + ch)] * a + t) / (a + 1.0f);
                    }
                }
        }
    }
}

TEST(GradPyrDenoise, CachedCoefficientsMatchTheLiteralPasses)
{
    DummyAbortTester never;
    std::mt19937 random(17);
    std::uniform_real_distribution<float> value(0.0f, 1.0f), edge(0.0f, 0.02f);
    // Rows of 37 and 19 take whole groups of eight and a rest in the row forms.
    for (auto const& size : {std::pair<int, int>{9, 7}, {2, 5}, {6, 2}, {3, 3}, {37, 11}, {19, 6}})
    {
        int const w = size.first, h = size.second;
        size_t const n = size_t(w * h);
        std::vector<EdgePair> P(n), Q(n);
        for (size_t i = 0; i < n; ++i)
        {
            P[i] = {edge(random), edge(random)};
            Q[i] = {edge(random), edge(random)};
        }
        std::vector<float> colour(3 * n), luma(n);
        for (float& v : colour)
            v = value(random);
        for (float& v : luma)
            v = value(random);

        std::vector<float> expected = colour;
        literalSmoothing(expected, 3, P, Q, w, h, std::max(0.1f, 500.0f / (5.0f * 2.0f + 1.0f)), 3);
        GradPyrDenoise(P, Q, colour.data(), w, 2.0f, h, 3, never);
        for (size_t i = 0; i < colour.size(); ++i)
            EXPECT_NEAR(colour[i], expected[i], 1e-6f) << w << "x" << h << " " << i;

        std::vector<float> expectedLuma = luma;
        literalSmoothing(expectedLuma, 1, P, Q, w, h, std::max(1.0f, 1001.0f - 10.0f * 60.0f), 3);
        std::vector<float> result, halfway, links;
        GradPyrDenoiseLuma(luma, P, Q, result, halfway, links, w, 60.0f, h, 3, never);
        for (size_t i = 0; i < n; ++i)
            EXPECT_NEAR(result[i], expectedLuma[i], 1e-6f) << w << "x" << h << " " << i;
    }
}

TEST(DoDenoise, ProgressAndSwitches)
{
    DummyAbortTester never;
    struct Case
    {
        float luma;
        float chroma;
        std::vector<double> progress;
    };
    Case const cases[] = {
        {0, 0, {0.0, 0.6, 1.0}},
        {50, 0, {0.0, 0.6, 1.0}},
        {0, 50, {0.0, 0.1, 0.6, 1.0}},
        {50, 50, {0.0, 0.1, 0.6, 1.0}},
    };
    for (Case const& c : cases)
    {
        auto image = noisyImage(IntRect(0, 0, 40, 30), 1);
        auto const original = noisyImage(IntRect(0, 0, 40, 30), 1);
        DenoiseParameters p;
        p.lumaAmount = c.luma;
        p.chromaAmount = c.chroma;
        RecordedProgress progress;
        DoDenoise(*image, p, nullptr, progress, never);
        EXPECT_EQ(progress.steps, c.progress) << c.luma << " " << c.chroma;
        bool lumaSame = true, chromaSame = true;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
            {
                lumaSame = lumaSame && at(image, x, y)[0] == at(original, x, y)[0];
                chromaSame = chromaSame && at(image, x, y)[1] == at(original, x, y)[1];
            }
        // Channel 0 keeps the entry luma without the luma step, chroma step or not.
        EXPECT_EQ(lumaSame, c.luma == 0) << c.luma << " " << c.chroma;
        EXPECT_EQ(chromaSame, c.chroma == 0) << c.luma << " " << c.chroma;
    }
}

// With the chroma step on, an image with no half size ends the call at
// once: no luma step either, only progress 0, the pixels as they came, in
// place or into a tile. Without the chroma step the luma step still runs.
TEST(DoDenoise, AnImageWithNoHalfEndsTheCallWhenTheChromaStepIsOn)
{
    DummyAbortTester never;
    struct Case
    {
        IntRect area;
        float chroma;
        std::vector<double> progress;
        bool unchanged;
    };
    Case const cases[] = {
        {IntRect(0, 0, 1, 60), 60, {0.0}, true},
        {IntRect(3, 5, 80, 6), 60, {0.0}, true},
        {IntRect(0, 0, 1, 1), 100, {0.0}, true},
        {IntRect(0, 0, 1, 60), 0, {0.0, 0.6, 1.0}, false},
    };
    for (Case const& c : cases)
        for (bool into : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.area.Width() << "x" << c.area.Height() << " chroma " << c.chroma
                                            << (into ? " into a tile" : " in place"));
            DenoiseParameters p;
            p.lumaAmount = 70;
            p.chromaAmount = c.chroma;
            auto const entry = noisyImage(c.area, 12);
            auto image = noisyImage(c.area, 12);
            auto result = image;
            RecordedProgress progress;
            if (into)
            {
                result = yuvImage(c.area);
                DoDenoiseInto(image, *result, p, nullptr, progress, never);
            }
            else
            {
                DoDenoise(*image, p, nullptr, progress, never);
            }
            EXPECT_EQ(progress.steps, c.progress);
            bool same = true;
            for (int y = c.area.top; y < c.area.bottom; ++y)
                for (int x = c.area.left; x < c.area.right; ++x)
                    for (int k = 0; k < 3; ++k)
                        same = same && at(result, x, y)[k] == at(entry, x, y)[k];
            EXPECT_EQ(same, c.unchanged);
        }
}

TEST(DoDenoise, ChromaMixAndLevels)
{
    DummyAbortTester never;
    RecordedProgress progress;
    IntRect const area(0, 0, 32, 24);
    auto const entry = noisyImage(area, 5);
    auto run = [&](float luma, float chroma, int levels) {
        auto image = noisyImage(area, 5);
        DenoiseParameters p;
        p.lumaAmount = luma;
        p.chromaAmount = chroma;
        p.levels = levels;
        DoDenoise(*image, p, nullptr, progress, never);
        return image;
    };
    auto const full = run(0, 100, 6);
    auto const quarter = run(0, 25, 6);
    for (int y = 0; y < 24; y += 5)
        for (int x = 0; x < 32; x += 3)
            EXPECT_NEAR(at(quarter, x, y)[1], 0.5f * at(full, x, y)[1] + 0.5f * at(entry, x, y)[1], 1e-6f);

    auto equal = [](BFImageBufferPtr const& a, BFImageBufferPtr const& b) {
        for (int y = a->area.top; y < a->area.bottom; ++y)
            for (int x = a->area.left; x < a->area.right; ++x)
                for (int c = 0; c < 3; ++c)
                    if (at(a, x, y)[c] != at(b, x, y)[c])
                        return false;
        return true;
    };
    EXPECT_TRUE(equal(run(60, 60, 0), run(60, 60, 1)));
    EXPECT_TRUE(equal(run(60, 60, -3), run(60, 60, 1)));
    EXPECT_TRUE(equal(run(60, 60, 12), run(60, 60, 11)));
    EXPECT_FALSE(equal(run(60, 60, 2), run(60, 60, 1)));
}

TEST(DoDenoise, FlatFieldsStayFlatAndNoiseGoesDown)
{
    DummyAbortTester never;
    RecordedProgress progress;
    auto flat = yuvImage(IntRect(0, 0, 64, 64));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            at(flat, x, y)[0] = 0.5f;
            at(flat, x, y)[1] = 0.02f;
            at(flat, x, y)[2] = -0.01f;
        }
    DenoiseParameters p;
    p.lumaAmount = 80;
    p.chromaAmount = 80;
    DoDenoise(*flat, p, nullptr, progress, never);
    for (int c = 0; c < 3; ++c)
    {
        float lo = 1e9f, hi = -1e9f;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                lo = std::min(lo, at(flat, x, y)[c]);
                hi = std::max(hi, at(flat, x, y)[c]);
            }
        EXPECT_LT(hi - lo, 1e-4f) << c;
    }
    // A flat field keeps its level, luma too: the recombination takes out
    // the gain of its mix and of the wavelet lift.
    EXPECT_NEAR(at(flat, 10, 10)[0], 0.5f, 1e-5f);
    EXPECT_NEAR(at(flat, 0, 0)[0], 0.5f, 1e-5f);
    EXPECT_NEAR(at(flat, 10, 10)[1], 0.02f, 1e-5f);

    // The noise of the flat halves of a noisy edge image goes down: fine
    // noise (the luma smoothing keeps anything near an 8-bit level as detail).
    p.lumaDetail = 5;
    auto noisy = noisyImage(IntRect(0, 0, 64, 64), 9, 0.003f);
    auto spread = [](BFImageBufferPtr const& image, int c) {
        double sum = 0, squares = 0;
        int n = 0;
        for (int y = 8; y < 56; ++y)
            for (int x = 4; x < 24; ++x)
            {
                double const v = at(image, x, y)[c];
                sum += v;
                squares += v * v;
                ++n;
            }
        return std::sqrt(squares / n - (sum / n) * (sum / n));
    };
    double const before[3] = {spread(noisy, 0), spread(noisy, 1), spread(noisy, 2)};
    DoDenoise(*noisy, p, nullptr, progress, never);
    for (int c = 0; c < 3; ++c)
        EXPECT_LT(spread(noisy, c), 0.7 * before[c]) << c;
}

// A denoise takes noise away, not colour: the mean of a flat patch, clean or
// noisy, keeps its Y, U and V for every mix of the two amounts. Saturated
// colours matter most, as a small lift of Y shows in their darkest channel.
TEST(DoDenoise, APatchKeepsItsMeanColour)
{
    DummyAbortTester never;
    RecordedProgress progress;
    struct Patch
    {
        char const* name;
        float r, g, b;
    };
    Patch const patches[] = {{"grey", 0.18f, 0.18f, 0.18f},
                             {"saturated yellow", 0.85f, 0.75f, 0.01f},
                             {"deep blue", 0.02f, 0.04f, 0.6f},
                             {"near white", 0.95f, 0.95f, 0.93f}};
    struct Amounts
    {
        float luma, chroma;
    };
    Amounts const amounts[] = {{60, 0}, {0, 50}, {100, 100}, {25, 80}};
    IntRect const area(0, 0, 96, 96);
    for (Patch const& patch : patches)
        for (float sigma : {0.0f, 0.01f})
            for (Amounts const& amount : amounts)
            {
                float yuv[3];
                DetailWorkingImage::RgbToYuv(patch.r, patch.g, patch.b, yuv[0], yuv[1], yuv[2]);
                auto image = yuvImage(area);
                std::mt19937 random(7);
                std::normal_distribution<float> noise(0.0f, sigma > 0.0f ? sigma : 1.0f);
                for (int y = 0; y < 96; ++y)
                    for (int x = 0; x < 96; ++x)
                        for (int c = 0; c < 3; ++c)
                            at(image, x, y)[c] = yuv[c] + (sigma > 0.0f ? noise(random) : 0.0f);
                auto mean = [&](int c) {
                    double sum = 0;
                    for (int y = 16; y < 80; ++y)
                        for (int x = 16; x < 80; ++x)
                            sum += at(image, x, y)[c];
                    return sum / (64.0 * 64.0);
                };
                double const before[3] = {mean(0), mean(1), mean(2)};
                DenoiseParameters p;
                p.lumaAmount = amount.luma;
                p.chromaAmount = amount.chroma;
                DoDenoise(*image, p, nullptr, progress, never);
                // Half an 8-bit level of a dark sRGB channel, in linear terms.
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(mean(c), before[c], 3e-4)
                        << patch.name << " sigma " << sigma << " luma " << amount.luma << " chroma "
                        << amount.chroma << " channel " << c;
            }
}

TEST(DoDenoise, TilesWithTheTaskMarginMatchTheWholeImage)
{
    DummyAbortTester never;
    RecordedProgress progress;
    IntRect const whole(0, 0, 160, 120);
    DenoiseParameters p;
    p.lumaAmount = 70;
    p.chromaAmount = 60;
    auto reference = noisyImage(whole, 21);
    DoDenoise(*reference, p, nullptr, progress, never);

    IntRect const tile(64, 40, 112, 88);
    IntRect const working = tile.Expanded(20);
    auto source = noisyImage(whole, 21);
    auto part = yuvImage(working);
    part->CopyFrom(working, *source);
    DoDenoise(*part, p, nullptr, progress, never);
    float worst = 0.0f;
    for (int y = tile.top; y < tile.bottom; ++y)
        for (int x = tile.left; x < tile.right; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::fabs(at(part, x, y)[c] - at(reference, x, y)[c]));
    EXPECT_LT(worst, 2e-3f);
}

// Into a separate tile: the tile's pixels are those of the denoise in
// place, to the bit, for every mix of the steps; the working image is let go
// before the luma step starts, and the tile's pixels outside the working
// image stay as they were.
TEST(DoDenoise, IntoATileGivesThePixelsInPlaceAndLetsTheImageGoFirst)
{
    DummyAbortTester never;
    IntRect const working(10, 20, 90, 76);
    IntRect const tile(30, 40, 100, 56);  // reaches past the working image
    struct Amounts
    {
        float luma, chroma;
    };
    for (Amounts const amount : {Amounts{70, 60}, Amounts{70, 0}, Amounts{0, 60}})
    {
        SCOPED_TRACE(testing::Message() << amount.luma << " " << amount.chroma);
        DenoiseParameters p;
        p.lumaAmount = amount.luma;
        p.chromaAmount = amount.chroma;
        auto reference = noisyImage(working, 33);
        RecordedProgress progress;
        DoDenoise(*reference, p, nullptr, progress, never);

        auto image = noisyImage(working, 33);
        auto out = yuvImage(tile);
        for (int y = tile.top; y < tile.bottom; ++y)
            for (int x = tile.left; x < tile.right; ++x)
                for (int c = 0; c < 3; ++c)
                    at(out, x, y)[c] = -7.0f;
        std::weak_ptr<BFImageBuffer> const watched = image;
        struct Watch : ProgressUpdateSink
        {
            std::weak_ptr<BFImageBuffer> image;
            std::vector<std::pair<double, bool>> steps;  // fraction, image still held
            void UpdateProgress(double fraction) override { steps.push_back({fraction, !image.expired()}); }
        } watch;
        watch.image = watched;
        DoDenoiseInto(std::move(image), *out, p, nullptr, watch, never);
        ASSERT_FALSE(watch.steps.empty());
        EXPECT_EQ(watch.steps.front(), std::make_pair(0.0, true));
        for (auto const& [fraction, held] : watch.steps)
            EXPECT_TRUE(fraction < 0.6 || !held) << fraction;
        EXPECT_EQ(watch.steps.back().first, 1.0);
        for (int y = tile.top; y < tile.bottom; ++y)
            for (int x = tile.left; x < tile.right; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    bool const inside = x >= working.left && x < working.right && y >= working.top && y < working.bottom;
                    float const expected = inside ? at(reference, x, y)[c] : -7.0f;
                    ASSERT_EQ(at(out, x, y)[c], expected) << x << "," << y << " channel " << c;
                }
    }
}

// A worker lends one set of planes to tile after tile, larger and smaller,
// with every mix of the steps: each tile comes out to the bit as with planes
// of its own, though the set starts out holding NaNs and keeps whatever the
// tile before left in it.
TEST(DoDenoise, PlanesLentFromTileToTileGiveThePixelsOfFreshOnes)
{
    DummyAbortTester never;
    float const nan = std::numeric_limits<float>::quiet_NaN();
    size_t const big = 200 * 200 * 3;
    DenoisePlanes lent;
    for (std::vector<float>* plane : {&lent.luma, &lent.entry, &lent.smooth, &lent.halfway, &lent.links})
        plane->assign(big, nan);
    for (std::vector<EdgePair>* field : {&lent.edges, &lent.diagonals})
        field->assign(big, EdgePair{nan, nan});
    struct Tile
    {
        IntRect area;
        float luma, chroma;
    };
    Tile const tiles[] = {
        {IntRect(0, 0, 120, 90), 70, 60},    // both steps, the chroma partly mixed
        {IntRect(5, 3, 38, 20), 70, 60},     // smaller, odd sides
        {IntRect(0, 0, 150, 8), 0, 100},     // wide and low, chroma alone and whole
        {IntRect(40, 40, 42, 42), 50, 30},   // the smallest with a half size
        {IntRect(0, 0, 1, 60), 70, 60},      // too narrow for the chroma step
        {IntRect(10, 10, 170, 130), 70, 0},  // larger than any before, luma alone
        {IntRect(0, 0, 120, 90), 70, 60},    // the first again
    };
    unsigned seed = 40;
    for (Tile const& t : tiles)
    {
        SCOPED_TRACE(testing::Message() << t.area.Width() << "x" << t.area.Height() << " " << t.luma << " "
                                        << t.chroma);
        DenoiseParameters p;
        p.lumaAmount = t.luma;
        p.chromaAmount = t.chroma;
        ++seed;
        auto fresh = yuvImage(t.area);
        auto reused = yuvImage(t.area);
        RecordedProgress progress;
        DoDenoiseInto(noisyImage(t.area, seed), *fresh, p, nullptr, progress, never);
        DoDenoiseInto(noisyImage(t.area, seed), *reused, p, nullptr, progress, never, &lent);
        for (int y = t.area.top; y < t.area.bottom; ++y)
            for (int x = t.area.left; x < t.area.right; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(std::memcmp(at(fresh, x, y) + c, at(reused, x, y) + c, sizeof(float)), 0)
                        << x << "," << y << " channel " << c << ": " << at(fresh, x, y)[c] << " against "
                        << at(reused, x, y)[c];
    }
}

// A luma plane of another size than its area, or a target not of floats,
// is the caller's fault: it throws instead of leaving the target unchanged.
TEST(DoDenoise, LumaIntoAMismatchedPlaneOrTargetThrows)
{
    DummyAbortTester never;
    DenoiseParameters p;
    p.lumaAmount = 50;
    IntRect const area(0, 0, 16, 12);
    DenoisePlanes planes;
    auto floats = yuvImage(area);
    BFImageBuffer bytes(PixelOrganization(ColorModelRGB, 3, false), area, 1);
    std::vector<float> tooShort(size_t(area.Width()) * size_t(area.Height()) - 1, 0.5f);
    EXPECT_THROW(DenoiseLumaInto(tooShort, area, *floats, p, nullptr, never, planes, {}), std::logic_error);
    std::vector<float> fits(size_t(area.Width()) * size_t(area.Height()), 0.5f);
    EXPECT_THROW(DenoiseLumaInto(fits, area, bytes, p, nullptr, never, planes, {}), std::logic_error);
}

TEST(DoDenoise, AbortsPassOut)
{
    RecordedProgress progress;
    DenoiseParameters p;
    p.lumaAmount = 50;
    p.chromaAmount = 50;
    for (int poll : {1, 2, 3, 5, 8, 13, 21})
    {
        auto image = noisyImage(IntRect(0, 0, 24, 24), 2);
        AbortAt abort(poll);
        EXPECT_THROW(DoDenoise(*image, p, nullptr, progress, abort), RenderAbortException) << poll;
    }
}

TEST(CombineLuma, EveryPixelIsWrittenAndAmountZeroKeepsTheEntry)
{
    int const w = 4, h = 3;
    size_t const n = size_t(w * h);
    auto image = yuvImage(IntRect(0, 0, w, h));
    std::vector<float> entry(n, 0.25f), A(n, 0.5f), B(n, 0.5f), Y(n, 0.5f);
    std::vector<EdgePair> P(n);
    for (size_t i = 0; i < n; ++i)
        static_cast<float*>(image->Values(0))[3 * i] = -1.0f;
    CombineLuma(P, entry, *image, A, B, Y, 100.0f, w, h);
    // Flat smoothings give their level back.
    for (size_t i = 0; i < n; ++i)
        EXPECT_NEAR(static_cast<float*>(image->Values(0))[3 * i], 0.5f, 1e-6f) << i;
    // With a lift of 1.05 y - 0.0015 they were lifted from 0.5 / 1.05 + 0.0015 / 1.05.
    CombineLuma(P, entry, *image, A, B, Y, 100.0f, w, h, FlatLift{1.05f, -0.0015f});
    EXPECT_NEAR(static_cast<float*>(image->Values(0))[0], (0.5f + 0.0015f) / 1.05f, 1e-6f);
    CombineLuma(P, entry, *image, A, B, Y, 0.0f, w, h);
    EXPECT_EQ(static_cast<float*>(image->Values(0))[0], 0.25f);
}

// A spike in the entry luma steers exactly the pixels whose 5 x 5 window
// holds it, the window held to the image near its border.
TEST(CombineLuma, AnEntrySpikeReachesTheFiveByFiveWindowAroundIt)
{
    int const w = 9, h = 7;
    size_t const n = size_t(w * h);
    for (auto const& [spikeRow, spikeColumn] : {std::pair{1, 6}, std::pair{0, 0}, std::pair{6, 8}, std::pair{3, 4}})
    {
        auto image = yuvImage(IntRect(0, 0, w, h));
        std::vector<float> entry(n, 0.5f), A(n, 0.5f), B(n, 0.5f), Y(n, 0.8f);
        std::vector<EdgePair> P(n, EdgePair{1.0f, 1.0f});
        entry[size_t(spikeRow * w + spikeColumn)] = 0.9f;
        CombineLuma(P, entry, *image, A, B, Y, 100.0f, w, h);
        float const* pixels = static_cast<float*>(image->Values(0));
        float const untouched = pixels[3 * size_t((spikeRow + 3) % h * w + (spikeColumn + 3) % w)];
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
            {
                bool const inWindow = std::abs(r - spikeRow) <= 2 && std::abs(c - spikeColumn) <= 2;
                EXPECT_EQ(pixels[3 * size_t(r * w + c)] != untouched, inWindow)
                    << "spike " << spikeRow << "," << spikeColumn << " at " << r << "," << c;
            }
    }
}

}  // namespace

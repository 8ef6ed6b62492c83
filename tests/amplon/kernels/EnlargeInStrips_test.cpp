/*
 * Runs the whole strip-wise enlargement on synthetic scenes and checks what must hold however the
 * work is divided. Outputs start out filled with a marker value, so a gap between strips shows up
 * as leftover markers. The same input is then enlarged with other thread counts, strip heights,
 * sample depths and alpha arrangements, and the results are compared with each other or with a
 * bilinear enlargement. An abort raised while several threads work must reach the caller as an
 * exception.
 */
#include <gtest/gtest.h>

#include "EdgeMeasures.h"
#include "EnlargeInStrips.h"
#include "SyntheticImages.h"

using namespace amplon;
using namespace amplon::test;

namespace {

// A diagonal step with a little texture, w x h.
template <typename T>
Image<T> Scene(int w, int h, double full)
{
    // The brightest sample is 0.75 + 0.04 + 0.04 = 0.83 of full scale, about 212 at 8 bits, which
    // leaves headroom below the 255 that marks unwritten 8-bit samples.
    return MakeImage<T>(Rgb(), IntRect(0, 0, w, h), [full](int x, int y, int c) {
        double const base = (2 * x >= 3 * y ? 0.75 : 0.2) + 0.02 * c;
        return std::floor((base + 0.01 * ((x * 7 + y * 3) % 5)) * full + 0.5);
    });
}

// The crop is the whole input, so the enlargement factor follows from the two rectangles alone,
// and may differ between x and y.
template <typename T>
StripSettings Settings(Image<T> const& input, IntRect const& output)
{
    StripSettings s;
    s.area.outputImage = output;
    s.area.crop = input.area;
    s.area.textureAmount = 50;
    s.sharpenAmount = 25;
    s.grainAmount = 15;
    s.seedBase = 9;
    return s;
}

// The output pre-filled with a value the chain never writes.
template <typename T>
Image<T> Unwritten(IntRect const& area)
{
    Image<T> out(Rgb(), area);
    // For 16-bit samples the marker is 65535, well above the full scale of 32768. For 8-bit
    // samples it is 255, which is full scale itself, so there the count relies on a scene that
    // stays darker.
    out.Fill(std::numeric_limits<T>::max(), area);
    return out;
}

template <typename T>
int64_t CountUnwritten(Image<T> const& out)
{
    // Only the first channel is looked at, so the result counts pixels, not samples.
    int64_t n = 0;
    for (int y = out.area.top; y < out.area.bottom; ++y)
        for (int x = out.area.left; x < out.area.right; ++x)
            n += out.PixelAt(x, y)[0] == std::numeric_limits<T>::max();
    return n;
}

} // namespace

TEST(EnlargeInStrips, EveryPixelWrittenAndThreadsDoNotChangeTheResult)
{
    NoAbort abort;
    auto const input = Scene<unsigned short>(48, 40, 32768);
    // 4x, 2x, anisotropic, the same size (no sharpening or grain) and a reduction.
    for (IntRect output : {IntRect(0, 0, 192, 160), IntRect(0, 0, 96, 80), IntRect(0, 0, 130, 97), IntRect(0, 0, 48, 40),
                           IntRect(0, 0, 30, 25)})
    {
        // The settings, seed included, are shared by the three runs below, so differences can come
        // only from the thread count or the strip height.
        auto const settings = Settings(input, output);
        auto one = Unwritten<unsigned short>(output);
        EnlargeInStrips(input, one, settings, 1, 32, abort);
        EXPECT_EQ(CountUnwritten(one), 0);
        auto four = Unwritten<unsigned short>(output);
        EnlargeInStrips(input, four, settings, 4, 32, abort);
        // Rows are compared as raw bytes, three channels of two bytes each. Starting at x = 0 and
        // using output.right as the width works because these outputs begin at the origin.
        for (int y = 0; y < output.bottom; ++y)
            ASSERT_EQ(std::memcmp(one.PixelAt(0, y), four.PixelAt(0, y), size_t(output.right) * 3 * 2), 0) << "row " << y;
        // Another strip height gives each strip another tile and other edges
        // for its blurs: a few samples differ, by less than a quarter of an
        // 8-bit level, so strips meet without visible seams.
        auto tall = Unwritten<unsigned short>(output);
        // The height of 1000 exceeds the tallest output here, 160 rows, whereas 32 cuts that one
        // into several strips.
        EnlargeInStrips(input, tall, settings, 3, 1000, abort);
        int worst = 0;
        int64_t differing = 0;
        for (int y = 0; y < output.bottom; ++y)
            for (int x = 0; x < output.right; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    int const d = std::abs(one.PixelAt(x, y)[c] - tall.PixelAt(x, y)[c]);
                    worst = std::max(worst, d);
                    differing += d != 0;
                }
        // One 8-bit level is 32768 / 255, about 128.5 in 16-bit units, so a quarter of it is about
        // 32.
        EXPECT_LE(worst, 32) << output;
        RecordProperty("worstStripHeightDifference" + std::to_string(output.right), worst);
        RecordProperty("differingSamples" + std::to_string(output.right), std::to_string(differing));
    }
}

TEST(EnlargeInStrips, EdgesSharperThanBilinearAtBothDepths)
{
    NoAbort abort;
    auto const input16 = Scene<unsigned short>(64, 48, 32768);
    auto const input8 = Scene<unsigned char>(64, 48, 255);
    IntRect const output(0, 0, 256, 192);
    auto out16 = Unwritten<unsigned short>(output);
    auto out8 = Unwritten<unsigned char>(output);
    StripSettings s16 = Settings(input16, output), s8 = Settings(input8, output);
    // Grain is switched off because its noise would disturb the contour that the staircase measure
    // follows.
    s16.grainAmount = s8.grainAmount = 0;
    EnlargeInStrips(input16, out16, s16, 4, 48, abort);
    EnlargeInStrips(input8, out8, s8, 4, 48, abort);
    EXPECT_EQ(CountUnwritten(out16), 0);
    EXPECT_EQ(CountUnwritten(out8), 0);
    // Green channel as one plane, against bilinear of the same plane.
    auto plane = [](auto const& img, auto zero) {
        using T = decltype(zero);
        // The unused second argument only carries the sample type, which the lambda recovers with
        // decltype.
        return MakeImage<T>(Grey(), img.area, [&](int x, int y, int) { return img.PixelAt(x, y)[1]; });
    };
    auto const g16 = plane(out16, (unsigned short)0);
    auto const bilinear = Bilinear(plane(input16, (unsigned short)0), 256, 192);
    // The contour level is 0.485 of full scale, about 15892. It lies between green's dark side,
    // 0.22 to 0.26, and its bright side, 0.77 to 0.81, so the texture cannot cross it.
    double const middle = (0.21 + 0.76) / 2 * 32768;
    EXPECT_LT(StaircaseMeasure(g16, middle, 12), StaircaseMeasure(bilinear, middle, 12));
    auto const g8 = plane(out8, (unsigned char)0);
    // The level is rescaled to 8 bits, about 123.7, while the bilinear reference remains the
    // 16-bit one.
    EXPECT_LT(StaircaseMeasure(g8, middle * 255 / 32768, 12), StaircaseMeasure(bilinear, middle, 12));
}

TEST(EnlargeInStrips, AnAbortStopsEveryThreadAndIsRethrown)
{
    auto const input = Scene<unsigned short>(48, 40, 32768);
    IntRect const output(0, 0, 192, 160);
    auto out = Unwritten<unsigned short>(output);
    class SharedAbort : public AbortTester
    {
    public:
        // The counter is atomic because several threads poll this one object. fetch_add returns
        // the old count, so the first 41 calls answer false and later ones true, which lets work
        // begin before the abort strikes.
        bool AbortRequested() override { return calls.fetch_add(1) > 40; }
        std::atomic<int> calls{0};
    } abort;
    EXPECT_THROW(EnlargeInStrips(input, out, Settings(input, output), 4, 16, abort), RenderAbortException);
}

// An output that holds premultiplied colour gets every sample written: its
// alpha as a straight output's, its colour that output's colour times alpha.
// (Copied between the two arrangements, the alpha had kept whatever the
// output held before.)
template <typename T>
void CheckPremultipliedOutput(double full)
{
    NoAbort abort;
    for (bool premultipliedInput : {false, true})
    {
        auto const input = MakeImage<T>(Rgba(premultipliedInput), IntRect(0, 0, 40, 30), [&](int x, int y, int c) {
            // Alpha is 0 up to x + y = 8, rises along the diagonal and reaches 1 at x + y = 48, so
            // transparent, partial and opaque pixels all occur.
            double const a = std::clamp((x + y - 8) / 40.0, 0.0, 1.0);
            double const colour = (2 * x >= 3 * y ? 0.75 : 0.2) + 0.05 * c;
            return std::floor((c == 3 ? a : (premultipliedInput ? colour * a : colour)) * full);
        });
        IntRect const output(0, 0, 120, 90);
        Image<T> straight(Rgba(false), output), premultiplied(Rgba(true), output);
        straight.Fill(std::numeric_limits<T>::max(), output);
        premultiplied.Fill(std::numeric_limits<T>::max(), output);
        EnlargeInStrips(input, straight, Settings(input, output), 2, 20, abort);
        EnlargeInStrips(input, premultiplied, Settings(input, output), 2, 20, abort);
        int64_t wrong = 0;
        for (int y = 0; y < output.bottom; ++y)
            for (int x = 0; x < output.right; ++x)
            {
                T const* s = straight.PixelAt(x, y);
                T const* p = premultiplied.PixelAt(x, y);
                wrong += p[3] != s[3];
                // The expected colour comes from the straight output's already rounded samples, so
                // the match must be exact and not merely close.
                for (int c = 0; c < 3; ++c)
                    wrong += p[c] != T(SampleTraits<T>::Premultiply(s[c], s[3]));
            }
        EXPECT_EQ(wrong, 0) << (premultipliedInput ? "premultiplied" : "straight") << " input";
    }
}

TEST(EnlargeInStrips, PremultipliedOutputsGetTheirAlphaAndPremultipliedColour)
{
    CheckPremultipliedOutput<unsigned short>(32768);
    CheckPremultipliedOutput<unsigned char>(255);
}

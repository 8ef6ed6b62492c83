#include "DetailPanel.h"

#include "DenoisePlanes.h"
#include "DenoiseTask.h"
#include "DetailPanelSharpenTask.h"
#include "DetailTestImages.h"
#include "DetailTestStage.h"
#include "DetailWorkingImage.h"
#include "DoDenoise.h"
#include "DummyProgressUpdateSink.h"
#include "FastGaussianBlur.h"
#include "SharpenPreview.h"
#include "UnsharpFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace detailtest;

namespace {

IntRect const kFull(0, 0, 96, 80);

// Runs the detail step over the whole image at a strip count; the output
// covers the full image, the input is the textured RGB image.
BFImageBufferPtr RunStep(TestRun& run, bool raw = false, BFResult* result = nullptr)
{
    run.parameters.currentInput = MakeTextured(kFull);
    run.parameters.currentOutput = MakeFloat(kFull);
    BFResult const r = RunDetailPanel(&run.stage, run.parameters, raw, nullptr,
                                      std::make_shared<DummyProgressUpdateSink>(), run.cache);
    if (result)
        *result = r;
    return run.parameters.currentOutput;
}

void SetTypicalEdit(TestRun& run)
{
    run.set("CFnr", true);
    run.set("CFtp", 2);
    run.set("CFds", 40);
    run.set("CFdc", 30);
    run.set("CFsh", true);
    run.set("CFdg", 40);
    run.set("CFda", 25);
}

}  // namespace

TEST(DetailPanelSharpening, KernelScalesWithTheImageSize)
{
    struct Case
    {
        int longSide;
        double scale;
        float radius;
        int kernelRadius;  // before the filter's clamp
        float sigma;       // before the filter's clamp
        int builtRadius;
        float builtSigma;
    };
    Case const cases[] = {
        {7000, 1.0, 1.0f, 5, 2.5f, 5, 2.5f},
        {14000, 1.0, 1.0f, 12, 5.955f, 10, 5.0f},
        {7000, 2.0, 1.0f, 3, 1.049f, 3, 1.049f},  // a reduced render of the same image
        {7000, 1.0, 5.0f, 15, 12.5f, 10, 5.0f},
    };
    for (Case const& c : cases)
    {
        DetailSharpenSettings settings;
        settings.radius = c.radius;
        settings.detail = 25.0f;
        int r = 0;
        float sigma = 0.0f;
        SharpenKernelFor(settings, c.longSide, c.scale, r, sigma);
        EXPECT_EQ(r, c.kernelRadius) << c.longSide;
        EXPECT_NEAR(sigma, c.sigma, 0.01f) << c.longSide;
        UnsharpFilter filter(40.0f, r, sigma, 0.0f, 1.0f);
        EXPECT_EQ(filter.kernelRadius, c.builtRadius);
        EXPECT_NEAR(filter.sigma, c.builtSigma, 0.01f);
        EXPECT_EQ(filter.taps.size(), size_t(2 * c.builtRadius + 1));
    }
}

TEST(DetailPanelSharpening, LuminanceChangesStayWithinTheHaloLimit)
{
    UnsharpFilter soft(150.0f, 5, 2.5f, 0.0f, 1.0f);
    UnsharpFilter masked(150.0f, 5, 2.5f, 1.0f / 4000.0f, 1.0f);
    // A hard step from 0.1 to 0.9: the high-pass far exceeds the cap.
    auto image = MakeFloat(IntRect(0, 0, 40, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            At(*image, x, y, 0) = x < 20 ? 0.1f : 0.9f;
    auto copy = MakeFloat(image->area);
    DetailWorkingImage::CopyWorkingImage(*image, *copy, IntRect());
    soft.Apply(*image);
    masked.Apply(*copy);
    float brightest = 0.0f;
    float darkest = 1.0f;
    float darkestMasked = 1.0f;
    for (int x = 0; x < 40; ++x)
    {
        // U = V = 0, so R = G = B = Y'.
        brightest = std::max(brightest, At(*image, x, 15, 1));
        darkest = std::min(darkest, At(*image, x, 15, 1));
        darkestMasked = std::min(darkestMasked, At(*copy, x, 15, 1));
    }
    EXPECT_NEAR(brightest, 0.9f + 0.2f, 1e-5f);
    // Masking 0: the dark side at half strength; masking 1: full strength.
    EXPECT_NEAR(darkest, 0.1f - 0.1f, 1e-5f);
    EXPECT_NEAR(darkestMasked, 0.0f, 1e-5f);
    EXPECT_EQ(soft.Lift(0.5f, 0.0f), 0.0f);
    EXPECT_EQ(soft.Lift(0.5f, -0.2f), 0.0f);
}

TEST(DetailPanelSharpening, ImagesSmallerThanTheKernelAreNotLifted)
{
    // A flat 6 x 6 image: with the kernel's blur skipped the high-pass would
    // be Y itself and every pixel would gain the full 0.2.
    UnsharpFilter filter(150.0f, 5, 2.5f, 0.0f, 1.0f);
    auto image = MakeFloat(IntRect(0, 0, 6, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            At(*image, x, y, 0) = 0.5f;
    filter.Apply(*image);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_NEAR(At(*image, x, y, 0), 0.5f, 1e-6f);
}

TEST(DetailPanelNoiseReduction, ColourAmountAndActivity)
{
    struct Case
    {
        bool nr;
        int type;
        int brightness;
        int colour;
        bool raw;
        bool sharpen;
        int amount;
        int displayMode;
        float colourAmount;
        bool active;
    };
    Case const cases[] = {
        {true, 2, 0, 0, true, false, 0, 0, 50.0f, true},       // raw: colour floor of 50
        {true, 2, 0, 0, false, false, 0, 0, 0.0f, false},      // rendered: nothing to do
        {true, 2, 0, 100, false, false, 0, 0, 100.0f, true},
        {true, 2, 0, 100, true, false, 0, 0, 100.0f, true},
        {true, 1, 50, 50, false, false, 0, 0, 50.0f, false},   // type other than 2
        {false, 2, 50, 50, false, false, 0, 0, 50.0f, false},
        {false, 0, 0, 0, false, true, 40, 0, 0.0f, true},      // sharpening alone
        {false, 0, 0, 0, false, true, 0, 0, 0.0f, false},
        {false, 0, 0, 0, false, false, 0, 8192, 0.0f, true},   // amount preview
        {false, 0, 0, 0, false, false, 0, 4096, 0.0f, false},
    };
    for (Case const& c : cases)
    {
        TestRun run(kFull);
        run.set("CFnr", c.nr);
        run.set("CFtp", c.type);
        run.set("CFds", c.brightness);
        run.set("CFdc", c.colour);
        run.set("CFsh", c.sharpen);
        run.set("CFdg", c.amount);
        run.params.displayParams().setDisplayMode(c.displayMode);
        EXPECT_FLOAT_EQ(ColorNoiseAmount(run.params, c.raw), c.colourAmount);
        EXPECT_EQ(DetailPanelIsActive(run.parameters, c.raw), c.active)
            << c.nr << " " << c.type << " " << c.colour << " " << c.raw << " " << c.displayMode;
    }
}

TEST(DetailPanel, RequiredAreaAddsTheBlurReachAndTheMargin)
{
    TestRun run(kFull);
    IntRect const out(100, 100, 200, 150);
    run.set("CFdr", 1.0);
    int const m = FastGaussianBlur::tapCount(1.0f) + 20;
    EXPECT_EQ(DetailPanelRequiredArea(out, run.parameters, true), out.Expanded(m));
    // A stored radius far outside the slider's range cannot blow the area up.
    run.set("CFdr", 1e9);
    EXPECT_EQ(DetailPanelRequiredArea(out, run.parameters, true), out.Expanded(FastGaussianBlur::tapCount(5.0f) + 20));
}

TEST(DetailPanel, OutputIsIdenticalAtEveryStripCount)
{
    struct Mode
    {
        int displayMode;
        bool raw;
    };
    Mode const modes[] = {{0, false}, {0, true}, {8192, false}, {4096, false}, {2048, false}};
    for (Mode const& mode : modes)
    {
        BFImageBufferPtr reference;
        for (int strips : {1, 3, 8})
        {
            TestRun run(kFull, strips);
            SetTypicalEdit(run);
            run.set("CFdh", 20);
            run.params.displayParams().setDisplayMode(mode.displayMode);
            BFResult result;
            BFImageBufferPtr out = RunStep(run, mode.raw, &result);
            ASSERT_EQ(result.code, 0);
            if (!reference)
                reference = out;
            else
                EXPECT_LT(LargestDifference(*reference, *out, 3), kStripTolerance) << "mode " << mode.displayMode << " strips " << strips;
        }
    }
}

TEST(DetailPanel, StepChangesTheImageOnlyWhereItShould)
{
    // Sharpening off and no noise reduction: the plain YUV round trip.
    TestRun plain(kFull, 3);
    plain.set("CFnr", false);
    plain.set("CFsh", false);
    BFImageBufferPtr out = RunStep(plain);
    BFImageBufferPtr in = plain.parameters.currentInput;
    float worst = 0.0f;
    for (int y = 0; y < kFull.bottom; ++y)
        for (int x = 0; x < kFull.right; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::fabs(At(*out, x, y, c) - At(*in, x, y, c)));
    EXPECT_LT(worst, 2e-4f);

    // The typical edit smooths the texture: the output differs clearly.
    TestRun edited(kFull, 3);
    SetTypicalEdit(edited);
    out = RunStep(edited);
    in = edited.parameters.currentInput;
    worst = 0.0f;
    for (int y = 0; y < kFull.bottom; ++y)
        for (int x = 0; x < kFull.right; ++x)
            worst = std::max(worst, std::fabs(At(*out, x, y, 1) - At(*in, x, y, 1)));
    EXPECT_GT(worst, 0.005f);
    // The run's input is back in place after the second pass.
    EXPECT_EQ(edited.parameters.currentInput, in);
}

TEST(DetailPanel, PreviewsDrawGrey)
{
    // Radius preview of a flat image: mid-grey, tagged ProPhoto afterwards.
    TestRun run(kFull, 3);
    run.set("CFsh", false);
    run.params.displayParams().setDisplayMode(4096);
    run.parameters.currentInput = MakeFloat(kFull);
    for (int y = 0; y < kFull.bottom; ++y)
        for (int x = 0; x < kFull.right; ++x)
            for (int c = 0; c < 3; ++c)
                At(*run.parameters.currentInput, x, y, c) = 0.3f;
    run.parameters.currentOutput = MakeFloat(kFull);
    ASSERT_EQ(RunDetailPanel(&run.stage, run.parameters, false, nullptr, std::make_shared<DummyProgressUpdateSink>(),
                             run.cache)
                  .code,
              0);
    EXPECT_NEAR(At(*run.parameters.currentOutput, 40, 40, 0), 0.5f, 1e-5f);
    EXPECT_EQ(At(*run.parameters.currentOutput, 40, 40, 0), At(*run.parameters.currentOutput, 40, 40, 2));
    EXPECT_EQ(run.parameters.currentOutput->organization.colorSpace, 1003);

    // Mask preview with masking 0: white everywhere.
    run.params.displayParams().setDisplayMode(2048);
    run.set("CFdh", 0);
    run.parameters.currentOutput = MakeFloat(kFull);
    ASSERT_EQ(RunDetailPanel(&run.stage, run.parameters, false, nullptr, std::make_shared<DummyProgressUpdateSink>(),
                             run.cache)
                  .code,
              0);
    EXPECT_NEAR(At(*run.parameters.currentOutput, 0, 0, 1), 1.0f, 1e-5f);
    EXPECT_NEAR(At(*run.parameters.currentOutput, 50, 33, 1), 1.0f, 1e-5f);

    // Amount preview at Amount 0 and no noise reduction: the luminance.
    run.params.displayParams().setDisplayMode(8192);
    run.set("CFdg", 0);
    run.set("CFnr", false);
    run.parameters.currentOutput = MakeFloat(kFull);
    ASSERT_EQ(RunDetailPanel(&run.stage, run.parameters, false, nullptr, std::make_shared<DummyProgressUpdateSink>(),
                             run.cache)
                  .code,
              0);
    EXPECT_NEAR(At(*run.parameters.currentOutput, 20, 70, 0), 0.3f, 1e-5f);
}

// A radius or masking preview of another layer leaves this layer sharpened,
// yet its output is ProPhoto on every route the step may take.
TEST(DetailPanel, RadiusAndMaskPreviewsOfAnotherLayerTagEveryRouteProPhoto)
{
    enum Route { Ordinary, Straight, InPlace };
    for (int mode : {4096, 2048})
        for (Route route : {Ordinary, Straight, InPlace})
        {
            TestRun run(kFull, 2);
            SetTypicalEdit(run);
            if (route == Straight)
                run.set("CFnr", false);
            run.params.displayParams().setDisplayMode(mode);
            run.params.displayParams().setValues({{fourCharCode("PDls"), 1}});
            run.parameters.currentInput = MakeTextured(kFull);
            run.parameters.currentInput->organization.SetColorSpace(1103);
            run.parameters.currentOutput =
                route == InPlace ? run.parameters.currentInput : MakeFloat(kFull);
            ASSERT_EQ(RunDetailPanel(&run.stage, run.parameters, false, nullptr,
                                     std::make_shared<DummyProgressUpdateSink>(), run.cache)
                          .code,
                      0)
                << mode << " " << route;
            EXPECT_EQ(run.parameters.currentOutput->organization.colorSpace, 1003) << mode << " " << route;
        }
}

TEST(DetailPanel, AbortAndOutOfMemoryReachTheCaller)
{
    {
        TestRun run(kFull, 8);
        SetTypicalEdit(run);
        AbortAfter abort(1);
        run.parameters.abortTester = &abort;
        BFResult result;
        RunStep(run, false, &result);
        EXPECT_EQ(result.code, 1);
    }
    for (int allowed : {1, 20})
    {
        TestRun run(kFull, 8);
        SetTypicalEdit(run);
        OutOfMemoryAfter oom(allowed);
        run.parameters.abortTester = &oom;
        BFResult result;
        BFImageBufferPtr in;
        RunStep(run, false, &result);
        EXPECT_EQ(result.code, -108) << allowed;
    }
}

TEST(DetailPanelNoiseReduction, SettingsFollowTheRenderSize)
{
    struct Case
    {
        int longSide;
        double scale;
        int brightness, colour, detail, smooth;
        bool raw;
        float luminance, chroma, detailOut, smoothOut;
    };
    Case const cases[] = {
        // 7000 pixels at scale 1: k(d) = 1, detail 5 + 0.9 x, smooth 0.98 x + 1.
        {7000, 1.0, 40, 0, 50, 25, false, 40.0f, 0.0f, 50.0f, 25.5f},
        {7000, 1.0, 40, 0, 50, 25, true, 40.0f, 50.0f, 50.0f, 25.5f},
        {7000, 1.0, 100, 100, 0, 0, false, 100.0f, 100.0f, 5.0f, 1.0f},
        {7000, 1.0, 300, 150, 200, 200, false, 100.0f, 100.0f, 95.0f, 99.0f},  // clamped
        // A small preview of a large image: d = 7000 / 700 = 10, k = 3.3 / 1.2^log2(10).
        {700, 1.0, 40, 0, 50, 25, false, 40.0f / (3.3f / std::pow(1.2f, std::log2(10.0f))), 0.0f, 50.0f, 25.5f},
    };
    for (Case const& c : cases)
    {
        TestRun run(IntRect(0, 0, c.longSide, c.longSide / 2));
        run.parameters.inverseScale = c.scale;
        run.set("CFds", c.brightness);
        run.set("CFdc", c.colour);
        run.set("CFdd", c.detail);
        run.set("CFdm", c.smooth);
        DenoiseParameters const s = DenoiseSettingsFor(run.parameters, c.raw);
        EXPECT_NEAR(s.lumaAmount, c.luminance, 1e-3f) << c.longSide << " " << c.brightness;
        EXPECT_NEAR(s.chromaAmount, c.chroma, 1e-4f);
        EXPECT_NEAR(s.lumaDetail, c.detailOut, 1e-4f);
        EXPECT_NEAR(s.chromaStrength, c.smoothOut, 1e-4f);
        EXPECT_EQ(s.levels, 6);
    }
}

TEST(SharpenPreview, MaskThresholdAndOffsetFollowTheMasking)
{
    struct Case
    {
        float masking;
        float threshold;
        float offset;
    };
    Case const cases[] = {{0.0f, 0.01f, 1.0f}, {0.05f, 0.01f, 0.0454546f}, {0.1f, 0.01f, 0.0f}, {1.0f, 0.451f, 0.0f}};
    for (Case const& c : cases)
    {
        float threshold = -1.0f;
        float offset = -1.0f;
        SharpenPreview::MaskThresholdAndOffset(c.masking, threshold, offset);
        EXPECT_NEAR(threshold, c.threshold, 1e-5f) << c.masking;
        EXPECT_NEAR(offset, c.offset, 1e-5f) << c.masking;
    }
}

// Without noise reduction the sharpening reads the input itself; the bytes
// are those of the two passes: the YUV image of the input over the output
// area and its sharpening margin, sharpened as one tile.
TEST(DetailPanel, SharpeningWithoutNoiseReductionSkipsTheDenoisedImage)
{
    for (bool raw : {false, true})
    {
        TestRun run(kFull, 1);
        run.set("CFnr", true);
        run.set("CFtp", 2);
        run.set("CFsh", true);
        run.set("CFdg", 60);
        run.set("CFdh", 10);
        // A raw source always has colour noise to reduce.
        ASSERT_EQ(SharpensStraightFromInput(run.parameters, raw), !raw);
        if (raw)
            continue;
        IntRect const output(7, 5, 90, 77);
        BFImageBufferPtr const input = MakeTextured(kFull);
        run.parameters.currentInput = input;
        run.parameters.currentOutput = MakeFloat(output);
        ASSERT_EQ(RunDetailPanel(&run.stage, run.parameters, raw, nullptr, std::make_shared<DummyProgressUpdateSink>(),
                                 run.cache)
                      .code,
                  0);
        EXPECT_EQ(run.parameters.currentInput, input);

        auto denoised = MakeFloat(output.Expanded(SharpenMargin(run.params)).Intersection(kFull));
        DetailWorkingImage::ConvertRgbToYuv(*input, *denoised);
        auto expected = MakeFloat(output);
        DummyProgressUpdateSink progress;
        SharpenDetailTile(*denoised, *expected, run.parameters, raw, progress, run.never);
        for (int y = output.top; y < output.bottom; ++y)
            for (int x = output.left; x < output.right; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(At(*run.parameters.currentOutput, x, y, c), At(*expected, x, y, c)) << x << "," << y;
    }
}

namespace {

// The blur of one line as the sharpening defines it: half[0] x[i] plus
// half[k] (x[i - k] + x[i + k]) for k = 1..r, neighbours mirrored at the ends.
std::vector<float> BlurLineByDefinition(std::vector<float> const& x, std::vector<float> const& half)
{
    int const n = int(x.size());
    int const r = int(half.size()) - 1;
    std::vector<float> out(x.size());
    for (int i = 0; i < n; ++i)
    {
        float s = half[0] * x[size_t(i)];
        for (int k = 1; k <= r; ++k)
            s += half[size_t(k)] * (x[size_t(i - k >= 0 ? i - k : i + k)] + x[size_t(i + k < n ? i + k : i - k)]);
        out[size_t(i)] = s;
    }
    return out;
}

}  // namespace

// Columns first, then rows, each line by the definition: the same bits for
// every radius, also where the kernel is shortened to fit a small side.
TEST(DetailPanelSharpening, BlurPlaneGivesTheBitsOfTheLineByLineDefinition)
{
    struct Size
    {
        int width, height;
    };
    for (Size const size : {Size{101, 67}, Size{9, 40}, Size{70, 5}})
        for (int radius = 1; radius <= 10; ++radius)
        {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " r " << radius);
            UnsharpFilter const filter(80.0f, radius, 0.4f * float(radius), 0.0f, 1.0f);
            int const w = size.width, h = size.height;
            std::vector<float> plane(size_t(w) * size_t(h));
            for (size_t i = 0; i < plane.size(); ++i)
                plane[i] = float((i * 7919) % 1000) / 999.0f;
            std::vector<float> blurred;
            filter.BlurPlane(plane, blurred, w, h);

            int const r = std::min(radius, (std::min(w, h) - 1) / 2);
            std::vector<float> half(size_t(r) + 1);
            float sum = filter.taps[size_t(filter.kernelRadius)];
            half[0] = sum;
            for (int k = 1; k <= r; ++k)
            {
                half[size_t(k)] = filter.taps[size_t(filter.kernelRadius + k)];
                sum += 2.0f * half[size_t(k)];
            }
            if (r != filter.kernelRadius)
                for (float& t : half)
                    t /= sum;
            std::vector<float> expected(plane.size());
            for (int x = 0; x < w; ++x)
            {
                std::vector<float> column(static_cast<size_t>(h));
                for (int y = 0; y < h; ++y)
                    column[size_t(y)] = plane[size_t(y * w + x)];
                column = BlurLineByDefinition(column, half);
                for (int y = 0; y < h; ++y)
                    expected[size_t(y * w + x)] = column[size_t(y)];
            }
            for (int y = 0; y < h; ++y)
            {
                std::vector<float> row(expected.begin() + y * w, expected.begin() + (y + 1) * w);
                row = BlurLineByDefinition(row, half);
                std::copy(row.begin(), row.end(), expected.begin() + y * w);
            }
            ASSERT_EQ(blurred, expected);
        }
}

TEST(DetailPanelSharpening, BandsCoverTheTileWithTheRemainderInTheLast)
{
    struct Case
    {
        int height;
        std::vector<int> heights;
    };
    // 300 rows: 300 / 128 = 2 bands, 128 and the remaining 172.
    Case const cases[] = {{0, {}}, {1, {1}}, {127, {127}}, {128, {128}}, {255, {255}}, {256, {128, 128}},
                          {300, {128, 172}}, {400, {128, 128, 144}}};
    for (Case const& c : cases)
    {
        IntRect const tile(3, 10, 50, 10 + c.height);
        std::vector<IntRect> const bands = SharpenBands(tile);
        ASSERT_EQ(bands.size(), c.heights.size()) << c.height;
        int top = tile.top;
        for (size_t i = 0; i < bands.size(); ++i)
        {
            EXPECT_EQ(bands[i], IntRect(3, top, 50, top + c.heights[i])) << c.height << " band " << i;
            top += c.heights[i];
        }
    }
}

// A tile several bands tall, at the image's top edge and inside it, with the
// widest kernel: the bands give the bits of the whole tile sharpened at once
// (its working image over the tile and the margin, converted, filtered and
// written back).
TEST(DetailPanelSharpening, BandsGiveTheBitsOfTheWholeTile)
{
    IntRect const full(0, 0, 64, 700);
    TestRun run(full, 1);
    run.set("CFsh", true);
    run.set("CFdg", 90);
    run.set("CFdr", 3.0);
    run.set("CFdh", 30);
    // A render of a 7000-pixel-wide picture at full scale: the kernel's
    // radius comes out at 15, which the filter caps at 10.
    run.parameters.fullSourceArea = IntRect(0, 0, 7000, 4000);
    BFImageBufferPtr const input = MakeTextured(full);
    for (IntRect const tile : {IntRect(0, 0, 64, 300), IntRect(5, 250, 60, 690)})
    {
        SCOPED_TRACE(tile.top);
        ASSERT_GT(SharpenBands(tile).size(), 1u);
        auto banded = MakeFloat(tile);
        DummyProgressUpdateSink progress;
        SharpenDetailTile(*input, *banded, run.parameters, false, progress, run.never, true);

        DetailSharpenSettings const settings = DetailSharpenSettings::Read(run.params);
        int radius = 1;
        float sigma = 1.0f;
        SharpenKernelFor(settings, 7000, 1.0, radius, sigma);
        UnsharpFilter const filter(settings.amount, radius, sigma, settings.masking / 4000.0f,
                                   1.0f - settings.detail / 400.0f);
        ASSERT_EQ(filter.kernelRadius, 10);
        BFImageBuffer work(input->organization, tile.Expanded(kDetailMargin).Intersection(full), 4);
        DetailWorkingImage::ConvertRgbToYuv(*input, work);
        filter.Apply(work);
        auto whole = MakeFloat(tile);
        DetailWorkingImage::WriteWorkingImage(work, *whole, IntRect(), false);
        for (int y = tile.top; y < tile.bottom; ++y)
            for (int x = tile.left; x < tile.right; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(At(*banded, x, y, c), At(*whole, x, y, c)) << x << "," << y << "," << c;
    }
}

// The denoise's tiles: the run's strips, each cut where it would hold more
// than the bound into tiles near the bound, which cover it exactly and start
// an even number of pixels into it (the colour step works at half size).
TEST(DetailPanel, DenoiseTilesCutLargeStripsNearTheirPixelBound)
{
    struct Case
    {
        int strips;
        IntRect area;
        size_t tiles;  // 0: more than the strips, near the bound
    };
    Case const cases[] = {
        {15, IntRect(0, 0, 6000, 4000), 0},
        {15, IntRect(3, 1, 6003, 4001), 0},
        {4, IntRect(0, 0, 2048, 2049), 0},
        {15, IntRect(0, 0, 1000, 1000), 15},
        {3, IntRect(0, 0, 96, 80), 3},
        {0, IntRect(0, 0, 96, 80), 1},
        {6, IntRect(), 0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.strips << " strips, " << c.area.Width() << " x " << c.area.Height());
        std::vector<IntRect> const tiles = DenoiseTiles(c.strips, c.area);
        std::vector<IntRect> strips;
        for (IntRect const& strip : c.area.DivideIntoSquares(unsigned(std::max(c.strips, 1))))
            if (!strip.IsEmpty())
                strips.push_back(strip);
        if (c.area.IsEmpty())
        {
            EXPECT_TRUE(tiles.empty());
            continue;
        }
        if (c.tiles > 0)
        {
            EXPECT_EQ(tiles, strips);
            continue;
        }
        EXPECT_GT(tiles.size(), strips.size());
        int64_t covered = 0;
        for (IntRect const& tile : tiles)
        {
            int64_t const pixels = int64_t(tile.Width()) * tile.Height();
            covered += pixels;
            EXPECT_LE(pixels, kDenoiseTilePixels * 5 / 4);
            EXPECT_GE(pixels, kDenoiseTilePixels / 2);
            auto const strip = std::find_if(strips.begin(), strips.end(), [&](IntRect const& s) {
                return tile.EnclosedBy(s);
            });
            ASSERT_NE(strip, strips.end());
            EXPECT_EQ((tile.left - strip->left) % 2, 0);
            EXPECT_EQ((tile.top - strip->top) % 2, 0);
            for (IntRect const& other : tiles)
                ASSERT_TRUE(&other == &tile || !tile.Overlaps(other));
        }
        EXPECT_EQ(covered, int64_t(c.area.Width()) * c.area.Height());
    }
}

// With no chroma step a denoise tile reads the Y of its input only: it gives
// the bits of the three-channel working image denoised into the tile, at the
// image's corner (working area past the input) and inside, from an input
// with or without alpha, its planes lent from one set used before by other
// tiles.
TEST(DetailPanelNoiseReduction, ALumaOnlyTileGivesTheWorkingImagesBits)
{
    TestRun run(kFull);
    run.set("CFnr", true);
    run.set("CFtp", 2);
    run.set("CFds", 60);
    ASSERT_TRUE(DenoisesLumaOnly(run.parameters, false));
    struct Case
    {
        char const* name;
        IntRect tile;
        int channels;
    };
    Case const cases[] = {
        {"inside", IntRect(30, 24, 70, 60), 3},
        {"corner", IntRect(0, 0, 36, 28), 3},
        {"far corner, alpha", IntRect(60, 50, 96, 80), 4},
        {"inside again", IntRect(30, 24, 70, 60), 3},
    };
    DenoisePlanes planes;
    DummyProgressUpdateSink progress;
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        BFImageBufferPtr const source = MakeTextured(kFull, c.channels, c.channels == 4);
        IntRect const working = c.tile.Expanded(kDetailMargin);

        PixelOrganization org(ColorModelRGB, 3, false);
        auto work = std::make_shared<BFImageBuffer>(org, working, 4);
        DetailWorkingImage::ConvertRgbToYuv(*source, *work);
        BFImageBufferPtr const expected = MakeFloat(c.tile);
        DoDenoiseInto(work, *expected, DenoiseSettingsFor(run.parameters, false), nullptr, progress, run.never);

        BFImageBufferPtr const tile = MakeFloat(c.tile);
        DenoiseDetailTile(run.parameters, nullptr, progress, *source, *tile, working, false, nullptr, &planes);
        EXPECT_TRUE(SameSamples(*tile, *expected, 3));
        // The luma did change (the strength is small on so small an image);
        // the chroma is the input's.
        BFImageBufferPtr const plain = MakeFloat(c.tile);
        DetailWorkingImage::ConvertRgbToYuv(*source, *plain);
        EXPECT_GT(LargestDifference(*tile, *plain, 1), 1e-4f);
        for (int y = c.tile.top; y < c.tile.bottom; ++y)
            for (int x = c.tile.left; x < c.tile.right; ++x)
                for (int channel : {1, 2})
                    ASSERT_EQ(At(*tile, x, y, channel), At(*plain, x, y, channel)) << x << "," << y;
    }
}

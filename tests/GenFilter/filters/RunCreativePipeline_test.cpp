/*
 * Renders small synthetic pictures through the whole creative edit and checks the result mostly by
 * comparing renders with each other, not with stored pictures. A render with one number of tasks
 * or band height must equal one with another sample for sample, and an edit that should show must
 * differ from the plain render. Each render that succeeds gets a cache of its own, so no
 * comparison can pass on results left by the run before. Two tests look only at the parameters
 * prepared for a preview, and the last one measures noise and edge height statistically.
 */
#include "RunCreativePipeline.h"

#include "BFImageBuffer.h"
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "FullEditTestSupport.h"
#include "MediaParams.h"
#include "MemoryRenderCache.h"
#include "ParameterRegistry.h"
#include "PixelOrganization.h"
#include "RasterFileMemory.h"
#include "TaskCountForTarget.h"
#include "TestOverlayLoader.h"
#include "TransformParameters.h"

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {
class RunCreativePipelineTest : public FullEditTest
{
protected:
    // The full edit of the whole source, with a cache of its own.
    static std::shared_ptr<BFImageBuffer> renderWhole(std::shared_ptr<BFImageBuffer> const& source,
                                                      MediaParams const& params, int tasks)
    {
        // Local to the call, so two renders that are compared both do the full work.
        MemoryRenderCache cache;
        return RunCreativePipeline(nullptr, tasks, params, source->area, source->area, 3, 1, source, nullptr,
                                   source->area, &cache, nullptr);
    }
};
}  // namespace

// Runs the empty edit with 1 and with 8 tasks and checks the format, the area and that both give
// the same samples.
TEST_F(RunCreativePipelineTest, RendersTheEditIntoSixteenBitProPhoto)
{
    IntRect const area(0, 0, 40, 30);
    auto const source = makeTestImage(area, 1, 1000);
    std::shared_ptr<BFImageBuffer> results[2];
    int i = 0;
    for (int tasks : {1, 8})
    {
        MemoryRenderCache cache;
        results[i] = RunCreativePipeline(nullptr, tasks, MediaParams(), area, area, 3, 1, source, nullptr,
                                         IntRect(0, 0, 40, 20), &cache, nullptr);
        ASSERT_TRUE(results[i]) << tasks;
        // The run has to leave its intermediate results in the cache it was given.
        EXPECT_FALSE(cache.entries.isEmpty());
        ++i;
    }
    BFImageBuffer const& image = *results[0];
    EXPECT_EQ(image.bytesPerSample, 2);
    EXPECT_EQ(image.maxValue, 32768);
    EXPECT_EQ(image.organization.colorSpace, 1003);
    // The image covers the 20 rows that were asked for, not the 30 of the source.
    EXPECT_EQ(image.area, IntRect(0, 0, 40, 20));
    EXPECT_TRUE(sameSamples(*results[0], *results[1]));
}

// A very large image renders in bands of a few rows, its whole rasters in
// file-mapped memory: neighbourhood filters, a resize and a rotation give the
// pixels of a render that cuts the image only by the number of tasks, with no
// seam where one band meets the next.
TEST_F(RunCreativePipelineTest, BandsOfAFewRowsRenderAsTheWholeImageDoes)
{
    IntRect const area(0, 0, 96, 72);
    TransformParameters rotation;
    rotation.setRotation(1, 7);
    rotation.setFillColor(QColor(255, 0, 0));
    struct Case
    {
        const char* name;
        // Edit keys with their values, set on the base layer.
        QList<QPair<int, QVariant>> values;
        bool rotated;
        IntRect frame;
    };
    const Case cases[] = {
        {"light edit with sharpening", {{fourCharCode("CFex"), 0.3}, {fourCharCode("CFbc"), 15}, {fourCharCode("CFdg"), 40}}, false, area},
        {"clarity", {{fourCharCode("CFcl"), 30}}, false, area},
        {"luminance noise reduction", {{fourCharCode("CFds"), 60}}, false, area},
        {"resized to two thirds", {{fourCharCode("CFdg"), 40}}, false, IntRect(0, 0, 64, 48)},
        {"rotated", {{fourCharCode("CFex"), 0.3}}, true, area},
    };
    for (const Case& c : cases) {
        MediaParams params;
        for (const auto& value : c.values)
            params.setValue(value.first, value.second);
        // The rotation sits on a layer of its own above the base, so the layer has to be appended
        // before index 1 can be written.
        if (c.rotated) {
            params.appendLayer();
            params.setValue(1, EditKey::Transform, rotation.toJsonString());
            params.setValue(1, EditKey::LayerVisible, true);
        }
        // Source and cache are made anew in each call, so the banded render can take nothing from
        // the whole one.
        const auto render = [&](int tasks) {
            MemoryRenderCache cache;
            return RunCreativePipeline(nullptr, tasks, params, area, c.frame, 3, 1, makeTestImage(area, 1, 1000),
                                       nullptr, c.frame, &cache, nullptr);
        };
        // Has to come before the band height is forced, as it is the reference cut by the number
        // of tasks alone.
        const auto whole = render(4);
        // At 5 rows a band the 72 rows need 15 bands instead of 4 parts, which puts many more
        // seams into the picture.
        TaskCountForTarget::forceBandRows(5);
        RasterFileMemory::setPolicy(0, 0);
        const auto banded = render(4);
        // Both settings outlive the render, so they are put back before the first ASSERT: that
        // leaves the function on failure, and later tests would otherwise run with bands and
        // mapped files.
        RasterFileMemory::restorePolicy();
        TaskCountForTarget::forceBandRows(0);
        ASSERT_TRUE(whole && banded) << c.name;
        EXPECT_EQ(banded->area, whole->area) << c.name;
        EXPECT_TRUE(sameSamples(*banded, *whole)) << c.name;
    }
    // Checked after the loop, when the images of every case have been destroyed: all the mapped
    // memory must have been given back.
    EXPECT_EQ(RasterFileMemory::mappedBytes(), 0u);
}

TEST_F(RunCreativePipelineTest, FailedRunsGiveNoImage)
{
    IntRect const area(0, 0, 8, 8);
    // Camera data without its colour model cannot be white-balanced.
    EXPECT_FALSE(RunCreativePipeline(nullptr, 2, MediaParams(), area, area, 0, 1, makeTestImage(area, 2, 1006),
                                     nullptr, area, nullptr, nullptr));
    // A missing source must also end in a null image, here with no cache given either.
    EXPECT_FALSE(RunCreativePipeline(nullptr, 2, MediaParams(), area, area, 0, 1, nullptr, nullptr, area, nullptr,
                                     nullptr));
}

TEST_F(RunCreativePipelineTest, AllLayerRendersShowNoDisplayOverlay)
{
    MediaParams params;
    params.displayParams().setValues({{EditKey::DisplayMode, fourCharCode("PVow")}});
    // The same parameters are prepared twice: with 11 as the second argument the overlay mode is
    // replaced, with 1 it stays.
    EXPECT_EQ(CreativeRenderParameters(params, 11).value(EditKey::DisplayMode).toInt(), fourCharCode("BKpp"));
    EXPECT_EQ(CreativeRenderParameters(params, 1).value(EditKey::DisplayMode).toInt(), fourCharCode("PVow"));
}

// Layer 1 is the one shown and layer 2 lies above it. The prepared parameters must keep layer 1's
// sharpening, drop its other adjustments and leave layer 2 out unless it has a transform.
TEST_F(RunCreativePipelineTest, SharpeningDisplayKeepsOnlyTheShownLayersDetail)
{
    MediaParams params;
    params.appendLayer();
    params.appendLayer();
    int const amount = fourCharCode("CFdg");
    int const exposure = fourCharCode("CFex");
    params.setValue(1, amount, 40);
    params.setValue(1, exposure, 1.0);
    params.setValue(2, exposure, 0.5);
    params.setCurrentLayer(1);
    params.setValue(1, EditKey::OverallIntensity, 70);
    params.displayParams().setValues({{EditKey::DisplayMode, fourCharCode("PVsm")}, {EditKey::LayerToShow, 1}});

    MediaParams const adjusted = CreativeRenderParameters(params, 1);
    // The base and layer 1 remain; layer 2 carries nothing but an exposure and is gone.
    ASSERT_EQ(adjusted.layerCount(), 2);
    EXPECT_EQ(adjusted.layer(1).values.value(amount).toInt(), 40);
    // Both are removed and not set to a neutral value, so the test asks whether the key is there
    // at all.
    EXPECT_FALSE(adjusted.layer(1).values.contains(exposure));
    EXPECT_FALSE(adjusted.layer(1).values.contains(EditKey::OverallIntensity));

    // A layer above the shown one stays only when it carries a transform.
    // "None", the text a layer without one reads as, transforms nothing: such
    // a layer would add only its own adjustments to the preview.
    for (auto [text, layers] : {std::pair<const char*, int>{"", 2}, {"None", 2}, {"0 0 1 1", 3}}) {
        // Overwrites the text from the round before in the same parameters, so the rows do not add
        // up.
        params.setValue(2, EditKey::Transform, QString::fromLatin1(text));
        EXPECT_EQ(CreativeRenderParameters(params, 1).layerCount(), layers) << text;
    }
}

TEST_F(RunCreativePipelineTest, FilmLooksRenderThroughTheFullEdit)
{
    IntRect const area(0, 0, 48, 36);
    auto const source = makeTestImage(area, 1, 1000);
    auto render = [&](MediaParams const& params, int tasks) { return renderWhole(source, params, tasks); };
    // The render without any edit, against which the film settings have to show.
    auto const plain = render(MediaParams(), 2);
    ASSERT_TRUE(plain);

    MediaParams colour;
    colour.displayParams().setGrain(true);
    colour.setValue(0, fourCharCode("CGst"), 100.0);
    colour.setValue(0, fourCharCode("BW1s"), 50);
    colour.setValue(0, fourCharCode("IRco"), 70);
    colour.setValue(0, fourCharCode("IRho"), 40);
    colour.setValue(0, fourCharCode("CFbo"), 30);
    // A copy of the colour look with one more key, so both looks share the grain and the other
    // settings.
    MediaParams mono = colour;
    mono.setValue(0, fourCharCode("FiMO"), fourCharCode("e4bw"));
    for (MediaParams const& film : {colour, mono})
    {
        auto const one = render(film, 1);
        auto const many = render(film, 8);
        ASSERT_TRUE(one);
        ASSERT_TRUE(many);
        EXPECT_EQ(one->area, area);
        // Guards against an edit that is silently ignored, which would also pass the check for
        // equal task counts.
        EXPECT_FALSE(sameSamples(*one, *plain));
        // The grain must follow from the position in the picture: if it depended on how the work
        // is cut, 1 and 8 tasks would give different samples.
        EXPECT_TRUE(sameSamples(*one, *many));
    }
}

TEST_F(RunCreativePipelineTest, OverlayLayersRenderThroughTheFullEdit)
{
    IntRect const area(0, 0, 48, 36);
    auto const source = makeTestImage(area, 1, 1000);
    auto render = [&](MediaParams const& params, int tasks) { return renderWhole(source, params, tasks); };
    // The pattern stays within 0 to 32768 and changes from pixel to pixel, so an overlay read at
    // the wrong place changes the result: at x = 40, y = 30 it is 90550 % 32769 = 25012. The
    // loader lives to the end of the test, through all the renders that need it.
    TestOverlayLoader loader([](int x, int y) { return uint16_t((x * 1531 + y * 977) % 32769); });
    MediaParams colour;
    colour.setValue(0, fourCharCode("CGst"), 100.0);
    colour.displayParams().setGrain(true);
    MediaParams mono = colour;
    mono.setValue(0, fourCharCode("FiMO"), fourCharCode("e4bw"));
    // Taken by value, as the overlays are added to the copy after its plain render.
    for (MediaParams look : {colour, mono})
    {
        auto const plain = render(look, 2);
        ASSERT_TRUE(plain);
        look.setValue(0, fourCharCode("TLLy"), TestOverlayLoader::layerText(2));
        look.setValue(0, fourCharCode("TBLy"), TestOverlayLoader::layerText(1));
        auto const one = render(look, 1);
        ASSERT_TRUE(one);
        EXPECT_FALSE(sameSamples(*one, *plain)) << "the layers change the look";
        // Neither 4 nor 9 is the count of the reference, so the picture is cut at two other sets
        // of places.
        for (int tasks : {4, 9})
        {
            auto const many = render(look, tasks);
            ASSERT_TRUE(many) << tasks;
            EXPECT_TRUE(sameSamples(*one, *many)) << tasks << " tasks";
        }
    }
}

// Luminance noise reduction on a flat grey picture with Gaussian luma noise
// of sigma 10 (of 255) and one lighter bar, at three picture sizes on a
// machine of 16 cores; the 24-megapixel picture rendered over a crop of it,
// as the strengths scale by the whole picture's size. At 50 the noise of the
// grey goes down by as much as peers take away at 50 (16 to 38 %) at every
// size, and more at 100, and the bar's edge keeps its height and its place.
TEST_F(RunCreativePipelineTest, LuminanceNoiseReductionActsOnPicturesOfEverySize)
{
    struct Size
    {
        int width, height;
        IntRect rendered;
    };
    const Size sizes[] = {
        {768, 512, IntRect(0, 0, 768, 512)},
        {1536, 1024, IntRect(0, 0, 1536, 1024)},
        {6000, 4000, IntRect(2616, 1744, 3384, 2256)},
    };
    const int kTasks = 16;
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const IntRect area(0, 0, size.width, size.height);
        const IntRect& r = size.rendered;
        // The bar: 64 pixels wide, near the right of the rendered part.
        const int edge = r.right - 128;
        PixelOrganization organization(ColorModelRGB, 3, false);
        organization.SetColorSpace(1000);
        auto source = std::make_shared<BFImageBuffer>(organization, area, 2, false);
        source->maxValue = 32768;
        // The same seed at each size, so runs can be repeated and differ only through the
        // picture's dimensions.
        std::mt19937 random(7);
        std::normal_distribution<float> noise(0.0f, 10.0f / 255.0f);
        for (int y = 0; y < area.bottom; ++y) {
            for (int x = 0; x < area.right; ++x) {
                // The step of 0.1 is 25.5 levels of 255.
                const float grey = x >= edge && x < edge + 64 ? 0.6f : 0.5f;
                // One draw serves all three channels, so the noise is in brightness alone. The
                // grey lies more than ten sigma from either limit, so the clamp hardly touches the
                // distribution.
                const float v = std::clamp(grey + noise(random), 0.0f, 1.0f);
                for (int c = 0; c < 3; ++c)
                    *TypedSample<unsigned short>(*source, x, y, c) = static_cast<unsigned short>(v * 32768.0f + 0.5f);
            }
        }
        struct Result
        {
            double spread = 0;          // the noise of the grey, in output levels of 255
            std::vector<double> across; // the mean profile across the bar's edge
        };
        auto render = [&](int amount) {
            MediaParams params;
            params.setValue(fourCharCode("CFnr"), true);
            params.setValue(fourCharCode("CFtp"), 2);
            params.setValue(fourCharCode("CFds"), amount);
            MemoryRenderCache cache;
            const auto image = RunCreativePipeline(nullptr, kTasks, params, area, area, 3, 1, source, nullptr, r,
                                                   &cache, nullptr);
            Result result;
            // An empty profile marks the failed render; the ASSERT after the three renders catches
            // it, since ASSERT cannot be used in a lambda that returns a value.
            if (!image)
                return result;
            auto luma = [&](int x, int y) {
                double sum = 0;
                for (int c = 0; c < 3; ++c)
                    sum += *TypedSample<unsigned short>(*image, x, y, c);
                return sum / 3.0 / 32768.0 * 255.0;
            };
            // The grey away from the bar and the border.
            double sum = 0, squares = 0;
            int n = 0;
            // The margin of 24 pixels keeps the picture's border and the bar's edge from counting
            // as noise.
            for (int y = r.top + 24; y < r.bottom - 24; ++y)
                for (int x = r.left + 24; x < edge - 24; ++x) {
                    const double v = luma(x, y);
                    sum += v;
                    squares += v * v;
                    ++n;
                }
            // The standard deviation, as the root of the mean square less the squared mean.
            result.spread = std::sqrt(squares / n - (sum / n) * (sum / n));
            // Averages 16 columns, 8 on each side of the edge, over the rows inside the margin.
            // With 464 rows the noise of a column's mean is about 10 / sqrt(464), or 0.5 levels,
            // small against the step.
            for (int x = edge - 8; x < edge + 8; ++x) {
                double column = 0;
                for (int y = r.top + 24; y < r.bottom - 24; ++y)
                    column += luma(x, y);
                result.across.push_back(column / (r.Height() - 48));
            }
            return result;
        };
        const Result off = render(0), half = render(50), full = render(100);
        ASSERT_FALSE(off.across.empty() || half.across.empty() || full.across.empty());
        // The part of the noise that is gone, measured against the render at 0 and not against the
        // source: a spread falling from 10 to 7 gives 0.30.
        const double atHalf = 1.0 - half.spread / off.spread;
        const double atFull = 1.0 - full.spread / off.spread;
        std::printf("%dx%d: sigma %.2f at 0, %.2f at 50 (%.0f %% less), %.2f at 100 (%.0f %% less)\n", size.width,
                    size.height, off.spread, half.spread, 100 * atHalf, full.spread, 100 * atFull);
        // At 0 the noise must come through almost whole, or the ratios would rest on a reference
        // that is already smoothed.
        EXPECT_GT(off.spread, 9.0);
        EXPECT_GE(atHalf, 0.16);
        EXPECT_LE(atHalf, 0.38);
        EXPECT_GT(atFull, atHalf + 0.05);
        // The edge, about 25 levels high, keeps its height and its place.
        const double step = off.across.back() - off.across.front();
        // The tolerance below is a tenth of this step, so it needs a clear edge to be worth
        // anything.
        ASSERT_GT(step, 15.0);
        for (const Result* denoised : {&half, &full})
            for (size_t i = 0; i < off.across.size(); ++i)
                EXPECT_NEAR(denoised->across[i], off.across[i], 0.1 * step) << "at " << int(i) - 8;
    }
}

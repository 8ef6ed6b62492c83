/*
 * Tests run one DefringeStage at a time on a small synthetic float image and check three things:
 * the input area it asks for, the runs in which it produces no output, and whether blocks rendered
 * apart match a whole render. The settings travel as JSON text inside a MediaParams, which a
 * StageRun wires into the RenderParameters that the stage reads. Results come back through
 * currentOutput of those same parameters, so each run gets a fresh StageRun.
 */
#include "DefringeStage.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "DefringeSettings.h"
#include "DummyAbortTester.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "RenderParameters.h"

#include <gtest/gtest.h>

namespace {

// Sensitivity and radial weight stay fixed, so the cases differ only in the three arguments.
QString settingsText(bool enabled, double size, double saturation)
{
    DefringeSettings settings;
    settings.setEnabled(enabled);
    settings.setSize(size);
    settings.setSaturation(saturation);
    settings.setSensitivity(0.6);
    settings.setRadialWeight(0);
    return settings.toJson();
}

MediaParams edit(const QString& defringe)
{
    MediaParams params;
    params.setValue(fourCharCode("DFel"), true);
    params.setValue(fourCharCode("DFfr"), defringe);
    return params;
}

// Samples are addressed in image coordinates, not relative to the area. The disc is centred on
// (40, 30) and spans x 26 to 54 on row 30, since 14 * 14 = 196 is below 200. The bar covers x 61
// to 65 on every row, so the two never overlap. Its 1.8 and 1.6 put samples above 1.0 into the
// input.
std::shared_ptr<BFImageBuffer> scene(const IntRect& area)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    auto image = std::make_shared<BFImageBuffer>(organization, area, 4);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const bool disc = (x - 40) * (x - 40) + (y - 30) * (y - 30) < 200;
            const bool bar = x > 60 && x < 66;
            *TypedSample<float>(*image, x, y, 0) = disc ? 0.7f : bar ? 1.8f : 0.5f;
            *TypedSample<float>(*image, x, y, 1) = disc ? 0.05f : bar ? 1.6f : 0.5f;
            *TypedSample<float>(*image, x, y, 2) = disc ? 0.8f : bar ? 0.2f : 0.5f;
        }
    return image;
}

// The parameters hold raw pointers to params and abort of the same object, so a StageRun must not
// be copied or moved: the copy would still point into the source.
struct StageRun
{
    MediaParams params;
    DummyAbortTester abort;
    RenderParameters parameters;
    ActiveItemRenderCacheInterface cache;
    DefringeStage stage{nullptr, 0};

    StageRun(const MediaParams& edit, std::shared_ptr<BFImageBuffer> input, const IntRect& output, const IntRect& image,
        double scale = 1.0)
        : params(edit)
    {
        parameters.params = &params;
        parameters.abortTester = &abort;
        parameters.currentInput = std::move(input);
        parameters.stageOutputArea = output;
        parameters.fullSourceArea = image;
        parameters.inverseScale = scale;
        parameters.taskCount = 3;
    }
    // True means only that the stage reported success; currentOutput can still be null, as for
    // inactive settings.
    bool process() { return stage.Process(parameters, nullptr, cache).code == BFResult::kSuccess; }
};

TEST(DefringeStage, AsksForTheMarginOfItsRadius)
{
    const IntRect image(0, 0, 400, 300);
    const IntRect output(100, 100, 200, 150);
    const struct
    {
        QString defringe;
        double scale;
        // The output grown on each side by half of the kernel size plus one: kernel 19 gives (19 +
        // 1) / 2 = 10, so 100 becomes 90 and 150 becomes 160.
        IntRect expected;
    } cases[] = {
        {settingsText(true, 3, 0.2), 1.0, IntRect(90, 90, 210, 160)}, // radius 3: kernel 19, margin 10
        {settingsText(true, 3, 0.2), 2.0, IntRect(95, 95, 205, 155)}, // radius 1.5: kernel 9, margin 5
        {settingsText(true, 10, 0.2), 1.0, IntRect(69, 69, 231, 181)}, // kernel 61, margin 31
        {settingsText(false, 3, 0.2), 1.0, output},
        {QString(), 1.0, output},
    };
    for (const auto& c : cases) {
        StageRun run(edit(c.defringe), nullptr, output, image, c.scale);
        IntRect input;
        Vector2<int> size(0, 0);
        run.stage.RequiredInputArea(output, output, run.parameters, size, input);
        EXPECT_EQ(input, c.expected) << c.defringe.toStdString() << " at scale " << c.scale;
    }
}

TEST(DefringeStage, InactiveSettingsHandTheInputOn)
{
    const IntRect image(0, 0, 80, 60);
    // All runs here share this buffer, so a stage that wrote into its input would spoil the cases
    // after it.
    const auto input = scene(image);
    const struct
    {
        QString defringe;
        double scale;
    } cases[] = {{QString(), 1}, {settingsText(false, 3, 0), 1}, {settingsText(true, 3, 1), 1},
                 {settingsText(true, 3, 0), 8}};
    // Success with a null currentOutput is the sign that the input passes on unchanged. At scale 8
    // the radius 3 shrinks to 0.375, and an otherwise active edit is expected to do nothing.
    for (const auto& c : cases) {
        StageRun run(edit(c.defringe), input, image, image, c.scale);
        ASSERT_TRUE(run.process());
        EXPECT_EQ(run.parameters.currentOutput, nullptr) << c.defringe.toStdString();
    }
    // The same edit at full size works.
    StageRun full(edit(settingsText(true, 3, 0)), input, image, image, 1);
    ASSERT_TRUE(full.process());
    ASSERT_NE(full.parameters.currentOutput, nullptr);
    EXPECT_EQ(full.parameters.currentOutput->area, image);
}

TEST(DefringeStage, BlocksRenderedApartEqualTheWholeImage)
{
    const IntRect image(0, 0, 80, 60);
    const auto source = scene(image);
    const MediaParams params = edit(settingsText(true, 3, 0));
    StageRun whole(params, source, image, image);
    ASSERT_TRUE(whole.process());
    // Refers into the buffer held by whole, which therefore has to outlive the block loop.
    const BFImageBuffer& expected = *whole.parameters.currentOutput;
    // Somewhere the defringe changed the image.
    bool changed = false;
    // Row 30 crosses both the disc and the bar. Without this check, a stage that merely copied its
    // input would pass the block comparison.
    for (int x = 0; x < 80 && !changed; ++x)
        changed = *TypedSample<float>(expected, x, 30, 1) != *TypedSample<float>(*source, x, 30, 1);
    EXPECT_TRUE(changed);

    for (const IntRect& block : image.DivideIntoSquares(6)) {
        // Each block gets the input area the stage asks for, within the image.
        StageRun probe(params, nullptr, block, image);
        IntRect needed;
        Vector2<int> size(0, 0);
        probe.stage.RequiredInputArea(block, block, probe.parameters, size, needed);
        // Blocks at the border ask for pixels beyond the image: with radius 3, a block starting at
        // x 0 asks from x -10, which is cut back to 0.
        needed = needed.Intersection(image);
        auto input = std::make_shared<BFImageBuffer>(source->organization, needed, 4);
        input->CopyFrom(needed, *source);
        StageRun part(params, input, block, image);
        ASSERT_TRUE(part.process());
        const BFImageBuffer& got = *part.parameters.currentOutput;
        // The floats are compared exactly, so a margin too small for the filter shows up as a
        // difference near block edges.
        for (int y = block.top; y < block.bottom; ++y)
            for (int x = block.left; x < block.right; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(*TypedSample<float>(got, x, y, c), *TypedSample<float>(expected, x, y, c))
                        << "block " << block.left << "," << block.top << " pixel " << x << "," << y;
    }
}

} // namespace

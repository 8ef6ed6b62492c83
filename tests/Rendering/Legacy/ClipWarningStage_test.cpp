/*
 * Runs ClipWarningStage on small images and checks how it marks pixels that are too dark or too
 * bright. A four-character mode chooses the marking, and two thresholds, given directly or through
 * the display parameters, decide what counts as clipped. The stage takes its input from the render
 * parameters, splits the work into tasks, and the finished image is read from the same parameters
 * once the tasks have run.
 */
#include "ClipWarningStage.h"

#include "BFImageBuffer.h"
#include "DisplayParams.h"
#include "DummyAbortTester.h"
#include "FourCharCode.h"
#include "RenderParameters.h"
#include "RenderStageTask.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <array>
#include <vector>

namespace {

using Rgba = std::array<float, 4>;

// Runs the stage over one row of pixels (RGB plus alpha) and returns the
// output row.
std::vector<Rgba> Show(int mode, std::vector<Rgba> const& pixels, int taskCount = 3,
                       DisplayParams const& display = DisplayParams())
{
    PixelOrganization org(ColorModelRGB, 3, true);
    int const n = int(pixels.size());
    // The pixels are repeated on two rows, so there is more than one row to divide among tasks.
    // Four bytes per sample means float samples, which the casts below rely on.
    auto input = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, n, 2), 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < n; ++x)
            for (int c = 0; c < 4; ++c)
                *static_cast<float*>((*input)(Vector2<int>(x, y), c)) = pixels[size_t(x)][size_t(c)];
    DummyAbortTester abort;
    // The parameters hold plain pointers to the abort tester, so it has to outlive the tasks.
    RenderParameters p;
    p.abortTester = &abort;
    p.currentInput = input;
    ClipWarningStage stage(nullptr, mode, display);
    // Tasks run one after another here; the output is complete only when the last one has
    // finished.
    for (auto const& task : stage.DivideIntoTasks(taskCount, &p))
        task->Run();
    std::vector<Rgba> out(static_cast<size_t>(n));
    // Reads the second row, so a stage that stopped after the first row would be noticed.
    for (int x = 0; x < n; ++x)
        for (int c = 0; c < 4; ++c)
            out[size_t(x)][size_t(c)] = *static_cast<float*>((*p.currentOutput)(Vector2<int>(x, 1), c));
    return out;
}

}  // namespace

TEST(ClipWarningStage, PaintsByMode)
{
    // The default shadow threshold, about 0.00196. The default highlight threshold is 254.5 / 255,
    // about 0.99804, so the 0.999 in nearWhite counts as clipped.
    float const s = 0.5f / 255.0f;
    Rgba const black{0, 0, 0, 0.7f}, bright{1, 0.5f, 0.5f, 0.7f}, mid{0.5f, 0.5f, 0.5f, 0.7f},
        oneDark{0, 0, 0.5f, 0.7f}, atShadow{s, s, 0, 0.7f}, nearWhite{0.999f, 0.2f, 1.0f, 0.7f};
    Rgba const blue{0, 0, 1, 0.7f}, red{1, 0, 0, 0.7f};
    std::vector<Rgba> const row{black, bright, mid, oneDark, atShadow, nearWhite};
    struct Case
    {
        char const* mode;
        std::vector<Rgba> expected;
    };
    // PVob paints blue where all three colours are at or below the shadow threshold, so oneDark
    // with its 0.5 stays. PVow paints red where at least one colour reaches the highlight
    // threshold. PVbo does both. PVsb works on each channel and gives 0 at or below the shadow
    // threshold and 1 above it, so oneDark becomes (0, 0, 1). PVsw keeps a channel that reaches
    // the highlight threshold and zeroes the others. An unrelated mode copies the row, and alpha
    // stays 0.7 throughout.
    Case const cases[] = {
        {"PVob", {blue, bright, mid, oneDark, blue, nearWhite}},
        {"PVow", {black, red, mid, oneDark, atShadow, red}},
        {"PVbo", {blue, red, mid, oneDark, blue, red}},
        {"PVsb", {{0, 0, 0, 0.7f}, {1, 1, 1, 0.7f}, {1, 1, 1, 0.7f}, {0, 0, 1, 0.7f}, {0, 0, 0, 0.7f},
                  {1, 1, 1, 0.7f}}},
        {"PVsw", {{0, 0, 0, 0.7f}, {1, 0, 0, 0.7f}, {0, 0, 0, 0.7f}, {0, 0, 0, 0.7f}, {0, 0, 0, 0.7f},
                  {0.999f, 0, 1.0f, 0.7f}}},
        {"BKpp", row},
    };
    for (Case const& c : cases)
    {
        QByteArray const code(c.mode);
        // Packs the letters with the first one in the highest byte, so "PVob" becomes 0x50566F62.
        // ASCII letters are below 128, so no sign bit spreads into the other bytes.
        int const mode = (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
        std::vector<Rgba> const out = Show(mode, row);
        for (size_t i = 0; i < row.size(); ++i)
            for (size_t ch = 0; ch < 4; ++ch)
                EXPECT_FLOAT_EQ(out[i][ch], c.expected[i][ch]) << c.mode << " pixel " << i << " channel " << ch;
    }
}

TEST(ClipWarningStage, EveryStripIsWritten)
{
    std::vector<Rgba> row;
    for (int i = 0; i < 256; ++i)
        row.push_back({i / 255.0f, i / 255.0f, i / 255.0f, 1.0f});
    // Asks for seven tasks on an image of two rows, more than there are rows to hand out.
    std::vector<Rgba> const out = Show(fourCharCode("PVbo"), row, 7);
    EXPECT_EQ(out[0], (Rgba{0, 0, 1, 1}));
    EXPECT_EQ(out[255], (Rgba{1, 0, 0, 1}));
    // The neighbours of the end values stay unpainted: 1 / 255 is above the shadow threshold of
    // half a step, and 254 / 255 is below the highlight threshold.
    for (int i = 1; i < 255; ++i)
        EXPECT_FLOAT_EQ(out[size_t(i)][0], i / 255.0f) << i;
}

TEST(ClipWarningStage, CopiesNonFloatImagesThrough)
{
    // Reading 8-bit samples as floats would run past the buffer.
    PixelOrganization org(ColorModelRGB, 3, false);
    // One byte per sample. The values x * 60 end at 240 and so fit.
    auto input = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, 5, 3), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c)
                *static_cast<unsigned char*>((*input)(Vector2<int>(x, y), c)) = static_cast<unsigned char>(x * 60);
    DummyAbortTester abort;
    RenderParameters p;
    p.abortTester = &abort;
    p.currentInput = input;
    ClipWarningStage stage(nullptr, fourCharCode("PVbo"), 0.5f / 255.0f, 254.5f / 255.0f);
    for (auto const& task : stage.DivideIntoTasks(2, &p))
        task->Run();
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(*static_cast<unsigned char*>((*p.currentOutput)(Vector2<int>(x, 2), 0)), x * 60);
}

TEST(ClipWarningStage, AnEmptyInputGivesNoTasks)
{
    DummyAbortTester abort;
    RenderParameters p;
    p.abortTester = &abort;
    p.currentInput = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(), 4);
    ClipWarningStage stage(nullptr, fourCharCode("PVob"), 0.1f, 0.9f);
    // An empty input is no error; it simply yields nothing to run.
    EXPECT_TRUE(stage.DivideIntoTasks(4, &p).empty());
    EXPECT_EQ(stage.name, QStringLiteral("ClipWarning"));
    EXPECT_FALSE(stage.cacheable);
}

TEST(ClipWarningStage, ThresholdsComeFromTheDisplayParameters)
{
    DisplayParams display;
    // The stage takes its thresholds when it is built, so this one is made before the display
    // parameters change and the next one after.
    ClipWarningStage const byDefault(nullptr, fourCharCode("PVbo"), display);
    EXPECT_FLOAT_EQ(byDefault.shadowThreshold, 0.5f / 255.0f);
    EXPECT_FLOAT_EQ(byDefault.highlightThreshold, 254.5f / 255.0f);

    display.setClipThresholds(0.1f, 0.9f);
    ClipWarningStage const set(nullptr, fourCharCode("PVbo"), display);
    EXPECT_FLOAT_EQ(set.shadowThreshold, 0.1f);
    EXPECT_FLOAT_EQ(set.highlightThreshold, 0.9f);
    // Both limits are inclusive: a pixel whose brightest channel is exactly 0.1 turns blue, and
    // one with a channel of exactly 0.9 turns red.
    std::vector<Rgba> const out =
        Show(fourCharCode("PVbo"), {Rgba{0.1f, 0.05f, 0.0f, 1}, Rgba{0.9f, 0.5f, 0.5f, 1}, Rgba{0.5f, 0.5f, 0.5f, 1}},
             2, display);
    EXPECT_EQ(out[0], (Rgba{0, 0, 1, 1}));
    EXPECT_EQ(out[1], (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(out[2], (Rgba{0.5f, 0.5f, 0.5f, 1}));
}

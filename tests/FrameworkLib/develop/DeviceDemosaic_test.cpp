// The Bayer and X-Trans demosaics on the OpenCL device against the processor
// demosaics on the same mosaic and output areas, and the inverse table of the
// tone-compressed scale.
#include "AHDXTransFastFloat.h"
#include "AHDXTransFastFloat_GPU.h"
#include "AlgorithmSwitchboard.h"
#include "BayerTransfer.h"
#include "BFImageBufferMetaType.h"
#include "GPOperation.h"
#include "DemosaicOnGPU.h"
#include "DemosaicToneTables.h"
#include "EarlyRawRenderPipeline.h"
#include "EarlyRawStage.h"
#include "GPEngine.h"
#include "RenderParameters.h"
#include "DummyAbortTester.h"
#include "FujiDemosaicGPU.h"
#include "InverseACRTableForDevice.h"
#include "LSLCDFastFloat.h"
#include "LSLCDFastFloat_GPU.h"
#include "OpenCLTestDevice.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>

namespace
{

using Pattern = std::vector<std::vector<int>>;

// Rows come first: photosite (x, y) has the code pattern[y % n][x % n], and that code is the index
// of the RGB channel the site samples.
Pattern const kBayer = {{0, 1}, {1, 2}};
// Six rows of six, with 8 red, 20 green and 8 blue sites. The helpers below tell it from the Bayer
// pattern by the number of rows alone.
Pattern const kXTrans = {{1, 1, 0, 1, 1, 2}, {1, 1, 2, 1, 1, 0}, {2, 0, 1, 0, 2, 1},
                         {1, 1, 2, 1, 1, 0}, {1, 1, 0, 1, 1, 2}, {0, 2, 1, 2, 0, 1}};

// The sampler is called once per pixel, row by row from the top left, so one that draws from a
// seeded generator fills the image in a fixed order.
BFImageBufferPtr mosaic(int width, int height, std::function<uint16_t(int x, int y)> const& sample)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelSingleChannel, 1, false),
                                                 IntRect(0, 0, width, height), 2);
    image->maxValue = 65535;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *TypedSample<uint16_t>(*image, x, y, 0) = sample(x, y);
    return image;
}

// A photograph-like scene: smooth shading with a few hard edges, each pixel
// keeping the colour its filter lets through.
BFImageBufferPtr scene(int width, int height, Pattern const& pattern)
{
    int const n = int(pattern.size());
    return mosaic(width, height, [&](int x, int y) {
        double const u = double(x) / width;
        double const v = double(y) / height;
        // The channels stay within 0.25 to 0.75, 0.2 to 0.8 and 0 to 0.6, so 65535 times a channel
        // fits 16 bits without wrapping.
        double rgb[3] = {0.25 + 0.5 * u * v, 0.2 + 0.6 * (1 - u) * v, 0.3 + 0.3 * std::sin(6 * u + 3 * v)};
        // Integer division cuts the picture into blocks of 37 by 29 pixels and darkens those whose
        // column and row numbers add up to a multiple of three: (37, 58) gives 1 + 2 and is
        // darkened, (37, 0) gives 1 and is not. Neither 37 nor 29 is a multiple of 2 or 3, so the
        // edges meet the pattern at changing phases.
        if ((x / 37 + y / 29) % 3 == 0)
            for (double& c : rgb)
                c *= 0.55;
        return uint16_t(std::lround(65535 * rgb[pattern[size_t(y % n)][size_t(x % n)]]));
    });
}

// The area may start away from (0, 0); samples are addressed in the coordinates of the source
// image, not from the buffer's corner. The fill marks pixels that a demosaic has not written.
BFImageBufferPtr rgbImage(IntRect const& area, uint16_t fill)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), area, 2);
    image->maxValue = 65535;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<uint16_t>(*image, x, y, c) = fill;
    return image;
}

// The largest difference between the two outputs over the pixels at least
// margin pixels inside the source's area.
struct Difference
{
    int worst = 0;
    int x = 0;
    int y = 0;
};

std::ostream& operator<<(std::ostream& out, Difference const& d)
{
    return out << d.worst << " at " << d.x << "," << d.y;
}

Difference worstDifference(BFImageBuffer const& a, BFImageBuffer const& b, IntRect const& source, int margin)
{
    // The margin counts from the edges of the source, not of the output: in a source of 512 by 384
    // with margin 6, an output from (37, 21) to (300, 200) is compared whole. Image b is read at
    // the same positions as a, so it must cover them too.
    IntRect const inner = source.Expanded(-margin).Intersection(a.area);
    Difference d;
    for (int y = inner.top; y < inner.bottom; ++y)
        for (int x = inner.left; x < inner.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                int const e = std::abs(int(*TypedSample<uint16_t>(a, x, y, c)) - int(*TypedSample<uint16_t>(b, x, y, c)));
                // Strictly greater keeps the first place, in row order, where the worst value
                // occurs; equal images leave 0 at 0,0.
                if (e > d.worst)
                    d = {e, x, y};
            }
    return d;
}

// Integer division gives 255, just under one part in 256 of the full range.
constexpr int kTolerance = 65535 / 256;

// The processor demosaic of the pattern: the Bayer one for two rows, else X-Trans.
bool processorDemosaic(BFImageBufferPtr const& source, BFImageBufferPtr const& output, Pattern const& pattern,
                       AbortTester& abort)
{
    return pattern.size() == 2 ? LSLCDFastFloat(source.get(), output.get(), pattern, abort)
                               : AHDXTransFastFloat(source.get(), output.get(), pattern, abort);
}

// Demosaics source on the device and on the processor into outputs of area,
// and gives the worst difference of the two at least margin pixels inside
// the source.
void compareWithProcessor(std::shared_ptr<GPDevice> const& device, BFImageBufferPtr const& source, IntRect const& area,
                          Pattern const& pattern, int margin, Difference& difference)
{
    // A fatal gtest assertion returns from the function, which must therefore be void, so the
    // result goes out through the reference. When a demosaic fails, difference keeps the caller's
    // value.
    DummyAbortTester abort;
    // Both outputs start at 0, so a pixel written by only one of the demosaics differs by its
    // whole value.
    BFImageBufferPtr onDevice = rgbImage(area, 0);
    BFImageBufferPtr onProcessor = rgbImage(area, 0);
    ASSERT_TRUE(pattern.size() == 2 ? LSLCDFastFloat_GPU(source, onDevice, pattern, abort, device, false)
                                    : AHDXTransFastFloat_GPU(source, onDevice, pattern, abort, device, false));
    ASSERT_TRUE(processorDemosaic(source, onProcessor, pattern, abort));
    difference = worstDifference(*onDevice, *onProcessor, source->area, margin);
}

// A device's first switchboard change replaces its default state by an explicit
// set, so the current state is written first, every algorithm read before any is
// written: switching one demosaic off and on again then leaves the other one
// enabled for the tests that follow in the same process.
void writeExplicitSwitchboardState(std::shared_ptr<GPDevice> const& device)
{
    QList<int> enabled;
    for (int algorithm : AlgorithmSwitchboard::algorithmList())
        if (AlgorithmSwitchboard::instance().isEnabled(algorithm, device))
            enabled.append(algorithm);
    // An algorithm that read as disabled is not in the list, so it is not switched on here.
    for (int algorithm : enabled)
        AlgorithmSwitchboard::instance().enable(algorithm, device);
}

}  // namespace

// Reads the one-row table of 65536 entries back to the host, then checks its ends, its order and a
// few round trips through the forward scale.
TEST(InverseACRTableForDevice, InvertsTheToneCompressedScaleOnce)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    GPImagePtr table = InverseACRTableForDevice(device);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(InverseACRTableForDevice(device), table) << "the table is computed once per device";
    BFImageBufferPtr view = device->mapImage(table, 3);
    ASSERT_NE(view, nullptr);
    std::vector<int> entries(65536);
    for (int i = 0; i < 65536; ++i)
        entries[size_t(i)] = *TypedSample<uint16_t>(*view, i, 0, 0);
    device->unmapImage(table);

    EXPECT_EQ(entries.front(), 0);
    EXPECT_EQ(entries.back(), 65535);
    // Repeated entries pass; only a step down fails, because the inverse of a rising scale cannot
    // fall.
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
    // Where the transfer is steep, looking up a forward value gives its input
    // back, or a neighbour of it.
    auto forward = [](int x) {
        // The tone curve's result is clamped to 0..1 before the sRGB lookup, and the product is
        // cut down to an integer rather than rounded, which alone can cost one step of the
        // tolerance below.
        return int(65535.0f * DemosaicToneTables::sRGBLUT(
                                  std::min(1.0f, std::max(0.0f, DemosaicToneTables::ToneCurve_ACRCubic(x / 65535.0f)))));
    };
    // For input 200, the entry at index forward(200) has to lie within 198 to 202.
    for (int x : {3, 40, 200, 1000, 3000})
        EXPECT_NEAR(entries[size_t(forward(x))], x, 2) << "input " << x;
}

TEST(LSLCDFastFloat_GPU, GivesTheProcessorDemosaic)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> noise(0, 65535);
    BFImageBufferPtr const sources[] = {mosaic(512, 384, [&](int, int) { return uint16_t(noise(random)); }),
                                        scene(512, 384, kBayer)};
    // The second area starts at an odd column and row, where kBayer has blue instead of red.
    // Taking the pattern's phase from the output's corner rather than from the source would swap
    // the two colours.
    IntRect const areas[] = {IntRect(0, 0, 512, 384), IntRect(37, 21, 300, 200)};
    // The scene was sampled through kBayer, so under the second pattern its colours are mixed up.
    // The comparison still holds, since both demosaics get the same input.
    for (Pattern const& pattern : {kBayer, Pattern{{1, 0}, {2, 1}}})
        for (BFImageBufferPtr const& source : sources)
            for (IntRect const& area : areas)
            {
                // The processor leaves the outer six pixels of the image to
                // partial filters; the device mirrors there.
                Difference d;
                // Ends the test when the helper failed. Without it, d would still be 0 and the
                // check below would pass for a demosaic that never ran.
                ASSERT_NO_FATAL_FAILURE(compareWithProcessor(device, source, area, pattern, 6, d));
                EXPECT_LE(d.worst, kTolerance) << area.left << "," << area.top;
            }
}

// With the same value at every site, interpolation has nothing to add, so the match must be exact.
// This also covers the six outer pixels that the comparison with the processor leaves out.
TEST(LSLCDFastFloat_GPU, KeepsAFlatFieldFlatUpToTheEdges)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    DummyAbortTester abort;
    BFImageBufferPtr source = mosaic(100, 70, [](int, int) { return uint16_t(23456); });
    BFImageBufferPtr output = rgbImage(source->area, 0);
    ASSERT_TRUE(LSLCDFastFloat_GPU(source, output, kBayer, abort, device, false));
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(*TypedSample<uint16_t>(*output, x, y, c), 23456) << x << "," << y << " channel " << c;
}

TEST(LSLCDFastFloat_GPU, RefusesWhatItCannotDemosaic)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    DummyAbortTester abort;
    BFImageBufferPtr source = mosaic(64, 64, [](int x, int y) { return uint16_t(100 * x + y); });
    struct
    {
        char const* what;
        // The last case passes a code 3 straight in. EarlyRawRenderPipeline::normalizedPattern
        // turns such a second green into 1, but the demosaic itself takes only 0 to 2.
        Pattern pattern;
    } const cases[] = {
        {"three rows", {{0, 1}, {1, 2}, {0, 1}}},
        {"three entries in the first row", {{0, 1, 0}, {1, 2}}},
        {"a colour code outside 0..2", {{0, 3}, {1, 2}}},
    };
    for (auto const& c : cases)
    {
        // A fresh output filled with 7 for each case, so writing before the refusal would show in
        // the sampled pixel.
        BFImageBufferPtr output = rgbImage(source->area, 7);
        EXPECT_FALSE(LSLCDFastFloat_GPU(source, output, c.pattern, abort, device, false)) << c.what;
        EXPECT_EQ(*TypedSample<uint16_t>(*output, 30, 30, 1), 7) << c.what << ": output untouched";
    }
    // The right edge, 80, lies past the source's 64 columns; the other three edges are inside it.
    BFImageBufferPtr outside = rgbImage(IntRect(10, 10, 80, 40), 7);
    EXPECT_FALSE(LSLCDFastFloat_GPU(source, outside, kBayer, abort, device, false)) << "output outside the source";

    writeExplicitSwitchboardState(device);
    // Algorithm 0 is the Bayer demosaic. The arguments are the same before and after the switch,
    // so the refusal and the later success can only come from the switch.
    AlgorithmSwitchboard::instance().disable(0, device);
    BFImageBufferPtr output = rgbImage(source->area, 7);
    EXPECT_FALSE(LSLCDFastFloat_GPU(source, output, kBayer, abort, device, false)) << "Bayer demosaic disabled";
    // The switchboard is shared by the whole process, so the algorithm has to be on again before
    // the test ends. The check above is an EXPECT, which does not return early and skip this line.
    AlgorithmSwitchboard::instance().enable(0, device);
    EXPECT_TRUE(LSLCDFastFloat_GPU(source, output, kBayer, abort, device, false));
}

TEST(AHDXTransFastFloat_GPU, GivesTheProcessorDemosaic)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    // 2100 pixels across: three tiles, joined at their overlaps.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> noise(0, 65535);
    BFImageBufferPtr const sources[] = {scene(2100, 90, kXTrans),
                                        mosaic(2100, 90, [&](int, int) { return uint16_t(noise(random)); })};
    // The last two areas start at phases (4, 1) and (1, 2) of the six-pixel period, so the pattern
    // has to be followed from the source's origin.
    IntRect const areas[] = {sources[0]->area, IntRect(40, 13, 1500, 77), IntRect(1, 2, 1030, 80)};
    for (BFImageBufferPtr const& source : sources)
    for (IntRect const& area : areas)
    {
        Difference d;
        // Margin 0: unlike the Bayer comparison, this one includes the pixels at the image's
        // edges.
        ASSERT_NO_FATAL_FAILURE(compareWithProcessor(device, source, area, kXTrans, 0, d));
        EXPECT_LE(d.worst, kTolerance) << d << " for the output at " << area.left << "," << area.top;
    }
}

TEST(AHDXTransFastFloat_GPU, RefusesWhatItCannotDemosaic)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    DummyAbortTester abort;
    BFImageBufferPtr source = scene(64, 64, kXTrans);
    BFImageBufferPtr output = rgbImage(source->area, 7);
    EXPECT_FALSE(AHDXTransFastFloat_GPU(source, output, kBayer, abort, device, false)) << "a Bayer pattern";
    // Right in size and with valid codes, yet every green here has a green neighbour. In kXTrans
    // the green at row 2, column 2 has only red and blue on its four sides.
    Pattern noSolitaryGreen(6, std::vector<int>(6, 1));
    noSolitaryGreen[0][0] = 0;
    EXPECT_FALSE(AHDXTransFastFloat_GPU(source, output, noSolitaryGreen, abort, device, false));
    auto wide = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), source->area, 4);
    EXPECT_FALSE(AHDXTransFastFloat_GPU(source, wide, kXTrans, abort, device, false)) << "4-byte output";
    // Covers both refusals above that were given this output; the 4-byte one had its own image.
    EXPECT_EQ(*TypedSample<uint16_t>(*output, 30, 30, 1), 7);

    writeExplicitSwitchboardState(device);
    AlgorithmSwitchboard::instance().disable(1, device);
    EXPECT_FALSE(AHDXTransFastFloat_GPU(source, output, kXTrans, abort, device, false)) << "X-Trans demosaic disabled";
    AlgorithmSwitchboard::instance().enable(1, device);
}

TEST(FujiDemosaicGPU, BordersAndTilesOfSmallWorkAreas)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    // Below 23 pixels no tile runs: the border band and the loaded samples.
    BFImageBufferPtr source = scene(20, 18, kXTrans);
    Difference d;
    ASSERT_NO_FATAL_FAILURE(compareWithProcessor(device, source, source->area, kXTrans, 0, d));
    // Exact equality is asked here, not kTolerance.
    EXPECT_EQ(d.worst, 0);
}

TEST(DeviceDemosaic, DeviceCompilerSeesTheHostRecordLayouts)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    // The kernel reports the record sizes and offsets as the device compiler lays them out. If
    // these differed from the host's, the kernels would read fields from the wrong bytes.
    auto probe = [&](QString const& file, QString const& kernel, int count) {
        return probeDeviceLayout(device, file, kernel, count);
    };
    // The size comes first, then the offsets, in the order in which the kernel reports them. The
    // count passed to the probe must equal the length of this list, or the vectors compare
    // unequal.
    std::vector<int> const bayer = {int(sizeof(BayerDemosaic_Struct)), int(offsetof(BayerDemosaic_Struct, bayerPatern0)),
                                    int(offsetof(BayerDemosaic_Struct, bayerPatern1)),
                                    int(offsetof(BayerDemosaic_Struct, bayerPatern2)),
                                    int(offsetof(BayerDemosaic_Struct, bayerPatern3))};
    EXPECT_EQ(probe(QStringLiteral(":kernels/Demosaic.cl"), QStringLiteral("BayerRecordLayout"), 5), bayer);
    // These 19 values are written out rather than taken from host types, so a change to the
    // records has to be repeated here by hand.
    std::vector<int> const xtrans = {
        80, 0, 36, 40, 44, 48, 52, 56, 60, 64, 66, 68, 72, 76, 217, 0, 1, 73, 145,
    };
    EXPECT_EQ(probe(QStringLiteral(":kernels/Demosaic_XTrans.cl"), QStringLiteral("XTransRecordsLayout"), 19), xtrans);
}

TEST(DemosaicOnGPU, DemosaicsOnAnEnabledDevice)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice const listed(device);
    for (Pattern const& pattern : {kBayer, kXTrans})
    {
        EarlyRawPipelineSettings settings;
        settings.cfaPattern = pattern;
        // The stage keeps the pipeline's address, so the pipeline is declared first and destroyed
        // last.
        EarlyRawRenderPipeline pipeline(settings);
        EarlyRawStage stage(&pipeline);
        DummyAbortTester abort;
        RenderParameters parameters;
        parameters.abortTester = &abort;
        parameters.currentInput = scene(96, 64, pattern);
        // The output stays 8 pixels inside the 96 by 64 source on every side, clear of the six
        // outer pixels where the Bayer demosaics differ. That is why margin 0 can be used below.
        parameters.currentOutput = rgbImage(IntRect(8, 8, 88, 56), 0);
        // The result 0 means that the device did the work; another value would leave the demosaic
        // to the processor.
        EXPECT_EQ(DemosaicOnGPU(stage, parameters), 0) << pattern.size() << " pattern rows";
        BFImageBufferPtr onProcessor = rgbImage(parameters.currentOutput->area, 0);
        // The stage's own processor path gives the same picture.
        ASSERT_TRUE(processorDemosaic(parameters.currentInput, onProcessor, pattern, abort));
        EXPECT_LE(worstDifference(*parameters.currentOutput, *onProcessor, parameters.currentInput->area, 0).worst,
                  kTolerance);
    }
}

// The basic panel's pixel passes on the OpenCL device against the processor's
// pixel kernels on the same tables and pixels, and the cases the device
// leaves to the processor.
#include "RunBasicPanelOnGPU.h"

#include "ActiveItemRenderCacheInterface.h"
#include "AutoAnalysis.h"
#include "BFImageBufferMetaType.h"
#include "BuiltInTestPicture.h"
#include "BasicDngTables.h"
#include "BasicPanelPassTransfer.h"
#include "BasicPanelGpuArguments.h"
#include "BasicPanelKernels.h"
#include "BasicToneParameters.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"
#include "Dehaze.h"
#include "DummyAbortTester.h"
#include "FakeComputeDevice.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "Dng1dFunction.h"
#include "OpenCLDevice.h"
#include "OpenCLTestDevice.h"
#include "OwnOpenCLDevice.h"
#include "RenderParameters.h"
#include "SliderResponse.h"
#include "TemporaryHome.h"
#include "ToneCurveStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>

namespace
{

// A power curve with a slight sag in the middle: the second factor is 1 at both ends and 0.975 at
// x = 0.5. For a positive power it maps 0 to 0 and 1 to 1, so tables built from it keep their end
// points.
class Curve : public Dng1dFunction
{
public:
    explicit Curve(double power) : power_(power) {}
    double evaluate(double x) const override { return std::pow(x, power_) * (1.0 - 0.1 * x * (1.0 - x)); }

private:
    double power_;
};

// The tables both sides of a comparison read. Their defaults are far from neutral, so a step that
// one side skips or applies to the wrong channel shows up as a difference. A test that needs a
// step out of the way has to flatten its table itself.
struct Fixture
{
    BasicToneParameters tone;
    BasicDngTables dng;

    // The 65536-entry vector is allocated here because the forward table is held by pointer and
    // filled through it below. The loop writes kLevels entries into it, so kLevels must not exceed
    // 65536.
    Fixture() : tone(std::make_shared<std::vector<int>>(65536), nullptr)
    {
        int const n = BasicToneParameters::kLevels;
        for (int i = 0; i < n; ++i)
        {
            double const x = double(i) / (n - 1);
            // Starts and ends at 1 with a hump between: at x = 0.5 the gain is about 1 + 0.6 *
            // 0.997 * 0.5 = 1.30.
            tone.firstGainTable[size_t(i)] = float(1.0 + 0.6 * std::sin(3.0 * x) * (1.0 - x));
            // Falls in a straight line from 0.9 to 0.6, a shape unlike the first table's, so that
            // swapping the two tables changes the result.
            tone.secondGainTable[size_t(i)] = float(0.9 - 0.3 * x);
            (*tone.forwardToneTable)[size_t(i)] = int(65535.0 * std::sqrt(x));
        }
        tone.whiteLevel = 1.6f;
        tone.softClipTable.resize(65536);
        // Runs from 0 at the first entry to 1 at the last and rises fastest at the start: half way
        // along it is already 1 - 0.5^2.2, about 0.78.
        for (int i = 0; i < 65536; ++i)
            tone.softClipTable[size_t(i)] = float(1.0 - std::pow(1.0 - i / 65535.0, 2.2));
        tone.saturation = 1.3f;
        // The two curves take different powers, so reading one table in place of the other cannot
        // pass unnoticed.
        dng.exposureRampTable.initialize(Curve(0.8));
        dng.toneTable.initialize(Curve(0.6));
    }

    // A camera profile's maps: a hue/saturation map over hue, saturation and
    // value and a look table over hue and saturation, with uneven shifts and
    // scales (values scaled past 1 too), their value axes sRGB-encoded or
    // linear. At saturation 0, where a colour's hue means nothing, the value
    // scale is the same for every hue, as in any usable map: near grey a
    // last-digit difference can turn the hue anywhere.
    void setProfileMaps(bool srgb)
    {
        // The divisions come first, as they set the grid that the setDelta calls fill. For h = 2,
        // s = 1, v = 3 the entry is a shift of 34 % 13 - 6 = 2, a saturation scale of 0.85 + 0.06
        // * 3 = 1.03 and a value scale of 0.92 + 0.05 * 1 = 0.97. At s = 0 the product h * s
        // vanishes, which keeps the value scale free of the hue.
        dng.hueSatMap.setDivisions(7, 3, 4);
        for (int v = 0; v < 4; ++v)
            for (int h = 0; h < 7; ++h)
                for (int s = 0; s < 3; ++s)
                    dng.hueSatMap.setDelta(h, s, v, {float((h * 5 + s * 3 + v * 7) % 13) - 6.0f,
                                                     0.85f + 0.06f * float((h + s) % 5),
                                                     0.92f + 0.05f * float((v + h * s) % 4)});
        // A single value division makes this table depend on hue and saturation alone. Its value
        // scale is 1.1 at s = 0 for every h, again through the product h * s.
        dng.lookTable.setDivisions(5, 4, 1);
        for (int h = 0; h < 5; ++h)
            for (int s = 0; s < 4; ++s)
                dng.lookTable.setDelta(h, s, 0,
                                       {float(h * 3 - s * 2), 0.7f + 0.1f * float(s), 1.1f - 0.04f * float(h * s % 5)});
        // Linear maps stop here, with no encoding tables built for them.
        if (!srgb)
            return;
        // The four tables are held by pointer and must exist before buildEncodingTables gets
        // references to them below.
        for (auto* tables : {&dng.hueSatEncodeTable, &dng.hueSatDecodeTable, &dng.lookEncodeTable, &dng.lookDecodeTable})
            *tables = std::make_unique<Dng1dTable>();
        DngHueSatMap::buildEncodingTables(DngHueSatMap::Srgb, *dng.hueSatEncodeTable, *dng.hueSatDecodeTable);
        DngHueSatMap::buildEncodingTables(DngHueSatMap::Srgb, *dng.lookEncodeTable, *dng.lookDecodeTable);
    }
};

// An image of random samples that depend only on the seed, the area and the channel count, so a
// failing case can be repeated. The alpha channel, when there is one, is filled from the same
// range as the colours.
BFImageBufferPtr floatImage(IntRect const& area, bool alpha, unsigned seed)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, alpha), area, 4);
    image->maxValue = 1;
    image->organization.colorSpace = ColorManager::kLinearProPhotoRGB;
    std::mt19937 random(seed);
    // The range reaches below 0 and well above 1, so the comparison covers negative samples and
    // highlights over the full scale as well as the ordinary range.
    std::uniform_real_distribution<float> value(-0.1f, 1.8f);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < image->organization.totalChannels; ++c)
                *TypedSample<float>(*image, x, y, c) = value(random);
    return image;
}

// The largest absolute difference of any channel over a's area. Both images must hold float
// samples, and b must cover a's area and have at least a's channels, as only a's bounds steer the
// loops.
float worstDifference(BFImageBuffer const& a, BFImageBuffer const& b)
{
    float worst = 0.0f;
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            for (int c = 0; c < a.organization.totalChannels; ++c)
                worst = std::max(worst, std::fabs(*TypedSample<float>(a, x, y, c) - *TypedSample<float>(b, x, y, c)));
    return worst;
}

}  // namespace

// An edit of the given process engine; 3 and later take the split path.
std::unique_ptr<MediaParams> editOfEngine(int engine)
{
    auto edit = std::make_unique<MediaParams>();
    edit->setValue(fourCharCode("DPve"), engine);
    return edit;
}

namespace
{

// One run of the device path over input into output with the fixture's tables.
int runOnDevice(std::shared_ptr<GPDevice> device, Fixture const& f, MediaParams* edit, BFImageBufferPtr const& input,
                BFImageBufferPtr const& output, bool raw, IntRect const& fullArea = IntRect())
{
    // Callers read the result as 0 when the device rendered the tile; elsewhere in these tests -1
    // means that it was left to the processor. The full source area stays empty unless the caller
    // gives one, which the tests with a tone step do.
    RenderParameters p;
    DummyAbortTester abort;
    // Only a pointer is stored, so the tester has to live as long as the call; both are locals of
    // this function.
    p.abortTester = &abort;
    p.params = edit;
    p.fullSourceArea = fullArea;
    p.inverseScale = 1.0;
    p.currentInput = input;
    p.currentOutput = output;
    return RunBasicPanelOnGPU(p, BasicPanelGpuArguments{}, 0, f.dng, f.tone, raw, device);
}

}  // namespace

// Each case renders one tile on the device and the same tile with the processor's kernels, from
// the same fixture, and compares the two. The cases vary the layer kind, alpha, the path taken,
// the output's colour space and the optional steps, so a failure's text points at the combination
// that broke.
TEST(RunBasicPanelOnGPU, TheDeviceGivesTheProcessorPasses)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    struct Case
    {
        char const* what;
        bool raw;
        bool alpha;
        bool split;
        bool whiteBalance;
        // When false the outputs keep the colour space that their pixel organization starts with.
        bool linearOutput;
        // Zero switches the dehaze step off altogether; positive values lay a veil and negative
        // ones take it away.
        float dehaze;
        float vibrance;
        // The cases with vibrance are allowed 1e-4, ten times as much as the others.
        float tolerance;
        // The camera profile's maps, none, linear or sRGB-encoded.
        enum { None, Linear, Srgb } maps = None;
    } const cases[] = {
        {"raw base layer", true, false, false, false, false, 0.0f, 0.0f, 1e-5f},
        {"rendered layer with transparency", false, true, false, false, false, 0.0f, 0.0f, 1e-5f},
        {"rendered layer with the white-balance tone curve, split path", false, false, true, true, true, 0.0f, 0.0f,
         1e-5f},
        {"raw base layer, split path", true, true, true, false, true, 0.0f, 0.0f, 1e-5f},
        {"raw base layer, split path, output not linear", true, false, true, false, false, 0.0f, 0.0f, 1e-5f},
        {"raw base layer, veil laid", true, false, false, false, false, 0.05f, 0.0f, 1e-5f},
        {"rendered layer, veil taken away, split path", false, true, true, false, true, -0.04f, 0.0f, 1e-5f},
        {"raw base layer, vibrance raised", true, false, false, false, false, 0.0f, 0.6f, 1e-4f},
        {"rendered layer with transparency, vibrance lowered, veil laid, split path", false, true, true, false, true,
         0.03f, -0.5f, 1e-4f},
        {"raw base layer, profile maps", true, false, false, false, false, 0.0f, 0.0f, 1e-5f, Case::Linear},
        {"raw base layer, sRGB-encoded profile maps, veil laid", true, true, false, false, false, 0.04f, 0.0f, 1e-5f,
         Case::Srgb},
        {"raw base layer, profile maps, split path", true, true, true, false, true, 0.0f, 0.0f, 1e-5f, Case::Linear},
        {"raw base layer, sRGB-encoded profile maps, vibrance raised, split path", true, false, true, false, true, 0.0f,
         0.5f, 1e-4f, Case::Srgb},
    };
    for (auto const& c : cases)
    {
        // A new fixture for each case keeps the maps, the dehaze and the vibrance of one case out
        // of the next.
        Fixture f;
        if (c.maps != Case::None)
            f.setProfileMaps(c.maps == Case::Srgb);
        f.dng.whiteBalanceMatrixActive = c.whiteBalance;
        // The flag and the strength are set directly here; the dehaze test below gets both from
        // Dehaze::setupDehaze.
        f.dng.dehazeEnabled = c.dehaze != 0.0f;
        f.dng.dehazeStrength = c.dehaze;
        // The fixture's own saturation of 1.3 is handed back in, so only the vibrance differs
        // between the cases.
        SetVibranceAndSaturation(f.tone, c.vibrance, f.tone.saturation);
        BFImageBufferPtr input = floatImage(IntRect(0, 0, 90, 70), c.alpha, 3);
        // The tile lies inside the 90 by 70 input and starts at neither of its edges. The offset
        // between input and output is then 7 columns and 5 rows, and a pass that took both from
        // the same corner would read the wrong pixels.
        IntRect const tile(7, 5, 80, 61);
        auto onDevice = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, c.alpha), tile, 4);
        auto onProcessor = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, c.alpha), tile, 4);
        if (c.linearOutput)
            onDevice->organization.colorSpace = onProcessor->organization.colorSpace = ColorManager::kLinearProPhotoRGB;
        // Engine 5 takes the split path and engine 2 the single pass, and the processor's side
        // below has to follow the same choice.
        std::unique_ptr<MediaParams> const edit = editOfEngine(c.split ? 5 : 2);
        // Anything but 0 ends the test here, as the output would not hold the device's picture and
        // the comparison below would say nothing.
        ASSERT_EQ(runOnDevice(device, f, edit.get(), input, onDevice, c.raw), 0) << c.what;
        // The split path is two kernels, the second reading and writing the first one's output in
        // place. No tone step runs between them, since the edit sets no tone slider.
        if (c.split)
        {
            (c.raw ? ApplyBeforeShadowHighlightRaw : ApplyBeforeShadowHighlight)(input.get(), &f.dng, &f.tone,
                                                                                onProcessor.get(), nullptr);
            (c.raw ? ApplyAfterShadowHighlightRaw : ApplyAfterShadowHighlight)(onProcessor.get(), &f.dng, &f.tone,
                                                                              onProcessor.get(), nullptr);
        }
        else
        {
            (c.raw ? ApplyBasicPanelRaw : ApplyBasicPanel)(input.get(), &f.dng, &f.tone, onProcessor.get(), nullptr);
        }
        EXPECT_LE(worstDifference(*onDevice, *onProcessor), c.tolerance) << c.what;
    }
}

namespace
{

// A float RGB image of linear ProPhoto over area.
BFImageBufferPtr linearImage(IntRect const& area)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), area, 4);
    image->organization.colorSpace = ColorManager::kLinearProPhotoRGB;
    return image;
}

// ImageMagick's built-in picture as linear light, its whites 1.4 times over
// the full scale; none without ImageMagick.
BFImageBufferPtr linearBuiltInPicture()
{
    // A width of 0 tells that the picture could not be made; the null image then lets the callers
    // skip their test instead of failing it.
    BuiltInTestPicture const picture = ConvertBuiltInPicture();
    if (picture.width == 0)
        return nullptr;
    IntRect const area(0, 0, picture.width, picture.height);
    BFImageBufferPtr const input = linearImage(area);
    input->maxValue = 1;
    // The 16-bit samples are scaled to 0 to 1, raised to 2.2 and multiplied by 1.4: 65535 becomes
    // 1.4 and 32768 about 0.30.
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*input, x, y, c) = float(1.4 * std::pow(picture.at(x, y, c) / 65535.0, 2.2));
    return input;
}

// The processor's split passes with the tone step between them.
bool renderWithToneStep(Fixture const& f, MediaParams* edit, BFImageBufferPtr const& input,
                        BFImageBufferPtr const& output, bool raw, IntRect const& area)
{
    (raw ? ApplyBeforeShadowHighlightRaw : ApplyBeforeShadowHighlight)(input.get(), &f.dng, &f.tone, output.get(),
                                                                        nullptr);
    // The step gets the first pass's result as its input, and the last pass then reads that same
    // buffer, so the step's effect has to arrive there. The order matters: the step works on the
    // picture between the two passes, not on the source or the finished tile.
    RenderParameters p;
    p.params = edit;
    p.fullSourceArea = area;
    p.inverseScale = 1.0;
    p.currentInput = output;
    ToneCurveStep step(new AutoAnalysis);
    ActiveItemRenderCacheInterface cache;
    if (!step.Run(p, nullptr, cache, nullptr, nullptr))
        return false;
    (raw ? ApplyAfterShadowHighlightRaw : ApplyAfterShadowHighlight)(output.get(), &f.dng, &f.tone, output.get(),
                                                                      nullptr);
    return true;
}

}  // namespace

// The device's dehaze is the processor's hue-preserving offset of the haze
// level's strength: on a small image of hazy colours, with every other step
// neutral, the pass with dehaze is the pass without it through
// applyHuePreservingOffset; the hue stays and the chroma grows to 1.5 times
// at most.
TEST(RunBasicPanelOnGPU, TheDehazeIsTheHuePreservingOffset)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    // A neutral grey, colours near neutral, strong ones, a bright one and a dark one, so that both
    // the chroma limit and the hue check have something to act on.
    float const colours[][3] = {{0.3f, 0.3f, 0.3f},   {0.5f, 0.3f, 0.03f}, {0.25f, 0.35f, 0.45f}, {0.26f, 0.22f, 0.2f},
                                {0.08f, 0.1f, 0.06f}, {0.9f, 0.85f, 0.8f}, {0.7f, 0.2f, 0.25f},   {0.02f, 0.03f, 0.05f}};
    int const n = int(sizeof(colours) / sizeof(colours[0]));
    IntRect const area(0, 0, n, 3);
    // Called for its format and colour space; the loop below replaces every random sample.
    BFImageBufferPtr const input = floatImage(area, false, 1);
    // The rows carry the same colours at 1, 0.8 and 0.6 of their brightness: the grey of 0.3
    // becomes 0.3, 0.24 and 0.18.
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < n; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*input, x, y, c) = colours[x][c] * (1.0f - 0.2f * float(y));
    ColorSpaceConversion const& csc = ColorSpaceConversion::instance();
    for (double const hazeLevel : {-60.0, -100.0, 45.0})
    {
        SCOPED_TRACE(testing::Message() << "haze level " << hazeLevel);
        Fixture f;
        // Gains of 1, a white level of 1, no vibrance, a saturation of 1 and an empty tone table
        // take the fixture's own tone changes out, so the two renders below differ by the dehaze.
        std::fill(f.tone.firstGainTable.begin(), f.tone.firstGainTable.end(), 1.0f);
        std::fill(f.tone.secondGainTable.begin(), f.tone.secondGainTable.end(), 1.0f);
        f.tone.whiteLevel = 1.0f;
        SetVibranceAndSaturation(f.tone, 0.0f, 1.0f);
        f.dng.toneTable = Dng1dTable();
        std::unique_ptr<MediaParams> const edit = editOfEngine(2);
        BFImageBufferPtr const plain = linearImage(area);
        // The reference is rendered before the dehaze is switched on in the same fixture, so the
        // order of these two runs must stay.
        ASSERT_EQ(runOnDevice(device, f, edit.get(), input, plain, false), 0);
        // Writes the strength into the tables and returns whether there is anything to do. The
        // same strength goes into the expected value below, so the test checks how it is applied
        // and not how the haze level maps to it.
        f.dng.dehazeEnabled = Dehaze::setupDehaze(f.dng.dehazeStrength, hazeLevel);
        BFImageBufferPtr const hazed = linearImage(area);
        ASSERT_EQ(runOnDevice(device, f, edit.get(), input, hazed, false), 0);
        for (int y = 0; y < area.bottom; ++y)
            for (int x = 0; x < n; ++x)
            {
                // The three channels of a pixel lie next to each other, so the pointer to channel
                // 0 reaches the other two as well.
                float* const p = TypedSample<float>(*plain, x, y, 0);
                float* const q = TypedSample<float>(*hazed, x, y, 0);
                float expected[3] = {p[0], p[1], p[2]};
                // Works in place on the copy in expected, leaving the plain pixel as it was for
                // the chroma and hue checks that follow.
                applyHuePreservingOffset(&expected[0], &expected[1], &expected[2], 1, 1.0f, f.dng.dehazeStrength,
                                         1.5f);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(q[c], expected[c], 1e-5f) << x << "," << y << " channel " << c;
                float was[3], now[3];
                csc.linearRGBToLCH(p, was, 1, 3, 3);
                csc.linearRGBToLCH(q, now, 1, 3, 3);
                // The limit of 1.5 gets a relative slack for rounding and a small absolute one,
                // which is what counts for greys, where the chroma before is almost 0.
                EXPECT_LE(now[1], 1.5f * was[1] * 1.001f + 1e-5f) << x << "," << y;
                // Only pixels strictly between 0 and 1 in all channels take part in the hue check,
                // since a channel held at a limit shifts the hue by itself.
                bool const whole = q[0] > 0.0f && q[1] > 0.0f && q[2] > 0.0f && q[0] < 1.0f && q[1] < 1.0f &&
                                   q[2] < 1.0f;
                // Near grey the hue is ill-defined and a rounding difference can turn it anywhere,
                // so both pixels need some chroma.
                if (whole && was[1] > 0.01f && now[1] > 0.01f)
                {
                    // The remainder brings the difference of two angles into half a turn either
                    // way, so hues on both sides of the seam count as close: 3.141 against -3.141
                    // differ by 6.282, which becomes about -0.001.
                    EXPECT_NEAR(std::remainder(now[2] - was[2], 6.2831855f), 0.0f, 2e-3f) << x << "," << y;
                }
            }
    }
}

// The device runs its passes and the tone step in one call, while the processor's side is put
// together by renderWithToneStep. Both get the same edit, fixture and full area, so what remains
// is the difference between the two implementations.
TEST(RunBasicPanelOnGPU, TheToneSlidersRenderOnTheDeviceAsOnTheProcessor)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    BFImageBufferPtr const input = linearBuiltInPicture();
    if (!input)
        GTEST_SKIP() << "ImageMagick's convert is not on this machine";
    IntRect const area = input->area;
    struct
    {
        char const* what;
        bool raw;
        // Pairs of a four-character edit key and its value.
        std::vector<std::pair<char const*, double>> sliders;
        float vibrance;
        float tolerance;
        bool profileMaps = false;
    } const cases[] = {
        {"shadows raised, highlights lowered", true, {{"20sh", 60}, {"20hi", -70}}, 0.0f, 1e-4f},
        {"whites and blacks, rendered layer", false, {{"20wh", 40}, {"20bl", -30}}, 0.0f, 1e-4f},
        // Reds lifted to 4 times the full scale: the tone step's 5e-5 stops
        // are 2e-4 there.
        {"all four and dynamic contrast, vibrance", true,
         {{"20sh", -40}, {"20hi", 50}, {"20wh", -20}, {"20bl", 25}, {"DynC", 45}}, 0.5f, 3e-4f},
        {"dynamic contrast lowered", false, {{"DynC", -60}}, 0.0f, 1e-4f},
        // The hue/saturation map before the tone step, the look table after it.
        {"shadows raised, highlights lowered, profile maps", true, {{"20sh", 60}, {"20hi", -70}}, 0.0f, 1e-4f, true},
    };
    // The tile is inset by a different amount on each side, while the full picture's area goes to
    // both sides separately, so the tone step has to tell the tile from the whole.
    IntRect const tile(16, 12, area.right - 20, area.bottom - 8);
    for (auto const& c : cases)
    {
        // Saturation stays off: near white, where the tone step leaves values
        // just over 1, its channel limits turn a difference of 1e-6 into
        // another colour, on either side.
        Fixture f;
        if (c.profileMaps)
            f.setProfileMaps(true);
        SetVibranceAndSaturation(f.tone, c.vibrance, 1.0f);
        std::unique_ptr<MediaParams> const edit = editOfEngine(5);
        // Set together with the sliders in each test here that wants the tone step to run.
        edit->setValue(fourCharCode("BScn"), true);
        // fourCharCode takes an array of five characters, which the pair has reduced to a pointer,
        // so the cast restores that type. It holds only for keys of exactly four characters and
        // their terminator.
        for (auto const& slider : c.sliders)
            edit->setValue(fourCharCode(*reinterpret_cast<char const(*)[5]>(slider.first)), slider.second);
        BFImageBufferPtr const onDevice = linearImage(tile);
        BFImageBufferPtr const onProcessor = linearImage(tile);
        ASSERT_EQ(runOnDevice(device, f, edit.get(), input, onDevice, c.raw, area), 0) << c.what;

        ASSERT_TRUE(renderWithToneStep(f, edit.get(), input, onProcessor, c.raw, area)) << c.what;
        // The tone step moved the picture, and the device moved it the same.
        BFImageBufferPtr const untoned = linearImage(tile);
        (c.raw ? ApplyBeforeShadowHighlightRaw : ApplyBeforeShadowHighlight)(input.get(), &f.dng, &f.tone,
                                                                            untoned.get(), nullptr);
        (c.raw ? ApplyAfterShadowHighlightRaw : ApplyAfterShadowHighlight)(untoned.get(), &f.dng, &f.tone,
                                                                          untoned.get(), nullptr);
        // Without this check the test would also pass if both sides left the tone step out. The
        // bound of 0.02 is far above every tolerance in the table.
        EXPECT_GT(worstDifference(*untoned, *onProcessor), 0.02f) << c.what;
        EXPECT_LE(worstDifference(*onDevice, *onProcessor), c.tolerance) << c.what;
    }
}

namespace
{

// The machine's first OpenCL device as a device of its own whose launches of
// the tone scale's kernels fail, as a device that runs out of memory midway.
class ToneScaleFailingDevice : public OpenCLDevice
{
public:
    using OpenCLDevice::OpenCLDevice;
    bool enqueueKernel(GPOperation* operation, QList<QVariant> const& arguments) override
    {
        // The kernels are recognised by their source file, so the panel's own passes still reach
        // the real device. A null operation is handed on as well.
        if (operation && operation->kernelFileName() == QStringLiteral(":kernels/SHWB.cl"))
        {
            // Lets the test prove that the failure really happened instead of passing because the
            // kernels were not asked for.
            ++refused;
            return false;
        }
        return OpenCLDevice::enqueueKernel(operation, arguments);
    }
    int refused = 0;
};

}  // namespace

// The tone step's device work fails half way through the run: the step renders
// on the processor and the device goes on, so the picture is the processor's.
TEST(RunBasicPanelOnGPU, AToneStepTheDeviceFailsRendersOnTheProcessor)
{
    TemporaryHome home;
    // Serves only to skip the test on a machine without OpenCL; the rendering goes through the
    // failing device created next.
    REQUIRE_OPENCL_DEVICE(any);
    std::shared_ptr<ToneScaleFailingDevice> const failing = ownOpenCLDevice<ToneScaleFailingDevice>();
    ASSERT_NE(failing, nullptr);
    // A named object, so that it lasts until the end of the test and covers both renders.
    EnabledDevice enabled(failing);
    BFImageBufferPtr const input = linearBuiltInPicture();
    if (!input)
        GTEST_SKIP() << "ImageMagick's convert is not on this machine";
    IntRect const area = input->area;
    IntRect const tile(10, 6, area.right - 12, area.bottom - 4);
    for (bool const raw : {true, false})
    {
        Fixture f;
        SetVibranceAndSaturation(f.tone, 0.4f, 1.0f);
        std::unique_ptr<MediaParams> const edit = editOfEngine(5);
        edit->setValue(fourCharCode("BScn"), true);
        edit->setValue(fourCharCode("20sh"), 55);
        edit->setValue(fourCharCode("20hi"), -65);
        edit->setValue(fourCharCode("DynC"), 30);
        BFImageBufferPtr const onDevice = linearImage(tile);
        BFImageBufferPtr const onProcessor = linearImage(tile);
        // The count runs on over both rounds, so each round is compared with its own starting
        // value.
        int const refusedBefore = failing->refused;
        // The refused launches must not make the whole run fail: it still has to report 0.
        ASSERT_EQ(runOnDevice(failing, f, edit.get(), input, onDevice, raw, area), 0) << raw;
        EXPECT_GT(failing->refused, refusedBefore) << raw;
        ASSERT_TRUE(renderWithToneStep(f, edit.get(), input, onProcessor, raw, area)) << raw;
        // Tighter than in the slider test above, because here the tone step is computed by the
        // processor on both sides and only the panel's passes differ.
        EXPECT_LE(worstDifference(*onDevice, *onProcessor), 1e-5f) << raw;
    }
}

// The device is compared with itself: its float output of the same input is clamped and scaled
// here and must match the narrow output exactly. How right the float result is, is left to the
// tests above.
TEST(RunBasicPanelOnGPU, SixteenAndEightBitOutputsReceiveTheFloatResult)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    // Samples held to [0, 1] and scaled to the type's full scale (16 bits:
    // 32768), the fraction dropped.
    struct
    {
        int bytes;
        bool alpha;
        float fullScale;
    } const cases[] = {{2, false, 32768.0f}, {1, false, 255.0f}, {2, true, 32768.0f}, {1, true, 255.0f}};
    for (auto const& c : cases)
    {
        Fixture f;
        BFImageBufferPtr const input = floatImage(IntRect(0, 0, 48, 36), c.alpha, 7);
        IntRect const tile(3, 2, 45, 33);
        auto floats = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, c.alpha), tile, 4);
        auto narrow = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, c.alpha), tile, c.bytes);
        std::unique_ptr<MediaParams> const edit = editOfEngine(2);
        // Both runs share the fixture, the edit and the input, so the sample type of the output is
        // the only thing that changes.
        for (BFImageBufferPtr const& output : {floats, narrow})
            ASSERT_EQ(runOnDevice(device, f, edit.get(), input, output, true), 0) << c.bytes;
        int wrong = 0;
        for (int y = tile.top; y < tile.bottom; ++y)
            for (int x = tile.left; x < tile.right; ++x)
                for (int k = 0; k < narrow->organization.totalChannels; ++k)
                {
                    float const v = std::min(std::max(*TypedSample<float>(*floats, x, y, k), 0.0f), 1.0f);
                    // The cast drops the fraction: 0.5 gives 16384 at 16 bits and 127, from 127.5,
                    // at 8 bits. A sample of 1 gives 32768, which still fits in 16 unsigned bits.
                    int const expected = int(v * c.fullScale);
                    int const seen = c.bytes == 2 ? int(*TypedSample<uint16_t>(*narrow, x, y, k))
                                                  : int(*TypedSample<uint8_t>(*narrow, x, y, k));
                    // Counted and checked once at the end, so that a wrong conversion gives one
                    // failure instead of one for every sample.
                    wrong += seen != expected;
                }
        EXPECT_EQ(wrong, 0) << c.bytes << " bytes, alpha " << c.alpha;
    }
}

// Each row starts from a run the device would take and changes what its text names; the call must
// then return -1, which tells the caller to render on the processor.
TEST(RunBasicPanelOnGPU, LeavesToTheProcessorWhatTheDeviceDoesNotRun)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    BFImageBufferPtr input = floatImage(IntRect(0, 0, 40, 30), false, 1);
    auto output = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), input->area, 4);
    auto withAlpha = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, true), input->area, 4);
    auto sixteenInput = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), input->area, 2);
    sixteenInput->organization.colorSpace = ColorManager::kLinearProPhotoRGB;
    // Its right edge at 50 lies beyond the input's 40, so part of the tile has no source pixels.
    auto outside = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(5, 5, 50, 20), 4);
    // Goes with the output that has alpha in the tone-step row. With the plain input that row
    // would be turned down for the mismatch in alpha, and the tone step would go untested.
    BFImageBufferPtr alphaInput = floatImage(input->area, true, 2);
    // The last argument gives the buffer the preview mark that the final row is about.
    auto marked = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), input->area, 4, true);
    auto basicOn = [](MediaParams& e) { e.setValue(fourCharCode("BScn"), true); };
    struct
    {
        char const* what;
        int kind;
        BFImageBufferPtr output;
        int engine;
        std::function<void(Fixture&)> change;
        std::function<void(MediaParams&)> edit;
        // Null stands for the common float input without alpha.
        BFImageBufferPtr input = nullptr;
    } const cases[] = {
        {"a thumbnail request", 3, output, 2, {}, {}},
        {"16-bit input", 0, output, 2, {}, {}, sixteenInput},
        {"alpha on the output only", 0, withAlpha, 2, {}, {}},
        {"output outside the input", 0, outside, 2, {}, {}},
        {"gain curves of another size", 0, output, 2, [](Fixture& f) { f.tone.firstGainTable.resize(100); }, {}},
        {"a tone-scale step on an output with transparency", 0, withAlpha, 5, {},
         [&](MediaParams& e) {
             basicOn(e);
             e.setValue(fourCharCode("20hi"), -60);
         },
         alphaInput},
        {"a tone-scale step on a tile marked as from a preview", 0, marked, 5, {},
         [&](MediaParams& e) {
             basicOn(e);
             e.setValue(fourCharCode("20hi"), -60);
         }},
    };
    for (auto const& c : cases)
    {
        Fixture f;
        // Rows that give no function hold an empty std::function, and calling one would throw.
        if (c.change)
            c.change(f);
        std::unique_ptr<MediaParams> const edit = editOfEngine(c.engine);
        if (c.edit)
            c.edit(*edit);
        RenderParameters p;
        DummyAbortTester abort;
        p.abortTester = &abort;
        p.params = edit.get();
        p.kind = c.kind;
        p.currentInput = c.input ? c.input : input;
        p.currentOutput = c.output;
        // A copy for each row, so that whatever the call does to its argument, the next row starts
        // with the device again.
        std::shared_ptr<GPDevice> chosen = device;
        EXPECT_EQ(RunBasicPanelOnGPU(p, BasicPanelGpuArguments{}, 0, f.dng, f.tone, true, chosen), -1) << c.what;
    }
}

// A device whose program builds always fail, counting the attempts.
class UnbuildableDevice : public FakeComputeDevice
{
public:
    UnbuildableDevice() : FakeComputeDevice(QStringLiteral("Unbuildable")) {}
    QList<std::shared_ptr<GPUtil>> buildProgram(QList<GPOperation*> const&) override
    {
        // An empty list of programs is how the build reports failure here.
        ++builds;
        return {};
    }
    int builds = 0;
};

// Needs no OpenCL, as the device is a fake, so it runs on every machine. Each of the three runs
// must fall back with -1, but only the first may try to build: the failure has to be remembered
// from one run to the next.
TEST(RunBasicPanelOnGPU, ADeviceWhoseKernelsDidNotBuildIsNotTriedAgain)
{
    TemporaryHome home;
    auto device = std::make_shared<UnbuildableDevice>();
    BFImageBufferPtr input = floatImage(IntRect(0, 0, 20, 10), false, 4);
    auto output = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), input->area, 4);
    std::unique_ptr<MediaParams> const edit = editOfEngine(2);
    for (int run = 0; run < 3; ++run)
    {
        Fixture f;
        RenderParameters p;
        DummyAbortTester abort;
        p.abortTester = &abort;
        p.params = edit.get();
        p.currentInput = input;
        p.currentOutput = output;
        // Takes the fake device as the base pointer type the call is given, anew for each run.
        std::shared_ptr<GPDevice> chosen = device;
        EXPECT_EQ(RunBasicPanelOnGPU(p, BasicPanelGpuArguments{}, 0, f.dng, f.tone, true, chosen), -1) << run;
    }
    // Three runs and one attempt; a count of 3 would mean that each render pays for a build that
    // is bound to fail.
    EXPECT_EQ(device->builds, 1);
}

// The host fills the record and the kernel reads it as raw bytes, so size and offsets must agree
// between the two compilers. The probe kernel reports what the device's compiler sees, and the
// host's own values are the expectation.
TEST(RunBasicPanelOnGPU, DeviceCompilerSeesTheHostRecordLayout)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    // 16 values are asked for: the record's size and 15 field offsets, in the order of the list
    // below. A field added to the check needs a place in the probe kernel, in that list and in
    // this count.
    std::vector<int> const seen =
        probeDeviceLayout(device, QStringLiteral(":kernels/BasicPanel.cl"), QStringLiteral("BasicPanelRecordLayout"), 16);
    std::vector<int> const expected = {int(sizeof(BasicPanelPass_Struct)),
                                       int(offsetof(BasicPanelPass_Struct, softClip)),
                                       int(offsetof(BasicPanelPass_Struct, headroom)),
                                       int(offsetof(BasicPanelPass_Struct, raw)),
                                       int(offsetof(BasicPanelPass_Struct, linear)),
                                       int(offsetof(BasicPanelPass_Struct, rampActive)),
                                       int(offsetof(BasicPanelPass_Struct, saturationActive)),
                                       int(offsetof(BasicPanelPass_Struct, saturation)),
                                       int(offsetof(BasicPanelPass_Struct, toneCurve16Active)),
                                       int(offsetof(BasicPanelPass_Struct, baselineActive)),
                                       int(offsetof(BasicPanelPass_Struct, inAlpha)),
                                       int(offsetof(BasicPanelPass_Struct, outAlpha)),
                                       int(offsetof(BasicPanelPass_Struct, steps)),
                                       int(offsetof(BasicPanelPass_Struct, dehazeActive)),
                                       int(offsetof(BasicPanelPass_Struct, dehazeStrength)),
                                       int(offsetof(BasicPanelPass_Struct, dehazeMax))};
    EXPECT_EQ(seen, expected);
}

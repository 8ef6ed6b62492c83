// A camera profile's hue/saturation maps and look table in the basic panel of
// a raw base layer. The profile is a DCP file written by our profile writer and
// read back; the rendered pixels are checked against the maps' interpolation
// worked out by hand, on the processor and on the compute device.
#include "BasicPanelStage.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "ConsoleLines.h"
#include "DcpFile.h"
#include "DngCameraProfile.h"
#include "DngColorRender.h"
#include "DngNegative.h"
#include "DngTemperature.h"
#include "DummyProgressUpdateSink.h"
#include "FourCharCode.h"
#include "GPEngine.h"
#include "OpenCLTestDevice.h"

#include "CreativeTestImages.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Rgb = std::array<float, 3>;

constexpr int kStandardLightA = 17;  // 2856 K
constexpr int kD65 = 21;             // 6504 K

// Six hues (0, 60, ..., 300 degrees), two saturations (0 and 1), two values
// (0 and 1). Only the yellow band, hue index 1, moves, and only at full
// saturation: by `dark` degrees at value 0 and by `bright` at value 1.
DngHueSatMap YellowBandShift(float bright, float dark)
{
    DngHueSatMap map;
    map.setDivisions(6, 2, 2);
    map.setDelta(1, 1, 0, {dark, 1.0f, 1.0f});
    map.setDelta(1, 1, 1, {bright, 1.0f, 1.0f});
    return map;
}

// Four hues, two saturations, one value: every saturation times 0.75.
DngHueSatMap SaturationTimesThreeQuarters()
{
    DngHueSatMap map;
    map.setDivisions(4, 2, 1);
    for (int h = 0; h < 4; ++h)
        for (int s = 0; s < 2; ++s)
            map.setDelta(h, s, 0, {0.0f, 0.75f, 1.0f});
    return map;
}

struct ProfileSettings
{
    int mapEncoding = DngHueSatMap::Linear;
    // The end of the tone curve from (0, 0); 1 is the identity.
    double toneCurveTop = 1.0;
};

// A two-illuminant profile: under standard light A the yellow band turns by
// +30 degrees (+15 at value 0), under D65 by -10 (-5); the look table scales
// saturation by 0.75.
DngCameraProfile ProfileWithMaps(ProfileSettings const& settings)
{
    DngCameraProfile profile;
    profile.name = "Yellow band";
    profile.calibrationIlluminant1 = kStandardLightA;
    profile.calibrationIlluminant2 = kD65;
    profile.colorMatrix1 = DngMatrix(3, 3, {0.75, -0.15, -0.10, -0.50, 1.30, 0.25, -0.20, 0.35, 0.90});
    profile.colorMatrix2 = DngMatrix(3, 3, {0.70, -0.12, -0.08, -0.45, 1.25, 0.22, -0.15, 0.30, 0.85});
    profile.hueSatMap1 = YellowBandShift(30.0f, 15.0f);
    profile.hueSatMap2 = YellowBandShift(-10.0f, -5.0f);
    profile.hueSatMapEncoding = settings.mapEncoding;
    profile.lookTable = SaturationTimesThreeQuarters();
    profile.toneCurve = {{0.0, 0.0}, {1.0, settings.toneCurveTop}};
    return profile;
}

DngCameraProfile ReadBack(std::vector<uint8_t> const& file)
{
    DngCameraProfile profile;
    EXPECT_TRUE(DcpFile::parse(file, profile));
    return profile;
}

// Rewrites the three LONG divisions of a map's dimensions tag in a file of our
// writer (little-endian, one directory at offset 8).
void SetDivisions(std::vector<uint8_t>& file, uint16_t tag, uint32_t hue, uint32_t sat, uint32_t val)
{
    auto read16 = [&](size_t at) { return uint16_t(file[at] | (file[at + 1] << 8)); };
    auto read32 = [&](size_t at) { return uint32_t(read16(at)) | (uint32_t(read16(at + 2)) << 16); };
    size_t const count = read16(8);
    for (size_t i = 0; i < count; ++i)
    {
        size_t const entry = 10 + 12 * i;
        if (read16(entry) != tag)
            continue;
        size_t const values = read32(entry + 8);
        uint32_t const divisions[3] = {hue, sat, val};
        for (int k = 0; k < 3; ++k)
            for (int b = 0; b < 4; ++b)
                file[values + size_t(4 * k + b)] = uint8_t(divisions[k] >> (8 * b));
        return;
    }
    ADD_FAILURE() << "no tag " << tag;
}

// A camera-native source whose stored colour render holds the profile and a
// white of the given temperature on the Planckian locus; baseline exposure and
// black 0, so that the single-pass exposure ramp is the identity.
BFImageBufferPtr RawSource(DngCameraProfile const& profile, double kelvin, IntRect const& area)
{
    DngNegative negative;
    negative.colorChannels = 3;
    DngColorRender render;
    render.setNegative(negative);
    render.setCameraProfile(profile);
    double x = 0.0, y = 0.0;
    DngTemperature::temperatureTintToXY(kelvin, 0.0, x, y);
    render.setWhiteXY(x, y);
    render.setDoubleValue(QStringLiteral("BExp"), 0.0);
    render.setDoubleValue(QStringLiteral("BBlk"), 0.0);
    std::vector<char> bytes;
    render.serialize(bytes);
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1006);
    org.auxData.assign(bytes.begin(), bytes.end());
    return std::make_shared<BFImageBuffer>(org, area, 2);
}

// The four test colours, linear ProPhoto, all at or below the soft clip's
// knee (0.6), so that it leaves them alone.
Rgb const kPixels[4] = {
    {0.5f, 0.5f, 0.1f},    // yellow, on the band: hue 60, saturation 0.8, value 0.5
    {0.6f, 0.15f, 0.15f},  // red, off the band: hue 0, saturation 0.75, value 0.6
    {0.3f, 0.4f, 0.2f},    // half way to green: hue 90, saturation 0.5, value 0.4
    {0.3f, 0.3f, 0.3f},    // grey
};

BFImageBufferPtr Input()
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1103);
    auto image = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, 4, 2), 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*image, x, y, c) = kPixels[x][size_t(c)];
    return image;
}

QStringList timingLines;
void CaptureTiming(QtMsgType, QMessageLogContext const&, QString const& message)
{
    timingLines << message;
}

// One final render of a layer of the raw source through a new stage, on the
// processor or on the device; the output, or null when the stage did not run
// where it was asked to.
BFImageBufferPtr Render(BFImageBufferPtr const& source, int engine, std::shared_ptr<GPDevice> const& device = nullptr,
                        int layer = 0)
{
    creativetest::RenderSetup setup;
    setup.edit.setValue(fourCharCode("DPbv"), engine);
    // The panel's sliders off (so also the raw layer's default clarity): only
    // the camera profile acts.
    setup.edit.setValue(fourCharCode("BScn"), false);
    RenderParameters& p = setup.parameters;
    BFImageBufferPtr const input = Input();
    p.kind = 0;
    p.inputImage = source;
    p.currentInput = input;
    p.stageOutputArea = input->area;
    p.taskCount = 2;
    setup.setArea(input->area);
    if (device)
        GPEngine::instance()->enableDevice(device);
    timingLines.clear();
    QtMessageHandler const previous = qInstallMessageHandler(CaptureTiming);
    BasicPanelStage stage(nullptr, layer);
    ActiveItemRenderCacheInterface cache;
    BFResult const result = stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), cache);
    qInstallMessageHandler(previous);
    if (device)
    {
        // Out of the engine's list again, still able to run launches.
        GPEngine::instance()->disableDevice(device);
        device->enabled = true;
    }
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(stage.useRawColor, layer == 0);
    bool const ranWhereAsked =
        timingLines.join(QString()).contains(device ? QStringLiteral("ran in GPU") : QStringLiteral("ran in CPU"));
    EXPECT_TRUE(ranWhereAsked) << timingLines.join(QStringLiteral("; ")).toStdString();
    return ranWhereAsked ? p.currentOutput : nullptr;
}

// The largest difference between the output and the expected linear colours
// taken through the stage's ProPhoto gamma (x^(1/1.8)).
float WorstAgainst(BFImageBuffer const& output, Rgb const (&expected)[4])
{
    float worst = 0.0f;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
            {
                float const want = float(std::pow(double(expected[x][size_t(c)]), 1.0 / 1.8));
                worst = std::max(worst, std::fabs(*TypedSample<float>(output, x, y, c) - want));
            }
    return worst;
}

float WorstDifference(BFImageBuffer const& a, BFImageBuffer const& b)
{
    float worst = 0.0f;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::fabs(*TypedSample<float>(a, x, y, c) - *TypedSample<float>(b, x, y, c)));
    return worst;
}

}  // namespace

// The worked values. A colour's place in the map is its HSV: hue h in sixths
// of a turn (hue index h, 6 hues), saturation s (index s x 1), value v (index
// v x 1); the map's entries are weighed by the fractions between the nodes.
// Only the yellow band's nodes (1, 1, 0) = dark and (1, 1, 1) = bright turn,
// so the turn is (weight of hue index 1) x s x ((1 - v) dark + v bright):
//     yellow (0.5, 0.5, 0.1): h = 1 (weight 1), s = 0.8, v = 0.5: 0.8 x (0.5 dark + 0.5 bright);
//     half way to green (0.3, 0.4, 0.2): h = 1.5 (weight 0.5), s = 0.5, v = 0.4:
//     0.5 x 0.5 x (0.6 dark + 0.4 bright);
//     red (hue 0) and grey (saturation 0) do not turn.
// The hue becomes h' = h + turn / 60; the look table keeps h' and v and
// takes s to 0.75 s; back in RGB, with f = h' - 1 in sector 1 (q, v, p) and
// f = h' in sector 0 (v, t, p): p = v (1 - s), q = v (1 - s f), t = v (1 - s (1 - f)).
// Under light A (white at 2500 K, weight 1 on map 1: bright 30, dark 15):
//     yellow turns 18 degrees: h' = 1.3, s 0.6: (0.5 (1 - 0.18), 0.5, 0.2) = (0.41, 0.5, 0.2);
//     half-green turns 0.25 x 21 = 5.25: h' = 1.5875, s 0.375: q = 0.4 (1 - 0.375 x 0.5875) = 0.311875;
//     red keeps hue 0, s 0.5625: (0.6, 0.2625, 0.2625).
// Under D65 (white at 8000 K, map 2 alone: bright -10, dark -5):
//     yellow turns -6: h' = 0.9, sector 0: t = 0.5 (1 - 0.6 x 0.1) = 0.47: (0.5, 0.47, 0.2);
//     half-green turns 0.25 x -7 = -1.75: h' = 1.4708333, q = 0.4 (1 - 0.375 x 0.4708333) = 0.329375.
// A white at 4000 K weighs map 1 by the reciprocal temperatures:
//     w = (1/4000 - 1/6504) / (1/2856 - 1/6504) = 0.4900921,
//     bright = 30 w - 10 (1 - w) = 9.6036842, dark = 4.8018421;
//     yellow turns 0.8 x 7.2027632 = 5.7622105: h' = 1.0960368, q = 0.5 (1 - 0.6 x 0.0960368) = 0.4711889;
//     half-green turns 0.25 x 6.7225789 = 1.6806447: h' = 1.5280107, q = 0.4 (1 - 0.375 x 0.5280107) = 0.3207984.
// Process engine 3 ramps the exposure from a black of 0.0001 between the map
// and the look table: every channel c becomes (c - 0.0001) / 0.9999, which
// keeps the hue, sets v to (v - 0.0001) / 0.9999 and s to gap / (v - 0.0001):
//     yellow (0.4711361, 0.49995, 0.19992), red (0.59996, 0.2624262, 0.2624262),
//     half-green (0.3207305, 0.39994, 0.249925), grey 0.29993.
// With the value axis sRGB-encoded (light A) the value fraction is
// sRGB(v) = 1.055 v^(1/2.4) - 0.055: 0.7353570 for yellow, 0.6651332 for half-green:
//     yellow turns 0.8 (15 + 15 x 0.7353570) = 20.824284: h' = 1.3470714, q = 0.5 (1 - 0.6 x 0.3470714) = 0.3958786;
//     half-green turns 0.25 (15 + 15 x 0.6651332) = 6.2444: h' = 1.6040741, q = 0.3093889.
// A tone curve from (0, 0) to (1, 0.8) scales every channel by 0.8 (the
// hue-keeping tone maps the largest and smallest channel and keeps the
// middle's proportion).
TEST(BasicPanelProfileMaps, TheProfileMapsColourTheRawBaseLayerOnTheProcessorAndTheDevice)
{
    std::shared_ptr<GPDevice> device = hasOpenCLPlatform() ? firstOpenCLDevice() : nullptr;
    if (hasOpenCLPlatform())
    {
        ASSERT_NE(device, nullptr) << "an OpenCL platform exists but no device was accepted";
    }
    struct Case
    {
        char const* what;
        double kelvin;
        int engine;
        ProfileSettings settings;
        Rgb expected[4];
    } const cases[] = {
        {"light A's map", 2500.0, 1, {},
         {{0.41f, 0.5f, 0.2f}, {0.6f, 0.2625f, 0.2625f}, {0.311875f, 0.4f, 0.25f}, {0.3f, 0.3f, 0.3f}}},
        {"D65's map", 8000.0, 2, {},
         {{0.5f, 0.47f, 0.2f}, {0.6f, 0.2625f, 0.2625f}, {0.329375f, 0.4f, 0.25f}, {0.3f, 0.3f, 0.3f}}},
        {"a white between the illuminants", 4000.0, 1, {},
         {{0.4711889f, 0.5f, 0.2f}, {0.6f, 0.2625f, 0.2625f}, {0.3207984f, 0.4f, 0.25f}, {0.3f, 0.3f, 0.3f}}},
        {"a white between the illuminants, process engine 3", 4000.0, 3, {},
         {{0.4711361f, 0.49995f, 0.19992f},
          {0.59996f, 0.2624262f, 0.2624262f},
          {0.3207305f, 0.39994f, 0.249925f},
          {0.29993f, 0.29993f, 0.29993f}}},
        {"light A's map, its value axis sRGB-encoded", 2500.0, 1, {DngHueSatMap::Srgb, 1.0},
         {{0.3958786f, 0.5f, 0.2f}, {0.6f, 0.2625f, 0.2625f}, {0.3093889f, 0.4f, 0.25f}, {0.3f, 0.3f, 0.3f}}},
        {"light A's map under the profile's tone curve", 2500.0, 1, {DngHueSatMap::Linear, 0.8},
         {{0.328f, 0.4f, 0.16f}, {0.48f, 0.21f, 0.21f}, {0.2495f, 0.32f, 0.2f}, {0.24f, 0.24f, 0.24f}}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        DngCameraProfile const profile = ReadBack(DcpFile::encode(ProfileWithMaps(c.settings)));
        ASSERT_TRUE(profile.hueSatMap1.isValid() && profile.hueSatMap2.isValid() && profile.lookTable.isValid());
        BFImageBufferPtr const source = RawSource(profile, c.kelvin, IntRect(0, 0, 4, 2));

        BFImageBufferPtr const onProcessor = Render(source, c.engine);
        ASSERT_NE(onProcessor, nullptr);
        float const processor = WorstAgainst(*onProcessor, c.expected);
        EXPECT_LE(processor, 2e-5f);
        if (!device)
            continue;
        BFImageBufferPtr const onDevice = Render(source, c.engine, device);
        ASSERT_NE(onDevice, nullptr);
        float const gpu = WorstAgainst(*onDevice, c.expected);
        EXPECT_LE(gpu, 2e-5f);
        EXPECT_LE(WorstDifference(*onDevice, *onProcessor), 1e-5f);
        // The figures, in the test's XML report.
        ::testing::Test::RecordProperty(c.what, QStringLiteral("processor %1, device %2 from the worked values")
                                                    .arg(double(processor), 0, 'g', 2)
                                                    .arg(double(gpu), 0, 'g', 2)
                                                    .toStdString());
    }

    // Only the raw base layer has a camera profile: layer 1 of the same
    // source keeps its colours.
    DngCameraProfile const profile = ReadBack(DcpFile::encode(ProfileWithMaps({})));
    BFImageBufferPtr const source = RawSource(profile, 2500.0, IntRect(0, 0, 4, 2));
    BFImageBufferPtr const upper = Render(source, 1, nullptr, 1);
    ASSERT_NE(upper, nullptr);
    EXPECT_LE(WorstAgainst(*upper, kPixels), 2e-5f);
    if (device)
    {
        BFImageBufferPtr const upperOnDevice = Render(source, 1, device, 1);
        ASSERT_NE(upperOnDevice, nullptr);
        EXPECT_LE(WorstAgainst(*upperOnDevice, kPixels), 2e-5f);
    }
}

// A map whose saturation has one division makes no grid: the render skips it,
// says so in the log, and renders as without it.
TEST(BasicPanelProfileMaps, AMapWithoutAValidGridIsSkippedAndLogged)
{
    std::shared_ptr<GPDevice> device = hasOpenCLPlatform() ? firstOpenCLDevice() : nullptr;
    DngCameraProfile written = ProfileWithMaps({});
    written.hueSatMap2 = DngHueSatMap();
    written.hueSatMap1.setDivisions(6, 2, 1);
    written.hueSatMap1.setDelta(1, 1, 0, {30.0f, 1.0f, 1.0f});
    std::vector<uint8_t> file = DcpFile::encode(written);
    // 6 x 1 x 2 holds as many entries as 6 x 2 x 1; so does 4 x 1 x 2 for the
    // look table's 4 x 2 x 1.
    SetDivisions(file, 50937, 6, 1, 2);
    SetDivisions(file, 50981, 4, 1, 2);
    DngCameraProfile const profile = ReadBack(file);
    EXPECT_FALSE(profile.hueSatMap1.isValid());
    EXPECT_EQ(profile.hueSatMap1.satDivisions(), 1);
    EXPECT_FALSE(profile.lookTable.isValid());
    BFImageBufferPtr const source = RawSource(profile, 2500.0, IntRect(0, 0, 4, 2));

    for (bool const onDevice : {false, true})
    {
        if (onDevice && !device)
            continue;
        SCOPED_TRACE(onDevice ? "device" : "processor");
        ConsoleLines console;
        BFImageBufferPtr const output = Render(source, 1, onDevice ? device : nullptr);
        ASSERT_NE(output, nullptr);
        // Nothing moves: the colours only pass the gamma.
        EXPECT_LE(WorstAgainst(*output, kPixels), 2e-5f);
        QString const log = console.text();
        EXPECT_EQ(console.count(QStringLiteral("camera profile's hue/saturation map 1 has 6 x 1 x 2 divisions")), 1)
            << log.toStdString();
        EXPECT_EQ(console.count(QStringLiteral("camera profile's look table has 4 x 1 x 2 divisions")), 1)
            << log.toStdString();
        EXPECT_EQ(console.count(QStringLiteral("hue/saturation map 2")), 0) << log.toStdString();
    }
}

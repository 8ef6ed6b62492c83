#include "LensfunCorrector.h"

#include "BFImageBuffer.h"
#include "FourCharCode.h"
#include "LensProfile.h"
#include "MediaParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

ModelParameters model(LensProfileModel m, std::vector<double> constants)
{
    return {m, std::move(constants)};
}

TEST(LensCorrectionModels, FactorsFollowTheirFormulas)
{
    const ModelParameters poly3 = model(LensProfileModel::DistortionPoly3, {-0.05});
    const ModelParameters ptlens = model(LensProfileModel::DistortionPTLens, {0.01, -0.03, 0.002});
    const ModelParameters poly5 = model(LensProfileModel::DistortionPoly5, {0.1, -0.2});
    EXPECT_FLOAT_EQ(LensfunCorrector::DistortionFactor(poly3, 0), 1.05f);
    EXPECT_FLOAT_EQ(LensfunCorrector::DistortionFactor(poly3, 1), 1.0f);
    EXPECT_FLOAT_EQ(LensfunCorrector::DistortionFactor(poly3, 0.5f), -0.05f * 0.25f + 1.05f);
    EXPECT_FLOAT_EQ(LensfunCorrector::DistortionFactor(ptlens, 0), 1 - 0.01f + 0.03f - 0.002f);
    EXPECT_FLOAT_EQ(LensfunCorrector::DistortionFactor(ptlens, 1), 1.0f);
    EXPECT_FLOAT_EQ(LensfunCorrector::DistortionFactor(poly5, 2), 1 + 0.1f * 4 - 0.2f * 16);
    for (float r : {0.0f, 0.3f, 0.9f, 1.4f})
        EXPECT_FLOAT_EQ(LensfunCorrector::DistortionFactor(model(LensProfileModel::DistortionManual, {-0.05, 0, 0}), r),
                        LensfunCorrector::DistortionFactor(poly3, r));
    EXPECT_EQ(LensfunCorrector::DistortionFactor(model(LensProfileModel(3), {9}), 0.7f), 1.0f);

    float red = 0, blue = 0;
    LensfunCorrector::TcaFactors(model(LensProfileModel::TCALinear, {1.002, 0.997, 0}), 0.5f, red, blue);
    EXPECT_EQ(red, 1.0f);
    EXPECT_EQ(blue, 1.0f);
    LensfunCorrector::TcaFactors(model(LensProfileModel::TCALinear, {1.002, 0.997, 1}), 0.5f, red, blue);
    EXPECT_FLOAT_EQ(red, 1.002f);
    EXPECT_FLOAT_EQ(blue, 0.997f);
    LensfunCorrector::TcaFactors(model(LensProfileModel::TCAPoly3, {0.001, 0.002, 1.0, 0.0, -0.001, 0.999, 0.5}),
                                 0.5f, red, blue);
    EXPECT_FLOAT_EQ(red, 1 + 0.5f * (0.001f * 0.25f + 0.002f * 0.5f));
    EXPECT_FLOAT_EQ(blue, 1 + 0.5f * (-0.001f * 0.5f + 0.999f - 1));
    LensfunCorrector::TcaFactors(model(LensProfileModel::TCAManual, {0, 0, 0, 0}), 0.8f, red, blue);
    EXPECT_EQ(red, 1.0f);
    EXPECT_EQ(blue, 1.0f);

    LensfunCorrector corrector;
    const ModelParameters pa = model(LensProfileModel::VignettingPA, {-0.5, 0.1, -0.05});
    EXPECT_FLOAT_EQ(corrector.VignettingGain(pa, 0.5), float(1 - 0.5 * 0.25 + 0.1 * 0.0625 - 0.05 * 0.015625));
    EXPECT_FLOAT_EQ(corrector.VignettingGain(model(LensProfileModel::VignettingPA, {-2, 0, 0}), 1), 0.025f);
    EXPECT_FLOAT_EQ(corrector.VignettingGain(model(LensProfileModel::VignettingManual, {0.5, 0}), 1),
                    float(std::pow(2.0, -1.5)));
    EXPECT_FLOAT_EQ(corrector.VignettingGain(model(LensProfileModel::VignettingManual, {0.5, 0}), 0), 1.0f);
    EXPECT_FLOAT_EQ(corrector.VignettingGain(model(LensProfileModel::VignettingManual, {0, 0}), 0.7), 1.0f);
    // A negative corner strength brightens instead of giving NaN.
    const float negative = corrector.VignettingGain(model(LensProfileModel::VignettingManual, {-0.5, 0}), 1);
    EXPECT_FLOAT_EQ(negative, float(std::pow(2.0, 1.5)));
}

std::shared_ptr<LensProfile> poly3Profile(double k1, const char* aspectRatio = "3:2")
{
    auto lens = std::make_unique<XML::Lens>();
    lens->cropFactor = 1.5;
    lens->aspectRatio = QString::fromLatin1(aspectRatio);
    lens->calibration.distortionModels.poly3DistortionForFocal[50] = {k1};
    lens->calibration.tcaModels.linearTCAForFocal[50] = {1.003, 0.998};
    lens->calibration.vignettingModels.paVignettingForFocalApertureDistance[{50, 8, 3}] = {-0.4, 0, 0};
    return std::make_shared<LensProfile>(std::move(lens), 1.5);
}

MediaParams edit(int distortion, int tca, int vignetting, int distortionAmount = 100)
{
    MediaParams params;
    params.setValue(fourCharCode("LCep"), distortion);
    params.setValue(fourCharCode("LCec"), tca);
    params.setValue(fourCharCode("LCev"), vignetting);
    params.setValue(fourCharCode("LCpd"), distortionAmount);
    params.setValue(fourCharCode("LCvc"), 100);
    params.setValue(fourCharCode("LCpv"), 100);
    return params;
}

TEST(LensfunCorrector, SetUpGeometryAndRepeatedSetUps)
{
    LensfunCorrector corrector;
    corrector.InitWithoutProfile(1.5, 50, 8, 3);
    corrector.SetUp(MediaParams(), IntRect(0, 0, 3000, 2000));
    const float S = 1 / std::sqrt(2.25f + 1);
    EXPECT_FLOAT_EQ(corrector.unitsPerPixelOf(), 2 * S / 1999);
    // The optical centre is the middle of the pixel centres.
    EXPECT_FLOAT_EQ(corrector.centerX(), 1499.5f * 2 * S / 1999);
    EXPECT_FLOAT_EQ(corrector.centerY(), 999.5f * 2 * S / 1999);
    EXPECT_FALSE(corrector.distortionEnabled() || corrector.tcaEnabled() || corrector.vignettingEnabled());
    // Nothing to correct: every table entry is the auto-scale, a little below 1.
    EXPECT_LT(corrector.autoScaleFactor(), 1.0f);
    EXPECT_GT(corrector.autoScaleFactor(), 0.99f);
    for (float value : corrector.radialTable(0).values)
        EXPECT_EQ(value, corrector.autoScaleFactor());

    // An area away from the origin keeps its centre in its own middle.
    corrector.SetUp(MediaParams(), IntRect(1000, 500, 4000, 2500));
    EXPECT_FLOAT_EQ(corrector.centerX(), 2499.5f * 2 * S / 1999);

    // One set-up per tile or render: the amounts never compound.
    LensfunCorrector profiled;
    const auto profile = poly3Profile(-0.02);
    profiled.InitWithProfile(profile.get(), 1.5, 50, 8, 3);
    for (int run = 0; run < 3; ++run) {
        profiled.SetUp(edit(1, 1, 1, 50), IntRect(0, 0, 300, 200));
        ASSERT_EQ(profiled.distortionModel().constants.size(), 1u);
        EXPECT_NEAR(profiled.distortionModel().constants[0], -0.01, 1e-9) << run;
        EXPECT_EQ(profiled.tcaModel().constants.size(), 3u) << run;
    }
    // A 1x1 area is measured as 2x2.
    profiled.SetUp(edit(1, 1, 1), IntRect(0, 0, 1, 1));
    EXPECT_TRUE(std::isfinite(profiled.unitsPerPixelOf()));
}

std::shared_ptr<BFImageBuffer> ramp(const IntRect& area, int bytes, bool alpha = false)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, alpha), area, bytes);
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            for (int c = 0; c < image->organization.totalChannels; ++c) {
                if (bytes == 4)
                    *TypedSample<float>(*image, x, y, c) = float(x) * 0.001f + float(y) * 0.0001f + float(c);
                else
                    *TypedSample<uint16_t>(*image, x, y, c) = uint16_t(x * 20 + y + c * 1000);
            }
        }
    }
    return image;
}

// The source position of a pixel worked out from the models directly.
void expectedSource(const LensfunCorrector& c, int channel, float k1, float kr, float kb, int x, int y, float& sx,
                    float& sy)
{
    const float upp = c.unitsPerPixelOf();
    const float u = float(x) * upp - c.centerX(), v = float(y) * upp - c.centerY();
    const float r = std::hypot(u, v);
    const float w = k1 * r * r + (1 - k1);
    const float f = channel == 0 ? kr : channel == 2 ? kb : 1.0f;
    const float s = w * c.autoScaleFactor() * f;
    sx = (s * u + c.centerX()) / upp;
    sy = (s * v + c.centerY()) / upp;
}

TEST(LensfunCorrector, AppliedDistortionAndTcaMatchTheModelsAtSamplePoints)
{
    const IntRect area(0, 0, 240, 160);
    const auto source = ramp(area, 4);
    const auto profile = poly3Profile(-0.08);
    LensfunCorrector corrector;
    corrector.InitWithProfile(profile.get(), 1.5, 50, 8, 3);
    corrector.SetUp(edit(1, 1, 2), area);
    BFImageBuffer out(source->organization, area, 4);
    corrector.Apply(*source, out);
    // Bilinear sampling of a ramp is exact, so each channel must read the
    // ramp at its own source position.
    for (int y : {0, 7, 80, 159}) {
        for (int x : {0, 13, 120, 239}) {
            for (int c = 0; c < 3; ++c) {
                float sx = 0, sy = 0;
                expectedSource(corrector, c, -0.08f, 1.003f, 0.998f, x, y, sx, sy);
                ASSERT_TRUE(sx >= 0 && sx < 239 && sy >= 0 && sy < 159) << x << "," << y;
                EXPECT_NEAR(*TypedSample<float>(out, x, y, c), sx * 0.001f + sy * 0.0001f + float(c), 2e-5)
                    << x << "," << y << " channel " << c;
            }
        }
    }
}

TEST(LensfunCorrector, VignettingKeepsTheBuffersOwnMaximumAndTilesEqualTheWholeImage)
{
    const IntRect area(0, 0, 90, 60);
    auto flat = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, true), area, 2);
    flat->maxValue = 65535;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x)
            for (int c = 0; c < 4; ++c)
                *TypedSample<uint16_t>(*flat, x, y, c) = c == 3 ? 20000 : 40000;
    const auto profile = poly3Profile(0);
    LensfunCorrector corrector;
    corrector.InitWithProfile(profile.get(), 1.5, 50, 8, 3);
    corrector.SetUp(edit(2, 2, 1), area);
    BFImageBuffer whole(flat->organization, area, 2);
    whole.maxValue = 65535;
    corrector.Apply(*flat, whole);
    // Near the centre the gain is about 1: above 32768, not cut there.
    EXPECT_NEAR(*TypedSample<uint16_t>(whole, 45, 30, 0), 40000, 40);
    // Towards the corner the colour channels rise by 1 / (1 - 0.4 rho^2),
    // never beyond the maximum; alpha is never divided.
    const float upp = corrector.unitsPerPixelOf();
    const float rho = std::hypot(float(10) * upp - corrector.centerX(), float(10) * upp - corrector.centerY()) /
                      corrector.cornerRadiusOf();
    EXPECT_NEAR(*TypedSample<uint16_t>(whole, 10, 10, 1), 40000 / (1 - 0.4 * rho * rho), 30);
    EXPECT_EQ(*TypedSample<uint16_t>(whole, 0, 0, 0), 65535);
    EXPECT_EQ(*TypedSample<uint16_t>(whole, 10, 10, 3), 20000);

    // Four tiles give the same pixels as one.
    BFImageBuffer tiled(flat->organization, area, 2);
    tiled.maxValue = 65535;
    for (const IntRect& cell : area.DivideIntoSquares(4)) {
        BFImageBuffer view(tiled, cell);
        corrector.Apply(*flat, view);
    }
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(*TypedSample<uint16_t>(tiled, x, y, c), *TypedSample<uint16_t>(whole, x, y, c));

    // Nothing enabled: an exact copy.
    corrector.SetUp(edit(2, 2, 2), area);
    BFImageBuffer copy(flat->organization, area, 2);
    corrector.Apply(*flat, copy);
    EXPECT_EQ(*TypedSample<uint16_t>(copy, 0, 0, 0), 40000);
}

// Pixels of three 16-bit samples are stored eight at a time, pixels with
// alpha one sample at a time: the colours must come out the same, in tiles
// whose widths leave every remainder of eight, with values up to the maximum.
TEST(LensfunCorrector, ColoursWithAndWithoutAlphaComeOutTheSame)
{
    const IntRect area(0, 0, 83, 41);
    BFImageBuffer rgb(PixelOrganization(ColorModelRGB, 3, false), area, 2);
    BFImageBuffer rgba(PixelOrganization(ColorModelRGB, 3, true), area, 2);
    rgb.maxValue = rgba.maxValue = 65535;
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            for (int c = 0; c < 4; ++c) {
                const uint16_t value = uint16_t((x * 7919 + y * 104729 + c * 15485863) % 65536);
                *TypedSample<uint16_t>(rgba, x, y, c) = value;
                if (c < 3)
                    *TypedSample<uint16_t>(rgb, x, y, c) = value;
            }
    const auto profile = poly3Profile(-0.02);
    for (const int vignetting : {1, 2}) {
        LensfunCorrector corrector;
        corrector.InitWithProfile(profile.get(), 1.5, 50, 8, 3);
        corrector.SetUp(edit(1, 1, vignetting), area);
        BFImageBuffer outRgb(rgb.organization, area, 2), outRgba(rgba.organization, area, 2);
        outRgb.maxValue = outRgba.maxValue = 65535;
        for (int left = 0, width = 1; left < area.right; left += width, width = width % 17 + 1) {
            const IntRect strip(left, 0, std::min(area.right, left + width), area.bottom);
            BFImageBuffer a(outRgb, strip), b(outRgba, strip);
            corrector.Apply(rgb, a);
            corrector.Apply(rgba, b);
        }
        for (int y = 0; y < area.bottom; ++y)
            for (int x = 0; x < area.right; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(*TypedSample<uint16_t>(outRgb, x, y, c), *TypedSample<uint16_t>(outRgba, x, y, c))
                        << "vignetting " << vignetting << " at " << x << ", " << y << ", channel " << c;
    }
}

// The lensfun database's Canon EF 16-35mm f/2.8L II USM (calibrated on a
// 5D Mark III) at 35 mm, f/2.8: barrel distortion, lateral chromatic
// aberration and two stops of vignetting in the corners.
const double kDistortion[3] = {0.00983, -0.01708, 0.01203};   // ptlens a, b, c
const double kTca[6] = {0.0001107, 0, 0.9999553, -0.0001430, 0, 1.0001705};  // br, cr, vr, bb, cb, vb
const double kVignetting[3] = {-1.3188, 1.3339, -0.6657};     // pa k1, k2, k3

std::shared_ptr<LensProfile> wideZoomProfile(const double (&vignetting)[3] = kVignetting)
{
    auto lens = std::make_unique<XML::Lens>();
    lens->cropFactor = 1;
    lens->aspectRatio = QStringLiteral("3:2");
    lens->calibration.distortionModels.ptlensDistortionForFocal[35] = {kDistortion[0], kDistortion[1],
                                                                        kDistortion[2]};
    lens->calibration.tcaModels.poly3TCAForFocal[35] = {kTca[0], kTca[1], kTca[2], kTca[3], kTca[4], kTca[5]};
    for (const double distance : {10.0, 1000.0})
        lens->calibration.vignettingModels.paVignettingForFocalApertureDistance[{35, 2.8, distance}] = {
            vignetting[0], vignetting[1], vignetting[2]};
    return std::make_shared<LensProfile>(std::move(lens), 1);
}

// Where channel c of pixel (x, y) reads, from the lensfun formulas: the
// distortion scales the radius by a r^3 + b r^2 + c r + 1 - a - b - c, the
// colour fringes red and blue by b t^2 + c t + v of the distorted radius t
// relative to the corner.
void wideZoomSource(const LensfunCorrector& lens, int channel, int x, int y, double& sx, double& sy)
{
    const double upp = lens.unitsPerPixelOf();
    const double u = x * upp - lens.centerX(), v = y * upp - lens.centerY();
    const double r = std::hypot(u, v);
    const double a = kDistortion[0], b = kDistortion[1], c = kDistortion[2];
    const double w = a * r * r * r + b * r * r + c * r + 1 - a - b - c;
    const double t = r * w / lens.cornerRadiusOf();
    const double* k = kTca + (channel == 2 ? 3 : 0);
    const double f = channel == 1 ? 1 : k[0] * t * t + k[1] * t + k[2];
    const double scale = w * lens.autoScaleFactor() * f;
    sx = (scale * u + lens.centerX()) / upp;
    sy = (scale * v + lens.centerY()) / upp;
}

// A 22-megapixel frame (5760 x 3840, the 5D Mark III's) takes the fast
// rows, whose positions and gains are blended between knots along each row:
// every position stays within a hundredth of a pixel of the formulas' and
// every vignetting gain within a level of a 16-bit maximum, in the corners,
// along the edges and in the middle, in strips that start anywhere.
TEST(LensfunCorrector, AFullFrameStaysWithinAHundredthOfAPixelOfTheModels)
{
    const IntRect frame(0, 0, 5760, 3840);
    const auto profile = wideZoomProfile();
    LensfunCorrector lens;
    lens.InitWithProfile(profile.get(), 1, 35, 2.8f, 10);
    const std::vector<IntRect> strips = {IntRect(0, 0, 45, 3),          IntRect(2861, 0, 2900, 2),
                                         IntRect(2843, 1917, 2890, 1923), IntRect(5711, 1900, 5760, 1903),
                                         IntRect(5707, 3837, 5760, 3840), IntRect(1237, 2711, 1262, 2714)};
    const auto around = [&](const IntRect& strip) {
        return IntRect(std::max(0, strip.left - 160), std::max(0, strip.top - 160),
                       std::min(frame.right, strip.right + 160), std::min(frame.bottom, strip.bottom + 160));
    };

    // Without vignetting, float ramps across and down show where each
    // channel reads (bilinear sampling gives a ramp back exactly).
    lens.SetUp(edit(1, 1, 2), frame);
    ASSERT_GT(lens.knotStepOf(), 1);
    for (const IntRect& strip : strips) {
        const IntRect area = around(strip);
        BFImageBuffer across(PixelOrganization(ColorModelRGB, 3, false), area, 4);
        BFImageBuffer down(PixelOrganization(ColorModelRGB, 3, false), area, 4);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                for (int c = 0; c < 3; ++c) {
                    *TypedSample<float>(across, x, y, c) = float(x - area.left);
                    *TypedSample<float>(down, x, y, c) = float(y - area.top);
                }
        BFImageBuffer readX(across.organization, strip, 4), readY(down.organization, strip, 4);
        lens.Apply(across, readX);
        lens.Apply(down, readY);
        for (int y = strip.top; y < strip.bottom; ++y)
            for (int x = strip.left; x < strip.right; ++x)
                for (int c = 0; c < 3; ++c) {
                    double sx = 0, sy = 0;
                    wideZoomSource(lens, c, x, y, sx, sy);
                    ASSERT_TRUE(sx >= area.left && sx < area.right - 1 && sy >= area.top && sy < area.bottom - 1);
                    EXPECT_NEAR(*TypedSample<float>(readX, x, y, c), sx - area.left, 0.01)
                        << x << ", " << y << " channel " << c;
                    EXPECT_NEAR(*TypedSample<float>(readY, x, y, c), sy - area.top, 0.01)
                        << x << ", " << y << " channel " << c;
                }
    }

    // With vignetting, a flat 16-bit grey rises by one over each model's
    // gain at the pixel's radius rho relative to the corner: the profile's
    // 1 + k1 rho^2 + k2 rho^4 + k3 rho^6, a profile whose gain nears its
    // floor of 0.025 just past the corner, and the manual sliders' curve
    // cos(atan(theta rho))^p with p = 1.5 (midpoint + 1) + 1 and theta from
    // the corner's gain of 2^(-3 strength) (strength 0.5 at the slider's 100).
    // Within a level; near the floor, where the inverse gain bends sharply
    // (1 / 0.03^3), within three quarters: half a level of rounding and a
    // third of one between the gain table's entries.
    const double nearFloor[3] = {-0.97, 0, 0};
    const auto pa = [](const double (&k)[3]) {
        return [k0 = k[0], k1 = k[1], k2 = k[2]](double p) { return 1 + k0 * p + k1 * p * p + k2 * p * p * p; };
    };
    MediaParams manual = edit(1, 1, 3);
    manual.setValue(fourCharCode("LMvc"), 100);
    manual.setValue(fourCharCode("LMvm"), 0);
    const double exponent = 1.5 * (0 + 1) + 1;
    const double theta = std::tan(std::acos(std::pow(std::pow(2.0, -3 * 0.5), 1 / exponent)));
    const auto manualGain = [&](double p) { return std::pow(std::cos(std::atan(theta * std::sqrt(p))), exponent); };
    struct VignettingCase {
        const char* name;
        std::shared_ptr<LensProfile> profile;
        MediaParams params;
        std::function<double(double)> gain;
        uint16_t grey;
        double tolerance;
    };
    const std::vector<VignettingCase> cases = {
        {"profile", profile, edit(1, 1, 1), pa(kVignetting), 20000, 1},
        {"near the floor", wideZoomProfile(nearFloor), edit(1, 1, 1), pa(nearFloor), 1500, 0.75},
        {"manual", profile, manual, manualGain, 20000, 1}};
    for (const VignettingCase& v : cases) {
        LensfunCorrector vignetted;
        vignetted.InitWithProfile(v.profile.get(), 1, 35, 2.8f, 10);
        vignetted.SetUp(v.params, frame);
        // The gain table grows for the sharp bend near the floor, within its
        // bound of 16,384 entries.
        EXPECT_LE(vignetted.gainTableEntriesOf(), 16384) << v.name;
        if (std::string(v.name) == "near the floor") {
            EXPECT_GT(vignetted.gainTableEntriesOf(), 1024);
        }
        for (const IntRect& strip : strips) {
            const IntRect area = around(strip);
            BFImageBuffer grey(PixelOrganization(ColorModelRGB, 3, false), area, 2);
            grey.maxValue = 65535;
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    for (int c = 0; c < 3; ++c)
                        *TypedSample<uint16_t>(grey, x, y, c) = v.grey;
            BFImageBuffer out(grey.organization, strip, 2);
            out.maxValue = 65535;
            vignetted.Apply(grey, out);
            // Two tiles split off the knots' grid give the same pixels.
            BFImageBuffer tiled(grey.organization, strip, 2);
            tiled.maxValue = 65535;
            const int split = strip.left + (strip.right - strip.left) / 2 + 1;
            BFImageBuffer left(tiled, IntRect(strip.left, strip.top, split, strip.bottom));
            BFImageBuffer right(tiled, IntRect(split, strip.top, strip.right, strip.bottom));
            vignetted.Apply(grey, left);
            vignetted.Apply(grey, right);
            const double upp = vignetted.unitsPerPixelOf();
            for (int y = strip.top; y < strip.bottom; ++y)
                for (int x = strip.left; x < strip.right; ++x) {
                    const double rho = std::hypot(x * upp - vignetted.centerX(), y * upp - vignetted.centerY()) /
                                       vignetted.cornerRadiusOf();
                    const double expected = v.grey / v.gain(rho * rho);
                    for (int c = 0; c < 3; ++c) {
                        ASSERT_EQ(*TypedSample<uint16_t>(tiled, x, y, c), *TypedSample<uint16_t>(out, x, y, c))
                            << v.name << " at " << x << ", " << y << " channel " << c;
                        EXPECT_NEAR(*TypedSample<uint16_t>(out, x, y, c), expected, v.tolerance)
                            << v.name << " at " << x << ", " << y << " channel " << c << ", gain knots "
                            << vignetted.gainKnotStepOf() << ", table entries " << vignetted.gainTableEntriesOf();
                    }
                }
        }
    }
}

// Near a corner of the full frame, with every correction on and knots more
// than a pixel apart, a 16-bit ramp comes out the same whole and as two
// tiles split off the knots' grid, and each channel reads the ramp at its
// own source position, raised by the vignetting, to within a level.
TEST(LensfunCorrector, AFullFrameCornerInTilesEqualsItWholeAndFollowsTheModels)
{
    const IntRect frame(0, 0, 5760, 3840);
    const auto profile = wideZoomProfile();
    LensfunCorrector lens;
    lens.InitWithProfile(profile.get(), 1, 35, 2.8f, 10);
    lens.SetUp(edit(1, 1, 1), frame);
    ASSERT_GT(lens.knotStepOf(), 1);
    ASSERT_GT(lens.gainKnotStepOf(), 1);
    const IntRect strip(5610, 3833, 5760, 3840);
    const IntRect area(5440, 3660, 5760, 3840);
    BFImageBuffer source(PixelOrganization(ColorModelRGB, 3, false), area, 2);
    source.maxValue = 65535;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<uint16_t>(source, x, y, c) = uint16_t(4 * (x - area.left) + 8 * (y - area.top) + 500 * c);
    BFImageBuffer whole(source.organization, strip, 2), tiled(source.organization, strip, 2);
    whole.maxValue = tiled.maxValue = 65535;
    lens.Apply(source, whole);
    const int split = 5683;
    BFImageBuffer first(tiled, IntRect(strip.left, strip.top, split, strip.bottom));
    BFImageBuffer second(tiled, IntRect(split, strip.top, strip.right, strip.bottom));
    lens.Apply(source, first);
    lens.Apply(source, second);
    const double upp = lens.unitsPerPixelOf();
    for (int y = strip.top; y < strip.bottom; ++y)
        for (int x = strip.left; x < strip.right; ++x) {
            const double rho = std::hypot(x * upp - lens.centerX(), y * upp - lens.centerY()) / lens.cornerRadiusOf();
            const double p = rho * rho;
            const double gain = 1 + kVignetting[0] * p + kVignetting[1] * p * p + kVignetting[2] * p * p * p;
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(*TypedSample<uint16_t>(tiled, x, y, c), *TypedSample<uint16_t>(whole, x, y, c))
                    << x << ", " << y << " channel " << c;
                double sx = 0, sy = 0;
                wideZoomSource(lens, c, x, y, sx, sy);
                const double ramp = 4 * (sx - area.left) + 8 * (sy - area.top) + 500 * c;
                EXPECT_NEAR(*TypedSample<uint16_t>(whole, x, y, c), ramp / gain, 1)
                    << x << ", " << y << " channel " << c;
            }
        }
}

TEST(LensfunCorrector, ExtremeCoefficientsGiveWhiteNotStrayReads)
{
    const IntRect area(0, 0, 40, 30);
    const auto source = ramp(area, 2);
    for (double k1 : {1e30, -1e30, 50.0, -50.0}) {
        const auto profile = poly3Profile(k1, "3:0");
        LensfunCorrector corrector;
        corrector.InitWithProfile(profile.get(), 1.5, 50, 8, 3);
        corrector.SetUp(edit(1, 1, 2), area);
        BFImageBuffer out(source->organization, area, 2);
        corrector.Apply(*source, out);
        // Each sample is white or one the ramp holds somewhere.
        const int highest = 39 * 20 + 29 + 2 * 1000;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int value = *TypedSample<uint16_t>(out, x, y, c);
                    ASSERT_TRUE(value == out.maxValue || value <= highest) << k1 << ": " << value;
                }
    }
}

} // namespace

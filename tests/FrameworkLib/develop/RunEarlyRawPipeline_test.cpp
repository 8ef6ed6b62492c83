#include "BFImageBuffer.h"
#include "DngException.h"
#include "DngLinearizationInfo.h"
#include "ImageOrientation.h"
#include "LensCorrection.h"
#include "LensProfile.h"
#include "IntRectToDngRect.h"
#include "ProgressAbortDelegate.h"
#include "RunEarlyRawPipeline.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <cstring>
#include <cmath>
#include <vector>

namespace {

using Pattern = std::vector<std::vector<int>>;

const Pattern kRGGB = {{0, 1}, {1, 2}};
const Pattern kXTrans = {{1, 1, 0, 1, 1, 2}, {1, 1, 2, 1, 1, 0}, {2, 0, 1, 0, 2, 1},
                         {1, 1, 2, 1, 1, 0}, {1, 1, 0, 1, 1, 2}, {0, 2, 1, 2, 0, 1}};

// A flat field: every site holds the value of its colour.
BFImageBufferPtr flatMosaic(const IntRect& area, const Pattern& pattern, const uint16_t values[3])
{
    PixelOrganization organization(ColorModelSingleChannel, 1, false);
    setImageOrientationCode(organization, 6);
    auto buffer = std::make_shared<BFImageBuffer>(organization, area, 2);
    const int p = int(pattern.size());
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *TypedSample<uint16_t>(*buffer, x, y, 0) = values[pattern[size_t(y % p)][size_t(x % p)]];
    return buffer;
}

struct Develop {
    BFImageBufferPtr mosaic;
    QSize requested{-1, -1};
    IntRect crop;
    Pattern pattern = kRGGB;
    int layout = 1;
    int fujiWidth = 0;
    std::pair<int, int> fujiSize{0, 0};
    std::shared_ptr<DngLinearizationInfo> info;
    std::shared_ptr<LensCorrection> extra;
    bool useDataMaximum = false;
    std::shared_ptr<ProgressAbortDelegate> progress;
    bool mosaicReusable = false;
    std::vector<double> neutral;

    BFImageBufferPtr run() const
    {
        BFImageBufferPtr out = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 1, 1), 2);
        RunEarlyRawPipeline(out, mosaic, requested, crop, 3, nullptr, pattern, layout, 0, fujiWidth, fujiSize, info,
                            extra, useDataMaximum, progress, mosaicReusable, neutral);
        return out;
    }
};

std::shared_ptr<DngLinearizationInfo> levels(const IntRect& active, double black, double white)
{
    auto info = std::make_shared<DngLinearizationInfo>();
    info->activeArea = IntRectToDngRect(active);
    info->blackLevel[0][0][0] = black;
    info->whiteLevel[0] = white;
    return info;
}

// Mean of a channel over the buffer without a border (edges of a demosaic
// may differ a little); -1 when nothing is left.
double innerMean(const BFImageBuffer& b, int channel, int border = 4)
{
    double sum = 0.0;
    int n = 0;
    for (int y = b.area.top + border; y < b.area.bottom - border; ++y)
        for (int x = b.area.left + border; x < b.area.right - border; ++x, ++n)
            sum += *TypedSample<uint16_t>(b, x, y, channel);
    return n ? sum / n : -1.0;
}

const uint16_t kField[3] = {1000, 2000, 3000};

// A grey scene of sharp edges in three directions (blocks of 12 x 16 pixels
// crossed by diagonal bands), each site's value the scene's times its
// colour's response to white.
BFImageBufferPtr greyEdgesMosaic(const IntRect& area, const Pattern& pattern, const std::vector<double>& neutral)
{
    PixelOrganization organization(ColorModelSingleChannel, 1, false);
    auto buffer = std::make_shared<BFImageBuffer>(organization, area, 2);
    const int p = int(pattern.size());
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const bool block = (x / 12 + y / 16) % 2 == 1;
            const bool band = ((x * 3 + y * 2) / 40) % 2 == 1;
            const double level = block != band ? 0.85 : 0.08;
            const int colour = pattern[size_t(y % p)][size_t(x % p)];
            *TypedSample<uint16_t>(*buffer, x, y, 0) = uint16_t(std::lround(level * neutral[size_t(colour)] * 65535));
        }
    return buffer;
}

// How far the developed pixels lie from grey once each channel is divided by
// its response to white: the mean spread of the three, 0 to 1, over the
// pixels a border in.
double meanGreySpread(const BFImageBuffer& b, const std::vector<double>& neutral, int border = 8)
{
    double sum = 0.0;
    int n = 0;
    for (int y = b.area.top + border; y < b.area.bottom - border; ++y)
        for (int x = b.area.left + border; x < b.area.right - border; ++x, ++n) {
            double v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = *TypedSample<uint16_t>(b, x, y, c) / neutral[size_t(c)] / 65535.0;
            sum += *std::max_element(v, v + 3) - *std::min_element(v, v + 3);
        }
    return n ? sum / n : -1.0;
}

} // namespace

TEST(RunEarlyRawPipeline, DevelopsALinearisedBayerMosaic)
{
    Develop d;
    d.mosaic = flatMosaic(IntRect(0, 0, 72, 52), kRGGB, kField);
    d.info = levels(IntRect(2, 2, 70, 50), 0, 4095);  // active area at an even offset
    d.crop = IntRect(4, 2, 64, 46);
    const BFImageBufferPtr out = d.run();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->area, IntRect(0, 0, 60, 44));
    EXPECT_EQ(out->organization.colorSpace, 1006);
    EXPECT_EQ(out->organization.colorChannels, 3);
    EXPECT_FALSE(out->organization.hasAlpha);
    EXPECT_EQ(out->bytesPerSample, 2);
    EXPECT_EQ(out->maxValue, 65535);
    EXPECT_EQ(imageOrientationCode(out->organization), 6);  // the mosaic's
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(innerMean(*out, c), kField[c] * 65535.0 / 4095.0, 40.0) << c;
}

// A camera records white with red and blue well below green, and a
// demosaic that works on the colours as recorded draws false colour along a
// grey scene's edges. Told that response, the develop demosaics the colours
// at one level and gives them back at their own: the edges are as grey as
// those of the same scene recorded by a sensor that sees white as grey, on
// Bayer and X-Trans sensors alike.
TEST(RunEarlyRawPipeline, TheCamerasNeutralKeepsGreyEdgesAsGreyAsABalancedSensorsAre)
{
    const std::vector<double> neutral = {0.5, 1.0, 0.75};
    const std::vector<double> grey = {1.0, 1.0, 1.0};
    const IntRect area(0, 0, 96, 72);
    for (const Pattern& pattern : {kRGGB, kXTrans}) {
        SCOPED_TRACE(pattern.size());
        Develop d;
        d.pattern = pattern;
        d.crop = area;
        d.mosaic = greyEdgesMosaic(area, pattern, grey);
        const BFImageBufferPtr balancedSensor = d.run();
        d.mosaic = greyEdgesMosaic(area, pattern, neutral);
        const BFImageBufferPtr asRecorded = d.run();
        d.neutral = neutral;
        const BFImageBufferPtr developed = d.run();
        ASSERT_TRUE(balancedSensor && asRecorded && developed);
        ASSERT_EQ(developed->area, area);
        const double best = meanGreySpread(*balancedSensor, grey);
        EXPECT_GT(meanGreySpread(*asRecorded, neutral), 1.3 * best);
        EXPECT_LT(meanGreySpread(*developed, neutral), 1.15 * best);
        // Flat parts keep the recorded values.
        EXPECT_NEAR(*TypedSample<uint16_t>(*developed, 1, 1, 0), 0.08 * 0.5 * 65535, 40);
        EXPECT_NEAR(*TypedSample<uint16_t>(*developed, 1, 1, 1), 0.08 * 65535, 40);
    }
}

TEST(RunEarlyRawPipeline, ByteMosaicsNeedLinearisation)
{
    PixelOrganization organization(ColorModelSingleChannel, 1, false);
    const IntRect area(0, 0, 32, 32);
    auto bytes = std::make_shared<BFImageBuffer>(organization, area, 1);
    const uint8_t values[3] = {50, 100, 200};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            *TypedSample<uint8_t>(*bytes, x, y, 0) = values[kRGGB[size_t(y % 2)][size_t(x % 2)]];
    Develop d;
    d.mosaic = bytes;
    d.crop = area;
    d.info = levels(area, 0, 255);
    const BFImageBufferPtr out = d.run();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->bytesPerSample, 2);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(innerMean(*out, c), values[c] * 65535.0 / 255.0, 40.0) << c;

    // Unlinearised bytes are no 16-bit mosaic to demosaic.
    d.info.reset();
    EXPECT_FALSE(d.run());
}

TEST(RunEarlyRawPipeline, SmallRequestsBinOnePeriodPerPixel)
{
    struct Case {
        const Pattern* pattern;
        QSize requested;
        IntRect expected;
        bool binned;
    };
    const Case cases[] = {
        {&kRGGB, QSize(20, 10), IntRect(0, 0, 36, 24), true},
        {&kRGGB, QSize(36, 10), IntRect(0, 0, 72, 48), false},  // width not smaller: full size
        {&kRGGB, QSize(-1, -1), IntRect(0, 0, 72, 48), false},
        {&kXTrans, QSize(5, 5), IntRect(0, 0, 12, 8), true},
    };
    for (const Case& c : cases) {
        Develop d;
        d.pattern = *c.pattern;
        d.mosaic = flatMosaic(IntRect(0, 0, 72, 48), d.pattern, kField);
        d.crop = IntRect(0, 0, 72, 48);
        d.requested = c.requested;
        const BFImageBufferPtr out = d.run();
        ASSERT_TRUE(out) << c.requested.width();
        EXPECT_EQ(out->area, c.expected);
        // Without linearisation the stored values come through; a binned
        // flat field is exact to its last pixel, a demosaic only inside.
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(innerMean(*out, ch, c.binned ? 0 : 4), kField[ch], c.binned ? 0.0 : 20.0)
                << c.requested.width() << " " << ch;
    }
}

TEST(RunEarlyRawPipeline, ImagesTooSmallToDemosaicAreStillFilled)
{
    // Under 11 pixels the demosaic declines; every pixel still gets its
    // neighbourhood's colours instead of whatever the memory held.
    struct Case {
        const Pattern* pattern;
        IntRect area;
    };
    const Case cases[] = {
        {&kRGGB, IntRect(0, 0, 8, 6)}, {&kRGGB, IntRect(0, 0, 40, 4)}, {&kRGGB, IntRect(0, 0, 3, 30)}};
    for (const Case& c : cases) {
        Develop d;
        d.pattern = *c.pattern;
        d.mosaic = flatMosaic(c.area, d.pattern, kField);
        d.crop = c.area;
        const BFImageBufferPtr out = d.run();
        ASSERT_TRUE(out) << c.area.Width();
        EXPECT_EQ(out->area, c.area);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(innerMean(*out, ch, 0), kField[ch], 1.0) << c.area.Width() << " " << ch;
    }
}

TEST(RunEarlyRawPipeline, BinningIsOnlyForReducedRequests)
{
    // A crop under half the mosaic, asked for at full size, is demosaiced
    // at full size and not binned from the wrong place.
    Develop d;
    d.mosaic = flatMosaic(IntRect(0, 0, 80, 80), kRGGB, kField);
    d.crop = IntRect(10, 10, 40, 40);
    const BFImageBufferPtr out = d.run();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->area, IntRect(0, 0, 30, 30));
    EXPECT_NEAR(innerMean(*out, 0), 1000.0, 20.0);
    EXPECT_NEAR(innerMean(*out, 2), 3000.0, 20.0);
}

TEST(RunEarlyRawPipeline, DataMaximumCanLowerTheWhiteLevel)
{
    const uint16_t bright[3] = {3900, 3900, 3900};
    for (bool use : {false, true}) {
        Develop d;
        d.mosaic = flatMosaic(IntRect(0, 0, 40, 40), kRGGB, bright);
        d.info = levels(IntRect(0, 0, 40, 40), 0, 4095);
        d.crop = IntRect(0, 0, 40, 40);
        d.useDataMaximum = use;
        const BFImageBufferPtr out = d.run();
        ASSERT_TRUE(out);
        EXPECT_NEAR(innerMean(*out, 1), use ? 65535.0 : 3900.0 * 65535.0 / 4095.0, 40.0) << use;
    }
}

TEST(RunEarlyRawPipeline, StaggeredSensorsTurnIntoTheirEnlargedArea)
{
    Develop d;
    const uint16_t grey[3] = {1000, 1000, 1000};
    d.mosaic = flatMosaic(IntRect(0, 0, 40, 48), kRGGB, grey);
    d.layout = 2;
    d.fujiWidth = 20;
    d.fujiSize = {64, 64};
    d.requested = QSize(4, 4);  // never reduced
    const BFImageBufferPtr out = d.run();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->area, IntRect(0, 0, 28, 62));  // round(20 x 1.414), round(44 x 1.414)
    // Inside the turned picture the grey survives. The bottom-left corner
    // lies past the turned mosaic's last rows and stays black; the top-right
    // corner is the turned picture's top vertex, so it is not a corner.
    EXPECT_NEAR(*TypedSample<uint16_t>(*out, 14, 31, 1), 1000, 30);
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(*TypedSample<uint16_t>(*out, 0, 61, ch), 0) << ch;
}

TEST(RunEarlyRawPipeline, UndevelopableInputGivesNoImage)
{
    Develop good;
    good.mosaic = flatMosaic(IntRect(0, 0, 32, 32), kRGGB, kField);
    good.crop = IntRect(0, 0, 32, 32);
    ASSERT_TRUE(good.run());

    std::vector<Develop> cases(7, good);
    cases[0].pattern = {};                              // no period
    cases[1].pattern = {{0, 1, 0, 1}, {1, 2, 1, 2}, {0, 1, 0, 1}, {1, 2, 1, 2}};
    cases[2].pattern = {{0, 1}, {1, 7}};                // colour code out of range
    cases[3].pattern = {{0, 0}, {1, 2}};                // no Bayer phase
    cases[4].layout = 3;                                // no such sensor layout
    cases[5].progress = std::make_shared<ProgressAbortDelegate>();
    cases[5].progress->SetAbortRequested(true);
    cases[6].layout = 2;                                // staggered without its sizes
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_FALSE(cases[i].run()) << i;
}

// Layout 0 develops nothing: the caller gets the mosaic, linearised when
// the raw has levels, over the crop of its active area.
TEST(RunEarlyRawPipeline, TheLineariseOnlyLayoutGivesTheMosaic)
{
    Develop d;
    d.layout = 0;
    d.mosaic = flatMosaic(IntRect(0, 0, 72, 52), kRGGB, kField);
    d.crop = IntRect(4, 2, 64, 46);
    BFImageBufferPtr out = d.run();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->area, IntRect(0, 0, 60, 44));
    EXPECT_EQ(out->organization.colorChannels, 1);
    EXPECT_EQ(out->organization.colorSpace, 1006);
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(*TypedSample<uint16_t>(*out, x, y, 0), kField[kRGGB[size_t(y % 2)][size_t(x % 2)]]) << x << ","
                                                                                                          << y;

    // With levels the samples are scaled to the full range, the active
    // area's corner (2, 2) at the origin: crop (4, 2) is mosaic site (6, 4).
    d.info = levels(IntRect(2, 2, 70, 50), 0, 4095);
    out = d.run();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->area, IntRect(0, 0, 60, 44));
    for (int y = 0; y < 44; y += 7)
        for (int x = 0; x < 60; x += 5) {
            const double expected = kField[kRGGB[size_t((y + 4) % 2)][size_t((x + 6) % 2)]] * 65535.0 / 4095.0;
            EXPECT_NEAR(*TypedSample<uint16_t>(*out, x, y, 0), expected, 1.0) << x << "," << y;
        }
}

TEST(RunEarlyRawPipeline, ALensCorrectionCorrectsTheDevelopedImage)
{
    Develop plain;
    plain.mosaic = flatMosaic(IntRect(0, 0, 64, 48), kRGGB, kField);
    plain.crop = IntRect(0, 0, 64, 48);
    const BFImageBufferPtr flat = plain.run();
    ASSERT_TRUE(flat);

    // Vignetting only: the corners come up by 1 / (1 - 0.5 rho^2).
    auto lens = std::make_unique<XML::Lens>();
    lens->cropFactor = 1.0;
    lens->aspectRatio = QStringLiteral("4:3");
    lens->calibration.vignettingModels.paVignettingForFocalApertureDistance[{50, 8, 3}] = {-0.5, 0, 0};
    Develop corrected = plain;
    corrected.extra =
        std::make_shared<LensCorrection>(std::make_shared<LensProfile>(std::move(lens), 1.0), 1.0, 50.0f, 8.0f, 3.0f);
    const BFImageBufferPtr out = corrected.run();
    ASSERT_TRUE(out);
    ASSERT_EQ(out->area, flat->area);
    EXPECT_EQ(out->maxValue, flat->maxValue);
    const IntRect& a = flat->area;
    const int cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
    for (int c = 0; c < 3; ++c) {
        const double centre = *TypedSample<uint16_t>(*flat, cx, cy, c);
        EXPECT_NEAR(*TypedSample<uint16_t>(*out, cx, cy, c), centre, centre * 0.01 + 1) << c;
        const double corner = *TypedSample<uint16_t>(*flat, a.left + 2, a.top + 2, c);
        // Blue reaches the 16-bit white of the developed image, 65535.
        EXPECT_GE(*TypedSample<uint16_t>(*out, a.left + 2, a.top + 2, c), std::min(corner * 1.5, 65535.0)) << c;
    }
}

TEST(RunEarlyRawPipeline, ABuiltInCorrectionWarpsTheDevelopedImageInTiles)
{
    // A mosaic that brightens to the right, so a warp shows.
    Develop plain;
    plain.mosaic = flatMosaic(IntRect(0, 0, 96, 64), kRGGB, kField);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            *TypedSample<uint16_t>(*plain.mosaic, x, y, 0) = uint16_t(*TypedSample<uint16_t>(*plain.mosaic, x, y, 0) / 2 + x * 200);
    plain.crop = IntRect(0, 0, 96, 64);
    const BFImageBufferPtr developed = plain.run();
    ASSERT_TRUE(developed);

    CameraDistortionRecord barrel;
    barrel.width = 96;
    barrel.height = 64;
    barrel.fx = barrel.fy = 0.6f;
    barrel.cx = barrel.cy = 0.5f;
    barrel.kr0 = 1;
    barrel.kr1 = -0.15f;
    barrel.scale = 1;
    barrel.model = 1;
    Develop corrected = plain;
    corrected.extra = std::make_shared<LensCorrection>(barrel);
    const BFImageBufferPtr out = corrected.run();
    ASSERT_TRUE(out);
    ASSERT_EQ(out->area, developed->area);

    // Three tiles equal one warp of the whole developed image.
    BFImageBuffer whole(developed->organization, developed->area, 2);
    LensCorrection(barrel).Warp(*developed, whole, developed->area);
    int changed = 0;
    for (int y = out->area.top; y < out->area.bottom; ++y)
        for (int x = out->area.left; x < out->area.right; ++x)
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(*TypedSample<uint16_t>(*out, x, y, c), *TypedSample<uint16_t>(whole, x, y, c)) << x << "," << y;
                changed += *TypedSample<uint16_t>(*out, x, y, c) != *TypedSample<uint16_t>(*developed, x, y, c);
            }
    EXPECT_GT(changed, 100);
}

TEST(RunEarlyRawPipeline, BadInputThrows)
{
    Develop none;
    EXPECT_THROW(none.run(), std::invalid_argument);

    Develop outside;
    outside.mosaic = flatMosaic(IntRect(0, 0, 16, 16), kRGGB, kField);
    outside.crop = IntRect(20, 20, 30, 30);
    EXPECT_THROW(outside.run(), std::invalid_argument);

    // An active area from the file that misses the mosaic altogether.
    Develop active = outside;
    active.crop = IntRect(0, 0, 4, 4);
    active.info = levels(IntRect(100, 100, 200, 200), 0, 4095);
    EXPECT_THROW(active.run(), DngException);

    // Black levels at the white level.
    Develop flat = active;
    flat.info = levels(IntRect(0, 0, 16, 16), 4095, 4095);
    EXPECT_FALSE(flat.run());
}

TEST(RunEarlyRawPipeline, ActiveAreaIsClippedToTheMosaic)
{
    Develop d;
    d.mosaic = flatMosaic(IntRect(0, 0, 40, 40), kRGGB, kField);
    d.info = levels(IntRect(-8, -8, 40, 60), 0, 4095);  // reaches before and past the mosaic
    d.crop = IntRect(0, 0, 100, 100);
    const BFImageBufferPtr out = d.run();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->area, IntRect(0, 0, 40, 40));
}

namespace {

// A 12-bit mosaic with detail everywhere, so any misplaced sample shows.
BFImageBufferPtr texturedMosaic(const IntRect& area, int bytes)
{
    auto buffer = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelSingleChannel, 1, false), area, bytes);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const int v = (x * 37 + y * 101 + (x * y) % 13) % 4096;
            if (bytes == 2)
                *TypedSample<uint16_t>(*buffer, x, y, 0) = uint16_t(v);
            else
                *TypedSample<uint8_t>(*buffer, x, y, 0) = uint8_t(v);
        }
    return buffer;
}

bool samePixels(const BFImageBuffer& a, const BFImageBuffer& b)
{
    if (a.area != b.area || a.pixelStep != b.pixelStep || a.bytesPerSample != b.bytesPerSample)
        return false;
    for (int y = a.area.top; y < a.area.bottom; ++y)
        if (std::memcmp(a(Vector2<int>(a.area.left, y), 0), b(Vector2<int>(b.area.left, y), 0),
                        size_t(a.area.Width()) * size_t(a.pixelStep) * size_t(a.bytesPerSample)) != 0)
            return false;
    return true;
}

} // namespace

TEST(RunEarlyRawPipeline, AReusableMosaicIsLinearisedInPlaceOnlyWhenAllOfItIsActive)
{
    const IntRect whole(0, 0, 48, 36);
    struct Case {
        const char* name;
        IntRect active;
        int bytes;
        bool reusable;
        bool overwritten;
    };
    const Case cases[] = {
        {"whole, reusable", whole, 2, true, true},
        {"whole, still needed", whole, 2, false, false},
        {"inset, reusable", IntRect(2, 2, 46, 34), 2, true, false},
        {"byte samples, reusable", whole, 1, true, false},
    };
    for (const Case& c : cases) {
        const int white = c.bytes == 2 ? 4095 : 255;
        Develop copy;
        copy.mosaic = texturedMosaic(whole, c.bytes);
        copy.info = levels(c.active, 0, white);
        copy.crop = IntRect(0, 0, 1000, 1000);
        const BFImageBufferPtr expected = copy.run();
        ASSERT_TRUE(expected) << c.name;

        Develop d = copy;
        d.mosaic = texturedMosaic(whole, c.bytes);
        d.mosaicReusable = c.reusable;
        const BFImageBufferPtr out = d.run();
        ASSERT_TRUE(out) << c.name;
        EXPECT_TRUE(samePixels(*out, *expected)) << c.name;

        const BFImageBufferPtr original = texturedMosaic(whole, c.bytes);
        EXPECT_EQ(samePixels(*d.mosaic, *original), !c.overwritten) << c.name;
        if (c.overwritten) {
            // Black 0, white 4095: the samples now span 0 to 65535.
            const int v = *TypedSample<uint16_t>(*original, 5, 3, 0);
            EXPECT_NEAR(*TypedSample<uint16_t>(*d.mosaic, 5, 3, 0), v * 65535.0 / 4095.0, 1.0) << c.name;
            EXPECT_EQ(*TypedSample<uint16_t>(*d.mosaic, 0, 0, 0), 0) << c.name;
        }
    }
}

TEST(IntRectToDngRect, EdgesAndOverflow)
{
    const DngRect rect = IntRectToDngRect(IntRect(10, 20, 110, 220));
    EXPECT_EQ(rect.t, 20);
    EXPECT_EQ(rect.l, 10);
    EXPECT_EQ(rect.b, 220);
    EXPECT_EQ(rect.r, 110);
    EXPECT_EQ(DngRectToIntRect(rect), IntRect(10, 20, 110, 220));
    try {
        IntRectToDngRect(IntRect(INT_MIN, 0, INT_MAX, 1));
        FAIL() << "no overflow reported";
    } catch (const DngException& e) {
        EXPECT_STREQ(e.what(), "Overflow in dng_rect constructor");
    }
}

// The table rules of the raw reader: orientation, default crop, ISO table,
// multipliers, colour set-up, and the sensor description from a LibRaw
// processor whose public fields are filled by hand.
#include <gtest/gtest.h>

#include "CameraProfileManager.h"
#include "CreateLibRawProcessor.h"
#include "DngCameraProfile.h"
#include "DngColorRender.h"
#include "DngColorSpec.h"
#include "DngException.h"
#include "DngLinearizationInfo.h"
#include "DngNegative.h"
#include "RawImageIO.h"
#include "RawTestFiles.h"

#include <libraw/libraw.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// LibRaw 0.21 turned the single inset crop into an array. Returning a reference lets the tests
// write the same field under either version.
libraw_raw_inset_crop_t& insetOf(LibRaw& raw)
{
#if LIBRAW_COMPILE_CHECK_VERSION_NOTLESS(0, 21)
    // The first entry takes the place of the older single field.
    return raw.imgdata.sizes.raw_inset_crops[0];
#else
    return raw.imgdata.sizes.raw_inset_crop;
#endif
}

// A processor describing a 6000 x 4000 RGGB sensor with no margins.
std::shared_ptr<LibRaw> bayerProcessor()
{
    std::shared_ptr<LibRaw> raw = createLibRawProcessor();
    libraw_data_t& d = raw->imgdata;
    // The raw is 16 pixels larger than the visible area each way. With zero margins the surplus
    // lies at the right and bottom, so an expected 6016 x 4016 means the raw and 6000 x 4000 the
    // visible area.
    d.sizes.raw_width = 6016;
    d.sizes.raw_height = 4016;
    d.sizes.width = 6000;
    d.sizes.height = 4000;
    d.sizes.left_margin = 0;
    d.sizes.top_margin = 0;
    // The fourth letter names the second green, which has its own entry in the tables by colour.
    std::strcpy(d.idata.cdesc, "RGBG");
    // Two bits for each cell, from the low end: 0x94 reads 0, 1, 1, 2, which is R G over G B with
    // both greens as colour 1.
    d.idata.filters = 0x94949494u;
    d.color.black = 512;
    d.color.maximum = 16383;
    std::memset(d.color.cblack, 0, sizeof(d.color.cblack));
    // A crop of zero size counts as absent, so the tests start from the profile's area or the
    // visible area unless they set a crop themselves.
    insetOf(*raw).cwidth = 0;
    insetOf(*raw).cheight = 0;
    return raw;
}

// Shared by the crop cases; the comments on sizes below refer to these four entries.
std::vector<Vector2<int>> sizeList()
{
    return {{500, 500}, {2000, 1000}, {4000, 3000}, {7647, 5454}};
}

// Builds the only input the colour set-up takes from the shot. The multipliers are indexed without
// a check, so the list needs at least four entries.
DngColorRender renderWithShot(float iso, float shift, std::vector<float> multipliers)
{
    DngColorRender render;
    auto shot = std::make_shared<LibRawInfoProxy>();
    shot->iso = iso;
    shot->exposureMidPointShift = shift;
    for (int i = 0; i < 4; ++i)
        shot->cameraMultipliers[i] = multipliers[size_t(i)];
    render.libRawInfo = shot;
    return render;
}

} // namespace

// The input is either one of LibRaw's flip codes 0 to 7 or an angle in degrees. Whole turns drop
// out: -90 + 3600 is 3510, nine turns and 270 degrees, so it gives 8 like 270 itself. Values of
// neither kind, such as -1 and 45, count as upright.
TEST(RawImageIORules, OrientationFromFlip)
{
    const std::pair<int, int> cases[] = {{-1, 1}, {0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 5}, {5, 8}, {6, 6}, {7, 7},
                                         {90, 6}, {180, 3}, {270, 8}, {45, 1}, {-90 + 3600, 8}, {360, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(RawImageIO::OrientationForFlip(c.first), c.second) << c.first;
}

// The width is scaled by the square root of 2, and so is the height less the width: 1000 gives
// 1414.2 and 3000 - 1000 gives 2828.4.
TEST(RawImageIORules, FujiSensorSize)
{
    EXPECT_EQ(RawImageIO::FujiRotatedSize(1000, 3000), QSize(1414, 2828));
    // Rounded as the develop rounds: 1001 x 1.4142135 is 1415.6.
    EXPECT_EQ(RawImageIO::FujiRotatedSize(1001, 3001), QSize(1416, 2828));
}

// The chosen size is centred with the odd pixel dropped: 2000 x 1000 in 2048 x 1037 starts at 48 /
// 2 = 24 and at 37 / 2 = 18. If nothing fits, as for 495 x 400, the area loses one pixel on each
// side.
TEST(RawImageIORules, DefaultCropIsTheLargestListedSizeThatFits)
{
    struct Case {
        std::vector<Vector2<int>> sizes;
        Vector2<int> area;
        // When set, the list is ignored and only the border is taken off, even where a listed size
        // would fit.
        bool fullSensor;
        IntRect expected;
    };
    // In the last case the areas are 3.6 and 3.5 thousand million pixels, both past the largest
    // signed 32-bit value of about 2.1 thousand million. The products need a wider type for the
    // first entry to win.
    const Case cases[] = {
        {sizeList(), {2048, 1037}, false, IntRect(24, 18, 2024, 1018)},
        {sizeList(), {7800, 5600}, false, IntRect(76, 73, 7723, 5527)},
        {sizeList(), {495, 400}, false, IntRect(1, 1, 494, 399)},
        {{}, {1298, 1210}, false, IntRect(1, 1, 1297, 1209)},
        {sizeList(), {7800, 5600}, true, IntRect(1, 1, 7799, 5599)},
        // Equal areas: the later entry wins.
        {{{200, 100}, {100, 200}}, {300, 300}, false, IntRect(100, 50, 200, 250)},
        // Too small to lose a border: the whole area.
        {{}, {1, 40}, false, IntRect(0, 0, 1, 40)},
        {{}, {2, 2}, false, IntRect(0, 0, 2, 2)},
        // Areas beyond 32 bits compare correctly.
        {{{60000, 60000}, {70000, 50000}}, {70000, 60000}, false, IntRect(5000, 0, 65000, 60000)},
    };
    for (const Case& c : cases) {
        const IntRect crop = RawImageIO::CalculateDefaultCropArea(c.sizes, c.area, c.fullSensor);
        EXPECT_EQ(crop, c.expected) << c.area.x << "x" << c.area.y;
    }
}

// The nearest size may be larger than the one asked for, as 4000 x 3000 is for 3000 x 3000, while
// the default crop has to fit inside the area.
TEST(RawImageIORules, ProfileSizes)
{
    auto profile = RawTestFiles::makeProfile("Testcam", "TC-1", true,
                                             {{500, 500}, {2000, 1000}, {4000, 3000}, {7647, 5454}});
    EXPECT_EQ(RawImageIO::NearestProfileSize(QSize(2100, 1000), profile.get()), QSize(2000, 1000));
    EXPECT_EQ(RawImageIO::NearestProfileSize(QSize(3000, 3000), profile.get()), QSize(4000, 3000));
    EXPECT_EQ(RawImageIO::DefaultCropSize(profile.get(), QSize(2048, 1037)), QSize(2000, 1000));

    // This profile does carry a list, so getting the asked size back shows that the list of an
    // unsupported profile is not consulted, and not merely that it was empty.
    auto unsupported = RawTestFiles::makeProfile("Testcam", "TC-1", false, {{500, 500}});
    // No profile and an unsupported one behave alike: both functions return their input, so
    // callers need no check of their own.
    for (const CameraProfile* p : std::vector<const CameraProfile*>{nullptr, unsupported.get()}) {
        EXPECT_EQ(RawImageIO::NearestProfileSize(QSize(2100, 1000), p), QSize(2100, 1000));
        EXPECT_EQ(RawImageIO::DefaultCropSize(p, QSize(2048, 1037)), QSize(2048, 1037));
    }
    auto noList = RawTestFiles::makeProfile("Testcam", "TC-1");
    EXPECT_EQ(RawImageIO::NearestProfileSize(QSize(30, 20), noList.get()), QSize(30, 20));

    RawTestFiles::InstalledManager installed;
    installed.manager().addProfile(profile);
    // The make is found although its case differs from the registered "Testcam". An unknown camera
    // gives the input size back.
    EXPECT_EQ(RawImageIO::DefaultCropSizeForCamera(QStringLiteral("testcam"), QStringLiteral("TC-1"), QSize(7800, 5600)),
              QSize(7647, 5454));
    EXPECT_EQ(RawImageIO::NearestProfileSizeForCamera(QSize(3000, 3000), QStringLiteral("Other"), QStringLiteral("X")),
              QSize(3000, 3000));
}

TEST(RawImageIORules, InterpolateByISO)
{
    // Deliberately out of order: callers need not sort the table.
    const std::vector<ParametersForISO> table = {{3200, 2.5, 1.0}, {50, -0.25, 0.5}, {25600, 3.0, 1.0}, {200, 0.5, 0.7}};
    struct Case {
        double iso, exposure, shadow;
    };
    const Case cases[] = {
        {100, -0.25 + 0.75 * 50.0 / 150.0, 0.5 + 0.2 * 50.0 / 150.0},
        {10, -0.25, 0.5},
        {31200, 3.0, 1.0},
        {3200, 2.5, 1.0},
    };
    for (const Case& c : cases) {
        const ParametersForISO p = RawImageIO::InterpolateByISO(table, c.iso);
        // The result carries the ISO asked for, even where the values come from an end entry.
        EXPECT_EQ(p.iso, c.iso);
        EXPECT_NEAR(p.baselineExposure, c.exposure, 1e-12) << c.iso;
        EXPECT_NEAR(p.shadowScale, c.shadow, 1e-12) << c.iso;
    }
    // An empty table gives values that change nothing: no exposure offset and a factor of one.
    const ParametersForISO none = RawImageIO::InterpolateByISO({}, 400);
    EXPECT_EQ(none.iso, 400);
    EXPECT_EQ(none.baselineExposure, 0.0);
    EXPECT_EQ(none.shadowScale, 1.0);
}

// The neutral is the reciprocal of each multiplier, scaled so that the largest entry is 1. For 2,
// 1, 0.5 the reciprocals 0.5, 1, 2 become 0.25, 0.5, 1. A missing multiplier takes over the entry
// before it, so 2, 0, 0, 0 gives four equal values and ends as all ones.
TEST(RawImageIORules, NeutralOfMultipliers)
{
    struct Case {
        std::vector<float> multipliers;
        std::vector<double> neutral;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {{2.0f, 1.0f, 1.5f, 1.0f}, {0.5, 1.0, 1.0 / 1.5, 1.0}},
        {{2.0f, 1.0f, 1.5f, 0.0f}, {0.5, 1.0, 1.0 / 1.5, 1.0 / 1.5}},
        {{2.0f, 0.0f, 0.0f, 0.0f}, {1.0, 1.0, 1.0, 1.0}},
        {{2.0f, 1.0f, 0.5f, 0.0f}, {0.25, 0.5, 1.0, 1.0}},
        // Infinite multipliers count as missing.
        {{2.0f, inf, inf, inf}, {1.0, 1.0, 1.0, 1.0}},
    };
    for (const Case& c : cases) {
        std::vector<double> neutral;
        ASSERT_TRUE(RawImageIO::NeutralOfMultipliers(c.multipliers.data(), 4, neutral));
        ASSERT_EQ(neutral.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(neutral[i], c.neutral[i], 1e-6) << c.multipliers[0] << " " << i;
    }
    std::vector<double> neutral;
    // The first multiplier has no entry before it to take over, so zero, infinity or NaN there
    // fails the call. The small but positive 0.05 is refused as well.
    for (float r : {0.05f, 0.0f, inf, std::nanf("")}) {
        const float m[4] = {r, 1.0f, 1.0f, 1.0f};
        // The count may be below the size of the array; a three-colour camera passes 3.
        EXPECT_FALSE(RawImageIO::NeutralOfMultipliers(m, 3, neutral)) << r;
    }
}

// A round trip: a known white is turned into camera values, and the search has to find the same
// white from them.
TEST(RawImageIORules, NeutralWhitePoint)
{
    auto profile = RawTestFiles::makeProfile("Testcam", "TC-1");
    DngNegative negative;
    negative.colorChannels = 3;
    const DngColorSpec spec(negative, *profile->dngProfile());
    // The camera's response to D50 is white at D50.
    const double x = 0.3457, y = 0.3585;
    // The vector is the white as XYZ with Y set to 1, about (0.9643, 1, 0.8251). The matrix is the
    // one for this very white, so the response matches what the search arrives at.
    const DngVector response = spec.xyzToCamera(x, y) * DngVector{x / y, 1.0, (1.0 - x - y) / y};
    const float neutral[4] = {float(response[0]), float(response[1]), float(response[2]), 0.0f};
    float xy[2] = {0.0f, 0.0f};
    ASSERT_TRUE(RawImageIO::NeutralWhitePoint(spec, neutral, xy));
    EXPECT_NEAR(xy[0], x, 1e-6);
    EXPECT_NEAR(xy[1], y, 1e-6);

    // A neutral without positive values has no white point. The call fails, and the seven shows
    // that the output was not written.
    for (float v : {0.0f, -1.0f, std::nanf("")}) {
        const float none[4] = {v, v, v, 0.0f};
        float kept[2] = {7.0f, 7.0f};
        EXPECT_FALSE(RawImageIO::NeutralWhitePoint(spec, none, kept)) << v;
        EXPECT_EQ(kept[0], 7.0f);
    }
}

// Checks each stored value against the profile and the shot, then that the shot record survives
// serialising.
TEST(RawImageIOColorRender, FillsTheStateFromProfileAndShot)
{
    auto profile = RawTestFiles::makeProfile("Testcam", "TC-1");
    // The fourth multiplier is missing, as in files that give only three.
    DngColorRender render = renderWithShot(199.9f, LibRawInfoProxy::kNoExposureMidPointShift, {2.0f, 1.0f, 1.5f, 0.0f});
    RawImageIO::SetUpColorRender(*profile, render, false);

    for (const char* key : {"Nega", "CaPr", "WhXY", "ISO", "BBlk", "BExp", "NTmp", "NTnt", "KTmp", "KTnt", "NExp",
                            "NCnt", "NSat"})
        EXPECT_TRUE(render.properties().contains(QLatin1String(key))) << key;
    // The ISO is cut to a whole number, not rounded.
    EXPECT_EQ(render.intValue(QStringLiteral("ISO")), 199);
    // Table (100, 0.25, 0.5), (800, 1.0, 1.0) at ISO 199.9.
    const double t = (double(199.9f) - 100.0) / 700.0;
    EXPECT_NEAR(render.doubleValue(QStringLiteral("BBlk")), (0.5 + 0.5 * t) * 0.005, 1e-12);
    // The inner cast matters: the exposure goes through single precision, and that rounding is
    // larger than the tolerance of 1e-12.
    EXPECT_NEAR(render.doubleValue(QStringLiteral("BExp")), double(float(0.25 + 0.75 * t)), 1e-12);
    EXPECT_EQ(render.doubleValue(QStringLiteral("NTmp")), 5500.0);
    EXPECT_EQ(render.doubleValue(QStringLiteral("NTnt")), 3.0);
    EXPECT_EQ(render.doubleValue(QStringLiteral("KTmp")), 1.5);
    EXPECT_EQ(render.doubleValue(QStringLiteral("KTnt")), -2.0);
    EXPECT_EQ(render.doubleValue(QStringLiteral("NExp")), 0.125);
    EXPECT_EQ(render.doubleValue(QStringLiteral("NCnt")), 10.0);
    EXPECT_EQ(render.doubleValue(QStringLiteral("NSat")), -5.0);

    DngNegative negative;
    render.negative(negative);
    EXPECT_EQ(negative.colorChannels, 3);
    EXPECT_EQ(negative.cameraCalibrationSignature, RawImageIO::kCalibrationSignature);
    const DngColorSpec spec(negative, *profile->dngProfile());
    double x = 0.0, y = 0.0;
    // Blue is 1 / 1.5 to six decimals. The tolerance below is far tighter than the gap between
    // 0.666667 and two thirds, so this rounding is part of what is expected.
    ASSERT_TRUE(spec.neutralToXY({0.5, 1.0, 0.666667}, x, y));
    EXPECT_NEAR(render.whiteXY().x(), x, 1e-12);
    EXPECT_NEAR(render.whiteXY().y(), y, 1e-12);

    // The shot record travels with the serialised state.
    std::vector<char> form;
    render.serialize(form);
    DngColorRender restored;
    restored.deserialize(form);
    ASSERT_TRUE(restored.libRawInfo);
    EXPECT_EQ(restored.libRawInfo->iso, 199.9f);
    EXPECT_EQ(restored.libRawInfo->cameraMultipliers[2], 1.5f);
    // The marker for "no shift" has to come back unchanged, or a restored state would be taken to
    // have a real shift.
    EXPECT_EQ(restored.libRawInfo->exposureMidPointShift, LibRawInfoProxy::kNoExposureMidPointShift);
}

TEST(RawImageIOColorRender, EdgeCases)
{
    auto profile = RawTestFiles::makeProfile("Testcam", "TC-1");
    const float inf = std::numeric_limits<float>::infinity();
    {
        // A Fujifilm exposure shift replaces the table's baseline exposure.
        DngColorRender render = renderWithShot(100.0f, -1.0f, {2.0f, 1.0f, 1.5f, 1.0f});
        // At ISO 100 the table alone would give 0.25, so 0.43 can only come from the shift.
        RawImageIO::SetUpColorRender(*profile, render, false);
        EXPECT_NEAR(render.doubleValue(QStringLiteral("BExp")), 0.43, 1e-6);
    }
    {
        // A full-colour Nikon raw is balanced already: a unit neutral.
        DngColorRender render = renderWithShot(100.0f, -999.0f, {2.0f, 1.0f, 1.5f, 1.0f});
        // The multipliers 2, 1, 1.5 stay in the record but must not be used; applying them would
        // balance the image twice.
        render.libRawInfo->fullColorNikon = true;
        RawImageIO::SetUpColorRender(*profile, render, false);
        DngNegative negative;
        render.negative(negative);
        double x = 0.0, y = 0.0;
        ASSERT_TRUE(DngColorSpec(negative, *profile->dngProfile()).neutralToXY({1.0, 1.0, 1.0}, x, y));
        EXPECT_NEAR(render.whiteXY().x(), x, 1e-12);
        EXPECT_NEAR(render.whiteXY().y(), y, 1e-12);
    }
    // Without a usable first multiplier there is no neutral to search from, and the set-up falls
    // back to a fixed white point instead of failing.
    for (const std::vector<float>& missing : {std::vector<float>{0.0f, 1.0f, 1.0f, 1.0f},
                                              std::vector<float>{inf, inf, inf, inf}}) {
        DngColorRender render = renderWithShot(100.0f, -999.0f, missing);
        RawImageIO::SetUpColorRender(*profile, render, false);
        EXPECT_EQ(render.whiteXY(), QPointF(0.3324, 0.3474));
    }
    {
        // The last argument makes the profile monochrome. No white point is stored then, and
        // asking for it yields the same default as the fallback above.
        auto mono = RawTestFiles::makeProfile("Testcam", "TC-1", true, {}, true);
        DngColorRender render = renderWithShot(100.0f, -999.0f, {2.0f, 1.0f, 1.5f, 1.0f});
        RawImageIO::SetUpColorRender(*mono, render, false);
        EXPECT_FALSE(render.properties().contains(QStringLiteral("WhXY")));
        EXPECT_EQ(render.whiteXY(), QPointF(0.3324, 0.3474));
    }
    {
        auto data = std::make_unique<CameraProfileData>();
        data->supported = true;
        // Supported, but with neither a DNG profile nor an ISO table. The shadow scale is then 1,
        // which gives 0.005, and the exposure is 0.
        CameraProfile bare(std::move(data), nullptr);
        DngColorRender render = renderWithShot(100.0f, -999.0f, {2.0f, 1.0f, 1.5f, 1.0f});
        RawImageIO::SetUpColorRender(bare, render, true);
        EXPECT_FALSE(render.properties().contains(QStringLiteral("CaPr")));
        EXPECT_DOUBLE_EQ(render.doubleValue(QStringLiteral("BBlk")), 0.005);
        EXPECT_EQ(render.doubleValue(QStringLiteral("BExp")), 0.0);
    }
    {
        // The media cache's set-up takes the profile's own baseline exposure
        // offset; the reader's takes the ISO table's value.
        auto data = std::make_unique<CameraProfileData>();
        data->supported = true;
        // A single entry holds for any ISO, so the table's answer is 0.25 throughout and cannot be
        // mistaken for the profile's -0.75.
        data->processingParameters.parametersForISO = {ParametersForISO{100.0, 0.25, 0.5}};
        auto dng = std::make_unique<DngCameraProfile>();
        dng->baselineExposureOffset = -0.75;
        CameraProfile offset(std::move(data), std::move(dng));
        for (bool useProfile : {true, false}) {
            DngColorRender render = renderWithShot(100.0f, -999.0f, {2.0f, 1.0f, 1.5f, 1.0f});
            RawImageIO::SetUpColorRender(offset, render, useProfile);
            // Exact comparison is fine, as both numbers have an exact binary form.
            EXPECT_EQ(render.doubleValue(QStringLiteral("BExp")), useProfile ? -0.75 : 0.25) << useProfile;
        }
    }
    // The shot record is a precondition: without one the set-up throws and does not assume
    // defaults.
    DngColorRender noShot;
    EXPECT_THROW(RawImageIO::SetUpColorRender(*profile, noShot, false), std::invalid_argument);
}

// LibRaw spreads the black level over several fields: one base value, here 512, offsets by colour
// in cblack[0] to [3], the rows and columns of a pattern in [4] and [5], and its cells from [6]
// on. The levels are the sums, indexed by row, column and plane.
TEST(RawImageIOSensor, BlackLevels)
{
    auto profile = RawTestFiles::makeProfile("Testcam", "TC-1");
    {
        // Per-colour offsets R, G, B, G2 placed at R G / G B.
        auto raw = bayerProcessor();
        unsigned* cblack = raw->imgdata.color.cblack;
        // Only the greens get an offset, so they come to 514 and red and blue stay at 512. This
        // needs a 2 x 2 repeat, since one level for the whole sensor could not hold both.
        cblack[0] = 0, cblack[1] = 2, cblack[2] = 0, cblack[3] = 2;
        DngLinearizationInfo info;
        RawImageIO::BuildLinearizationInfo(*raw, *profile, info);
        EXPECT_EQ(info.blackLevelRepeatRows, 2u);
        EXPECT_EQ(info.blackLevelRepeatCols, 2u);
        EXPECT_EQ(info.blackLevel[0][0][0], 512.0);
        EXPECT_EQ(info.blackLevel[0][1][0], 514.0);
        EXPECT_EQ(info.blackLevel[1][0][0], 514.0);
        EXPECT_EQ(info.blackLevel[1][1][0], 512.0);
        // The fourth entry is checked because the white level has to be filled in for every plane,
        // not just for the first.
        EXPECT_EQ(info.whiteLevel[3], 16383.0);
    }
    {
        auto raw = bayerProcessor();
        // The pattern's rows and columns are zero, yet its first cell still counts as an offset
        // for the whole sensor: 512 + 7 = 519.
        raw->imgdata.color.cblack[6] = 7;
        DngLinearizationInfo info;
        RawImageIO::BuildLinearizationInfo(*raw, *profile, info);
        EXPECT_EQ(info.blackLevelRepeatRows, 1u);
        EXPECT_EQ(info.blackLevelRepeatCols, 1u);
        EXPECT_EQ(info.blackLevel[0][0][0], 519.0);
    }
    {
        // A pattern of its own keeps its cells, each with the colour offsets.
        auto raw = bayerProcessor();
        unsigned* cblack = raw->imgdata.color.cblack;
        cblack[1] = 1;
        cblack[4] = 2, cblack[5] = 2;
        cblack[6] = 10, cblack[7] = 20, cblack[8] = 30, cblack[9] = 40;
        DngLinearizationInfo info;
        RawImageIO::BuildLinearizationInfo(*raw, *profile, info);
        EXPECT_EQ(info.blackLevelRepeatRows, 2u);
        EXPECT_EQ(info.blackLevel[1][0][0], 542.0);
        // Row 1, column 0 holds 30, and plane 1 adds its own offset of 1: 512 + 30 + 1 = 543.
        // Plane 0 has no offset and stays at 542.
        EXPECT_EQ(info.blackLevel[1][0][1], 543.0);
        EXPECT_EQ(info.blackLevel[0][1][2], 532.0);
    }
    {
        // A stored pattern wider than kept is read at its own width.
        auto raw = bayerProcessor();
        unsigned* cblack = raw->imgdata.color.cblack;
        // Two rows of ten columns, of which eight are kept. Row 1 begins at cell 10, so its first
        // level is 522; stepping by the kept width would read cell 8 and give 520.
        cblack[4] = 2, cblack[5] = 10;
        for (int i = 0; i < 20; ++i)
            cblack[6 + i] = unsigned(i);
        DngLinearizationInfo info;
        RawImageIO::BuildLinearizationInfo(*raw, *profile, info);
        EXPECT_EQ(info.blackLevelRepeatCols, 8u);
        EXPECT_EQ(info.blackLevel[1][0][0], 512.0 + 10.0);
        EXPECT_EQ(info.blackLevel[1][7][0], 512.0 + 17.0);
    }
}

// The profile's unique model triggers this, whatever its case; the processor's own make and model
// are not set by the helper. The maximum of 4095 becomes 16380 on all planes.
TEST(RawImageIOSensor, WhiteLevelOfTheSonyModels)
{
    for (const char* unique : {"Sony DSLR-A550", "sony dslr-a550"}) {
        auto profile = RawTestFiles::makeProfile("Sony", "DSLR-A550");
        const_cast<CameraProfileData*>(profile->data())->dngCameraProfile.uniqueCameraModel = QLatin1String(unique);
        auto raw = bayerProcessor();
        raw->imgdata.color.maximum = 4095;
        DngLinearizationInfo info;
        RawImageIO::BuildLinearizationInfo(*raw, *profile, info);
        for (double white : info.whiteLevel)
            EXPECT_EQ(white, 4.0 * 4095) << unique;
    }
}

// Tries three sources in order and takes the first usable one: LibRaw's inset crop, the profile's
// area, the visible area. An area that lies wholly outside the raw, as in the last case, is empty
// after clipping and counts as unusable.
TEST(RawImageIOSensor, ActiveAreaRules)
{
    auto profile = RawTestFiles::makeProfile("Testcam", "TC-1");
    // Refers into the one profile all rounds share, so each round has to set the area again; the
    // processor is new each time.
    CameraProfileData& data = *const_cast<CameraProfileData*>(profile->data());
    struct Case {
        libraw_raw_inset_crop_t inset;
        IntRect profileArea;
        // DngRect lists top, left, bottom, right, while IntRect lists left, top, right, bottom:
        // IntRect(8, 6, 5000, 3000) is DngRect(6, 8, 3000, 5000).
        DngRect expected;
    };
    const Case cases[] = {
        // The inset crop first.
        {{0, 0, 6000, 4000, 0}, IntRect(10, 10, 100, 100), DngRect(0, 0, 4001, 6001)},
        // A crop whose corner LibRaw does not know is passed over.
        {{0xFFFF, 0xFFFF, 6000, 4000, 0}, IntRect(), DngRect(0, 0, 4000, 6000)},
        // Then the profile's area, clipped to the raw.
        {{0, 0, 0, 0, 0}, IntRect(8, 6, 5000, 3000), DngRect(6, 8, 3000, 5000)},
        {{0, 0, 0, 0, 0}, IntRect(-4, -4, 9000, 9000), DngRect(0, 0, 4016, 6016)},
        // Then LibRaw's visible area.
        {{0, 0, 0, 0, 0}, IntRect(), DngRect(0, 0, 4000, 6000)},
        {{0, 0, 0, 0, 0}, IntRect(7000, 5000, 8000, 6000), DngRect(0, 0, 4000, 6000)},
    };
    for (const Case& c : cases) {
        auto raw = bayerProcessor();
        insetOf(*raw) = c.inset;
        data.activeArea = c.profileArea;
        DngLinearizationInfo info;
        RawImageIO::BuildLinearizationInfo(*raw, *profile, info);
        EXPECT_EQ(info.activeArea, c.expected) << c.inset.cleft << " " << c.profileArea.left;
    }
}

// The pattern is a square grid of colour indices whose first cell is the corner of the area passed
// in, given as x and then y.
TEST(RawImageIOSensor, CfaPatterns)
{
    {
        auto raw = bayerProcessor();
        RawImageIO::CfaPattern pattern;
        RawImageIO::BuildCFAPattern(*raw, Vector2<int>(0, 0), pattern);
        EXPECT_EQ(pattern, (RawImageIO::CfaPattern{{0, 1}, {1, 2}}));
    }
    {
        auto raw = bayerProcessor();
        libraw_iparams_t& idata = raw->imgdata.idata;
        // LibRaw marks an X-Trans sensor with the value 9 here; the colours then come from a 6 x 6
        // table and not from the bit mask.
        idata.filters = 9;
        std::strcpy(idata.cdesc, "RGB");
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                idata.xtrans_abs[i][j] = char((i * 6 + j) % 3);
        RawImageIO::CfaPattern pattern;
        RawImageIO::BuildCFAPattern(*raw, Vector2<int>(4, 2), pattern);
        ASSERT_EQ(pattern.size(), 6u);
        // The offset is x = 4, y = 2, so the first cell is row 2, column 4. The last one wraps
        // around: (5 + 2) mod 6 = 1 and (5 + 4) mod 6 = 3.
        EXPECT_EQ(pattern[0][0], idata.xtrans_abs[2][4]);
        EXPECT_EQ(pattern[5][5], idata.xtrans_abs[1][3]);
    }
    {
        // A DNG's pattern: only the table phased to the margins is filled.
        auto raw = bayerProcessor();
        libraw_iparams_t& idata = raw->imgdata.idata;
        idata.filters = 9;
        // An absolute table of nothing but zeros would describe a sensor of one colour, so it is
        // the sign to use the other table.
        std::memset(idata.xtrans_abs, 0, sizeof(idata.xtrans_abs));
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                idata.xtrans[i][j] = char((i * 6 + j) % 3);
        raw->imgdata.sizes.left_margin = 2;
        raw->imgdata.sizes.top_margin = 1;
        RawImageIO::CfaPattern pattern;
        RawImageIO::BuildCFAPattern(*raw, Vector2<int>(4, 2), pattern);
        ASSERT_EQ(pattern.size(), 6u);
        // This table starts at the margins, so they are taken off first: row 2 - 1 = 1, column 4 -
        // 2 = 2. The far corner wraps to row (1 + 5) mod 6 = 0 and column (2 + 5) mod 6 = 1.
        EXPECT_EQ(pattern[0][0], idata.xtrans[1][2]);
        EXPECT_EQ(pattern[5][5], idata.xtrans[0][1]);
    }
    struct Case {
        uint32_t filters;
        const char* cdesc;
        size_t size;
    };
    // The size of the grid follows from the filter value and the colour names: 8 for GMCY, 16 for
    // the value 1 and 4 for the remaining two. The reader can refuse a layout by this size.
    const Case cases[] = {{0x94949494u, "GMCY", 8}, {1, "RGBG", 16}, {0x1234u, "RGBE", 4}, {400, "RGBG", 4}};
    for (const Case& c : cases) {
        auto raw = bayerProcessor();
        raw->imgdata.idata.filters = c.filters;
        std::strcpy(raw->imgdata.idata.cdesc, c.cdesc);
        RawImageIO::CfaPattern pattern;
        RawImageIO::BuildCFAPattern(*raw, Vector2<int>(0, 0), pattern);
        ASSERT_EQ(pattern.size(), c.size) << c.cdesc;
        for (const auto& row : pattern)
            EXPECT_EQ(row.size(), c.size);
    }
}

// The visible size is limited to what the raw holds beyond the margins: with 6020 x 4010 and
// margins of 40 and 20, 5980 x 3990 remain. The D1X has its height doubled, from 1324 to 2648, and
// is recognised by its model name even inside a longer one and under another make.
TEST(RawImageIOSensor, VisibleSize)
{
    struct Case {
        int rawWidth, rawHeight, width, height, left, top;
        const char* make;
        const char* model;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {6100, 4100, 6000, 4000, 40, 20, "Testcam", "TC-1", 6000, 4000},
        {6020, 4010, 6000, 4000, 40, 20, "Testcam", "TC-1", 5980, 3990},
        {2000, 1324, 2000, 1324, 0, 0, "Nikon", "D1X", 2000, 2648},
        {2000, 1324, 2000, 1324, 0, 0, "Brand", "Nikon D1X mod", 2000, 2648},
    };
    for (const Case& c : cases) {
        auto raw = createLibRawProcessor();
        libraw_data_t& d = raw->imgdata;
        d.sizes.raw_width = ushort(c.rawWidth);
        d.sizes.raw_height = ushort(c.rawHeight);
        d.sizes.width = ushort(c.width);
        d.sizes.height = ushort(c.height);
        d.sizes.left_margin = ushort(c.left);
        d.sizes.top_margin = ushort(c.top);
        std::strcpy(d.idata.make, c.make);
        std::strcpy(d.idata.model, c.model);
        RawImageInfo info;
        // The info record is reused for the second call, so the size must be worked out afresh
        // from the processor; doubling the stored height again would give 5296.
        RawImageIO::SetVisibleSize(info, *raw);
        EXPECT_EQ(info.visibleWidth, c.expectedWidth) << c.model;
        EXPECT_EQ(info.visibleHeight, c.expectedHeight) << c.model;
        // Asking again gives the same size.
        RawImageIO::SetVisibleSize(info, *raw);
        EXPECT_EQ(info.visibleHeight, c.expectedHeight) << c.model;
    }
}

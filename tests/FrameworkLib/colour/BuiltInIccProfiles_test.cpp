/*
 * Builds five ICC profiles in memory and checks them twice: raw header bytes first, then what
 * Little CMS reads from them. One table of expected values drives the loop, with RGB and grey
 * profiles parting ways only where grey has no colorants. A last test compares the profiles held
 * by RawCurveTables with the built ones.
 */
#include "BuiltInIccProfiles.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <string>

#include "RawCurveTables.h"

namespace {

// One row per profile; build points to the function that makes its bytes.
struct Expected
{
    const char* name;
    std::vector<uint8_t> (*build)();
    const char* cmm;
    const char* platform;
    const char* creator;
    const char* device;  // manufacturer and model, 8 characters; empty: none
    bool grey;
    double white[3];
    double red[3];  // colorants adapted to D50; grey profiles have none
    // The tone curve at 0.5: 0.5^gamma, or the sRGB curve ((0.5 + 0.055) / 1.055)^2.4.
    double halfway;
};

// Copies n bytes as text without checking the length. The test asserts at least 132 bytes first,
// which covers the highest offset read, 80 + 4.
std::string Field(std::vector<uint8_t> const& p, size_t at, size_t n = 4)
{
    return std::string(p.begin() + std::ptrdiff_t(at), p.begin() + std::ptrdiff_t(at + n));
}

}  // namespace

// The profiles open in Little CMS as version 2.1 display profiles with the
// header fields, white point, colorants and tone curves of their spaces.
TEST(BuiltInIccProfiles, EachDescribesItsSpace)
{
    // The gammas are fractions of 256 because ICC curves store a single gamma in steps of 1/256:
    // 461 / 256 is about 1.801 and 563 / 256 about 2.199. With the first, the curve at 0.5 gives
    // about 0.287.
    Expected const profiles[] = {
        {"ProPhoto RGB", BuiltInIccProfiles::proPhoto, "KCMS", "MSFT", "KODA", "KODAROMM", false,
         {0.9642, 1.0, 0.8249}, {0.79767, 0.28804, 0.0}, std::pow(0.5, 461.0 / 256.0)},
        {"sRGB IEC61966-2.1", BuiltInIccProfiles::srgb, "Lino", "MSFT", "HP  ", "IEC sRGB", false,
         {0.95045, 1.0, 1.08905}, {0.43607, 0.22249, 0.01392}, std::pow(0.555 / 1.055, 2.4)},
        {"Adobe RGB (1998)", BuiltInIccProfiles::adobeRgb, "ADBE", "APPL", "ADBE", "", false,
         {0.95045, 1.0, 1.08905}, {0.60974, 0.31111, 0.01947}, std::pow(0.5, 563.0 / 256.0)},
        {"Gray Gamma 1.8", BuiltInIccProfiles::grayGamma18, "ADBE", "APPL", "ADBE", "", true,
         {0.9505, 1.0, 1.0891}, {}, std::pow(0.5, 461.0 / 256.0)},
        {"Gray Gamma 2.2", BuiltInIccProfiles::grayGamma22, "ADBE", "APPL", "ADBE", "", true,
         {0.9505, 1.0, 1.0891}, {}, std::pow(0.5, 563.0 / 256.0)},
    };
    for (Expected const& e : profiles)
    {
        SCOPED_TRACE(e.name);
        std::vector<uint8_t> const bytes = e.build();
        // A profile that took its creation date from the clock, for example, would fail here
        // sooner or later.
        EXPECT_EQ(bytes, e.build());  // the same bytes every time
        // The ICC header has 128 bytes and the tag count takes 4 more.
        ASSERT_GE(bytes.size(), 132u);
        // ICC numbers are big-endian, so the size is put together from the highest byte down and
        // must match the real length.
        EXPECT_EQ(uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3], bytes.size());
        EXPECT_EQ(Field(bytes, 4), e.cmm);
        EXPECT_EQ(Field(bytes, 12), "mntr");
        EXPECT_EQ(Field(bytes, 16), e.grey ? "GRAY" : "RGB ");
        EXPECT_EQ(Field(bytes, 20), "XYZ ");
        EXPECT_EQ(Field(bytes, 40), e.platform);
        EXPECT_EQ(Field(bytes, 80), e.creator);
        // Profiles without a manufacturer and model skip this check.
        if (e.device[0] != '\0')
        {
            EXPECT_EQ(Field(bytes, 48, 8), e.device);
        }

        cmsHPROFILE p = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
        ASSERT_TRUE(p);
        EXPECT_NEAR(cmsGetProfileVersion(p), 2.1, 1e-9);
        EXPECT_EQ(cmsGetColorSpace(p), e.grey ? cmsSigGrayData : cmsSigRgbData);
        EXPECT_EQ(cmsGetDeviceClass(p), cmsSigDisplayClass);
        char description[64] = {};
        cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", description, sizeof(description));
        EXPECT_STREQ(description, e.name);
        // Memory returned by cmsReadTag belongs to the profile: it must not be freed, and it is
        // valid only until the profile is closed.
        auto const* white = static_cast<cmsCIEXYZ const*>(cmsReadTag(p, cmsSigMediaWhitePointTag));
        ASSERT_TRUE(white);
        EXPECT_NEAR(white->X, e.white[0], 1e-4);
        EXPECT_NEAR(white->Y, e.white[1], 1e-4);
        EXPECT_NEAR(white->Z, e.white[2], 1e-4);
        // For RGB the green curve is the one examined.
        auto const* curve =
            static_cast<cmsToneCurve const*>(cmsReadTag(p, e.grey ? cmsSigGrayTRCTag : cmsSigGreenTRCTag));
        ASSERT_TRUE(curve);
        EXPECT_NEAR(cmsEvalToneCurveFloat(curve, 0.5f), e.halfway, 1e-3);
        // Grey profiles have no colorants and no matrix, and their red entry in the table is just
        // zeros.
        if (!e.grey)
        {
            EXPECT_TRUE(cmsIsMatrixShaper(p));
            auto const* red = static_cast<cmsCIEXYZ const*>(cmsReadTag(p, cmsSigRedColorantTag));
            ASSERT_TRUE(red);
            EXPECT_NEAR(red->X, e.red[0], 1e-4);
            EXPECT_NEAR(red->Y, e.red[1], 1e-4);
            EXPECT_NEAR(red->Z, e.red[2], 1e-4);
            // White in, the D50 white of the connection space out.
            cmsHPROFILE xyz = cmsCreateXYZProfile();
            // Runs the curves and the matrix together. Full red, green and blue must add up to the
            // D50 white, which also involves the green and blue colorants that aren't checked one
            // by one.
            cmsHTRANSFORM t = cmsCreateTransform(p, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
            ASSERT_TRUE(t);
            double const in[3] = {1.0, 1.0, 1.0};
            cmsCIEXYZ out{};
            cmsDoTransform(t, in, &out, 1);
            // Wider than the 1e-4 used for single tags, because the errors of three rounded
            // colorants add up.
            EXPECT_NEAR(out.X, 0.9642, 2e-3);
            EXPECT_NEAR(out.Y, 1.0, 2e-3);
            EXPECT_NEAR(out.Z, 0.8249, 2e-3);
            cmsDeleteTransform(t);
            cmsCloseProfile(xyz);
        }
        cmsCloseProfile(p);
    }
}

TEST(BuiltInIccProfiles, TheRawCurveTablesCarryThem)
{
    // The comparison is of whole byte vectors, so a table holding the wrong profile would fail
    // too.
    RawCurveTables const tables;
    EXPECT_EQ(tables.proPhotoProfile, BuiltInIccProfiles::proPhoto());
    EXPECT_EQ(tables.srgbProfile, BuiltInIccProfiles::srgb());
    EXPECT_EQ(tables.adobeRgbProfile, BuiltInIccProfiles::adobeRgb());
    EXPECT_EQ(tables.grayGamma18Profile, BuiltInIccProfiles::grayGamma18());
    EXPECT_EQ(tables.grayGamma22Profile, BuiltInIccProfiles::grayGamma22());
}

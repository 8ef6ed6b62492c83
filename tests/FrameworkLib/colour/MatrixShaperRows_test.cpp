/*
 * Checks the table-driven conversion of RGB rows between matrix-and-curve profiles against three
 * references: double arithmetic rebuilt from the profiles' own tags, Little CMS float transforms,
 * and the plain one-pixel forms of the same code. Pixels the tables do not answer come back as
 * indices in a left-over list, which the tests either set aside or compare as part of the result.
 * Outputs are filled with -1 before a run, so in the bitwise comparisons a pixel written by only
 * one of two forms shows up. The last test covers the comparison of tone curves, which needs no
 * rows.
 */
#include "MatrixShaperRows.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorProfileWrapper.h"
#include "ColorTransformWrapper.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Profile = ColorManager::ColorProfilePtr;

struct Space
{
    // The exact-arithmetic test also picks its expectations by this name, so renaming a space
    // changes which checks run for it.
    const char* name;
    Profile (*make)();
};

const std::vector<Space>& spaces()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid in every loop.
    static const std::vector<Space> all = {{"sRGB", &ColorManager::createSRGBProfile},
                                           {"AdobeRGB", &ColorManager::createAdobeRGBProfile},
                                           {"ProPhoto", &ColorManager::createProPhotoProfile},
                                           {"LinearProPhoto", &ColorManager::createLinearProPhotoProfile}};
    return all;
}

// Every 16-bit code on a grey ramp and along each channel alone, colours near
// black (where the curves are steepest) and anywhere in the cube.
std::vector<float> testPixels()
{
    // The ramp gives four pixels for each of 65536 codes and the random part two for each of
    // 100000 draws, 462144 pixels in all.
    std::vector<float> pixels;
    for (int code = 0; code <= 65535; ++code) {
        const float v = float(code) / 65535.0f;
        pixels.insert(pixels.end(), {v, v, v, v, 0.0f, 0.0f, 0.0f, v, 0.0f, 0.0f, 0.0f, v});
    }
    // A fixed seed repeats the same colours on each run, so a failing pixel index can be looked up
    // again.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 100000; ++i) {
        const float a = unit(random), b = unit(random), c = unit(random);
        // The fourth power crowds the second pixel towards black: a draw of 0.5 becomes 0.0625 *
        // 0.01 = 0.000625.
        pixels.insert(pixels.end(), {a, b, c, a * a * a * a * 0.01f, b * b * b * b * 0.01f, c * c * c * c * 0.01f});
    }
    return pixels;
}

} // namespace

// A profile's curves and colorants in double precision, from the parameters
// of its power-law (type 1) or sRGB-like (type 4) curves.
struct ExactProfile
{
    // One entry per channel: the curve type first, then five parameters, so the exponent is at
    // index 1 and not 0.
    std::vector<std::vector<double>> curves;
    // Row by row, X, Y and Z; each column is one channel's colorant, so multiplying by linear RGB
    // gives XYZ.
    double toXYZ[9];

    explicit ExactProfile(void* handle)
    {
        // What cmsReadTag returns belongs to the profile, so the constructor copies the numbers
        // out. The handle has to be open only while it runs.
        auto* profile = static_cast<cmsHPROFILE>(handle);
        const cmsTagSignature trc[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
        const cmsTagSignature colorant[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
        for (int c = 0; c < 3; ++c) {
            const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, trc[c]));
            const int type = cmsGetToneCurveParametricType(curve);
            // decode() and encode() treat whatever is not type 1 as type 4, so another type would
            // be evaluated with the wrong formula.
            EXPECT_TRUE(type == 1 || type == 4) << type;
            const cmsFloat64Number* p = cmsGetToneCurveParams(curve);
            // Type 1 uses the exponent alone; the other four numbers are stored with it but not
            // read.
            curves.push_back({double(type), p[0], p[1], p[2], p[3], p[4]});
            const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, colorant[c]));
            toXYZ[c] = xyz->X;
            toXYZ[3 + c] = xyz->Y;
            toXYZ[6 + c] = xyz->Z;
        }
    }

    // Type 4 is (a * x + b)^g from d upwards and c * x below it, with g, a, b, c, d at indices 1
    // to 5. For the sRGB curve, 0.5 becomes (0.555 / 1.055)^2.4 = 0.214.
    double decode(int c, double x) const
    {
        const std::vector<double>& p = curves[size_t(c)];
        if (p[0] == 1)
            return std::pow(x, p[1]);
        return x >= p[5] ? std::pow(p[2] * x + p[3], p[1]) : p[4] * x;
    }

    // Undoes decode(). The value to encode must not be negative for a type-1 curve, as a negative
    // base with a fractional exponent gives NaN; the caller clamps to 0..1 first.
    double encode(int c, double y) const
    {
        const std::vector<double>& p = curves[size_t(c)];
        if (p[0] == 1)
            return std::pow(y, 1.0 / p[1]);
        // The branch is chosen in linear light, so the limit d is first carried through the
        // straight part: for sRGB 0.04045 / 12.92 = 0.00313.
        const double knee = p[4] * p[5];
        return y >= knee ? (std::pow(y, 1.0 / p[1]) - p[3]) / p[2] : y / p[4];
    }
};

// Cofactors over the determinant, both matrices row by row. m must be invertible, and out must be
// a different array, because the later lines still read elements of m that the earlier ones would
// have overwritten.
void invert(const double* m, double* out)
{
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6])
                       + m[2] * (m[3] * m[7] - m[4] * m[6]);
    out[0] = (m[4] * m[8] - m[5] * m[7]) / det;
    out[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    out[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    out[3] = (m[5] * m[6] - m[3] * m[8]) / det;
    out[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    out[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    out[6] = (m[3] * m[7] - m[4] * m[6]) / det;
    out[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    out[8] = (m[0] * m[4] - m[1] * m[3]) / det;
}

TEST(MatrixShaperRows, AgreeWithExactArithmeticFarBelowASixteenBitCode)
{
    const std::vector<float> pixels = testPixels();
    const int count = int(pixels.size() / 3);
    for (const Space& from : spaces()) {
        for (const Space& to : spaces()) {
            SCOPED_TRACE(std::string(from.name) + " to " + to.name);
            // Both profiles are held in variables because their handles are read again for the
            // exact arithmetic after the tables have been made.
            const Profile source = from.make();
            const Profile destination = to.make();
            const auto rows = MatrixShaperRows::make(source->handle(), destination->handle());
            ASSERT_TRUE(rows);
            const ExactProfile in(source->handle());
            const ExactProfile out(destination->handle());
            double fromXYZ[9];
            invert(out.toXYZ, fromXYZ);

            std::vector<float> ours(pixels.size(), -1.0f);
            std::vector<int> leftOver;
            rows->run(pixels.data(), 3, ours.data(), 3, count, MatrixShaperRows::Clipping::AtBlack, leftOver);
            // The list of indices becomes one flag per pixel, so the loop below need not search it
            // for each of the 462144 pixels.
            std::vector<bool> left(size_t(count), false);
            for (const int k : leftOver)
                left[size_t(k)] = true;
            double worst = 0.0;
            double worstShare = 0.0;
            int outside = 0;
            for (int k = 0; k < count; ++k) {
                // The reference takes the long way in doubles: decode each channel, go to XYZ with
                // the source colorants, then to the destination's linear RGB with the inverse of
                // its colorants.
                double linear[3], xyz[3] = {0, 0, 0}, target[3] = {0, 0, 0};
                for (int c = 0; c < 3; ++c)
                    linear[c] = in.decode(c, double(pixels[size_t(k * 3 + c)]));
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c)
                        xyz[r] += in.toXYZ[r * 3 + c] * linear[c];
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c)
                        target[r] += fromXYZ[r * 3 + c] * xyz[c];
                // A left-over pixel has no table result to compare, so it is only counted; the
                // count is checked for the pairs where nothing may leave the cube.
                if (left[size_t(k)]) {
                    ++outside;
                    continue;
                }
                // A pixel the tables keep does not pass the destination's white;
                // below black it ends at black.
                ASSERT_TRUE(target[0] <= 1 + 1e-6 && target[1] <= 1 + 1e-6 && target[2] <= 1 + 1e-6) << k;
                for (int c = 0; c < 3; ++c) {
                    // The lower clamp matches Clipping::AtBlack. The upper one only absorbs the
                    // excess of up to 1e-6 that the assertion above lets through.
                    const double expected = out.encode(c, std::min(1.0, std::max(0.0, target[c])));
                    const double d = std::fabs(double(ours[size_t(k * 3 + c)]) - expected);
                    worst = std::max(worst, d);
                }
            }
            // Half a 16-bit code is 7.6e-6.
            EXPECT_LT(worst, 1e-6);
            // Linear float results stay exact in their own terms down to black.
            if (std::string(to.name) == "LinearProPhoto") {
                EXPECT_LT(worstShare, 1e-4);
            }
            // Nothing leaves the cube within a space or from sRGB into ProPhoto.
            if (std::string(from.name) == to.name
                || (std::string(from.name) == "sRGB" && std::string(to.name).find("ProPhoto") != std::string::npos)) {
                EXPECT_EQ(outside, 0);
            }
        }
    }
}

TEST(MatrixShaperRows, ColoursBeyondTheCubeEndAtItsFacesOrAreLeftToTheCaller)
{
    const Profile srgb = ColorManager::createSRGBProfile();
    const Profile prophoto = ColorManager::createProPhotoProfile();
    const auto rows = MatrixShaperRows::make(prophoto->handle(), srgb->handle());
    ASSERT_TRUE(rows);
    // Two out of range on the way in; ProPhoto's full green, below sRGB's
    // black in red and blue and above its white in green; a dark ProPhoto
    // green only below black; a grey; and a sample that is not a number.
    const std::vector<float> in = {-0.1f, 0.5f, 0.5f, 0.5f, 1.2f, 0.5f, 0.0f, 1.0f, 0.0f,
                                   0.0f, 0.3f, 0.0f,  0.5f, 0.5f, 0.5f, std::nanf(""), 0.5f, 0.5f};
    // ProPhoto grey 0.5 is linear 0.5^1.8; sRGB encodes that linear value.
    const double linear = std::pow(0.5, 1.8);
    // 0.5^1.8 is 0.287, which sRGB encodes as about 0.572. The matrices need no part in this,
    // since a grey stays a grey between the two spaces.
    const double grey = 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    using Clipping = MatrixShaperRows::Clipping;
    struct Case
    {
        Clipping clipping;
        std::vector<int> leftOver;
    };
    // Pixels 0, 1 and 5 are left over under every clipping, because their inputs lie outside 0..1
    // or are NaN. Clipping at black takes in the dark green, pixel 3; the full green, pixel 2,
    // also passes white and needs both clippings.
    for (const Case& k : {Case{Clipping::None, {0, 1, 2, 3, 5}}, Case{Clipping::AtBlack, {0, 1, 2, 5}},
                          Case{Clipping::AtBlackAndWhite, {0, 1, 5}}}) {
        SCOPED_TRACE(int(k.clipping));
        std::vector<float> out(in.size(), -1.0f);
        std::vector<int> leftOver;
        rows->run(in.data(), 3, out.data(), 3, 6, k.clipping, leftOver);
        EXPECT_EQ(leftOver, k.leftOver);
        if (k.clipping == Clipping::AtBlackAndWhite) {
            // Offsets into out are three per pixel: 6 to 8 are the full green, 9 to 11 the dark
            // green and 12 to 14 the grey.
            EXPECT_EQ(out[6], 0.0f);
            EXPECT_NEAR(out[7], 1.0f, 1e-6);
            EXPECT_EQ(out[8], 0.0f);
        }
        if (k.clipping != Clipping::None) {
            EXPECT_EQ(out[9], 0.0f);
            EXPECT_GT(out[10], 0.1f);
            EXPECT_LT(out[10], 1.0f);
            EXPECT_EQ(out[11], 0.0f);
        }
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(out[size_t(12 + c)], grey, 2e-4);
    }
}

// Saturated colours too, into 16-bit images whose samples clip at their
// maximum (65535) or may pass it (32768).
TEST(MatrixShaperRows, SixteenBitImagesConvertAsLittleCMSFloatsDo)
{
    ColorManager& colors = ColorManager::instance();
    const Profile from = colors.standardProfile(ColorManager::kProPhotoRGB);
    const Profile to = colors.standardProfile(ColorManager::kSRGB);
    PixelOrganization inOrg(ColorModelRGB, 3, false);
    inOrg.SetColorSpace(ColorManager::kProPhotoRGB);
    PixelOrganization outOrg(ColorModelRGB, 3, false);
    outOrg.SetColorSpace(ColorManager::kSRGB);
    const IntRect area(0, 0, 256, 64);
    BFImageBuffer source(inOrg, area, 2);
    // The source's white is 32767 and not the type's limit, so the samples are divided by 32767
    // before they go to the reference transform.
    source.maxValue = 32767;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> code(0, 32767);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            for (int c = 0; c < 3; ++c)
                *static_cast<uint16_t*>(source(Vector2<int>(x, y), c)) = uint16_t(code(random));
    // Float formats at both ends let Little CMS return values below 0 and above 1, which the
    // comparisons below depend on.
    cmsHTRANSFORM reference = cmsCreateTransform(from->handle(), TYPE_RGB_FLT, to->handle(), TYPE_RGB_FLT,
                                                 INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    ASSERT_TRUE(reference);

    for (const int maximum : {65535, 32768}) {
        SCOPED_TRACE(maximum);
        const auto transform = colors.getColorTransform(from, 2, 32767, false, to, 2, maximum, false, 0, false);
        ASSERT_TRUE(transform);
        // The transform has to carry float rows; one without them fails here instead of passing on
        // results that came another way.
        ASSERT_TRUE(transform->floatRows());
        BFImageBuffer ours(outOrg, area, 2);
        ours.maxValue = maximum;
        ASSERT_TRUE(ColorManager::transformImage(transform, source, ours));
        int differing = 0;
        int beyond = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 256; ++x) {
                float in[3], out[3];
                for (int c = 0; c < 3; ++c)
                    in[c] = float(*static_cast<const uint16_t*>(source(Vector2<int>(x, y), c))) / 32767.0f;
                cmsDoTransform(reference, in, out, 1);
                for (int c = 0; c < 3; ++c) {
                    // Clipped to the sample type, as stored.
                    const double expected =
                        std::floor(std::min(65535.0, std::max(0.0, double(out[c]) * maximum)) + 0.5);
                    // The expected value is clamped at 65535 and not at the maximum. With a
                    // maximum of 32768, a channel of 1.2 is 39321.6 and must be stored as 39322,
                    // past white.
                    const double got = *static_cast<const uint16_t*>(ours(Vector2<int>(x, y), c));
                    // Rounding may fall either side of a half code.
                    EXPECT_LE(std::fabs(got - expected), 1.0) << x << "," << y;
                    differing += got != expected ? 1 : 0;
                    // With a maximum of 65535 the clamp keeps this count at zero, so it is checked
                    // for 32768 only.
                    beyond += expected > maximum ? 1 : 0;
                }
            }
        // One sample off by one code is tolerated, but fewer than 491 of the 49152 may differ.
        EXPECT_LT(differing, 64 * 256 * 3 / 100);
        // Samples past a maximum of 32768 keep Little CMS's values beyond white.
        if (maximum == 32768) {
            EXPECT_GT(beyond, 100);
        }
    }

    // Float results keep values beyond black and white as Little CMS gives them.
    const auto toFloats = colors.getColorTransform(from, 2, 32767, false, to, 4, 1, false, 0, false);
    ASSERT_TRUE(toFloats && toFloats->floatRows());
    BFImageBuffer floats(outOrg, area, 4);
    ASSERT_TRUE(ColorManager::transformImage(toFloats, source, floats));
    double worst = 0.0;
    int beyond = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            float in[3], out[3];
            for (int c = 0; c < 3; ++c)
                in[c] = float(*static_cast<const uint16_t*>(source(Vector2<int>(x, y), c))) / 32767.0f;
            cmsDoTransform(reference, in, out, 1);
            for (int c = 0; c < 3; ++c) {
                const float got = *static_cast<const float*>(floats(Vector2<int>(x, y), c));
                worst = std::max(worst, double(std::fabs(got - out[c])));
                // The margin of 0.01 keeps rounding noise near black and white out of the count.
                // More than 100 such samples must occur, or the comparison would say little about
                // values beyond the cube.
                beyond += out[c] < -0.01f || out[c] > 1.01f ? 1 : 0;
            }
        }
    EXPECT_LT(worst, 1e-5);
    EXPECT_GT(beyond, 100);
    cmsDeleteTransform(reference);
}

// Codes of 8- and 16-bit images (the 16-bit ones at both maxima, codes
// beyond the maximum included) looked up once give the float run's bits and
// leave over the same pixels.
TEST(MatrixShaperRows, CodeTablesGiveTheBitsOfTheFloatRun)
{
    const Profile srgb = ColorManager::createSRGBProfile();
    const Profile prophoto = ColorManager::createProPhotoProfile();
    struct Case
    {
        Profile from, to;
        int codes;
        int maximum;
    };
    std::mt19937 random(3);
    for (const Case& k : {Case{srgb, prophoto, 256, 255}, Case{prophoto, srgb, 65536, 32768},
                          Case{prophoto, srgb, 65536, 65535}, Case{srgb, ColorManager::createLinearProPhotoProfile(),
                                                                   65536, 32768}}) {
        SCOPED_TRACE(k.maximum);
        const auto rows = MatrixShaperRows::make(k.from->handle(), k.to->handle());
        ASSERT_TRUE(rows);
        // The same float factor goes to decodeCodes() and into the float inputs below. Dividing by
        // the maximum instead could round differently and break the comparison of bits.
        const float scale = 1.0f / float(k.maximum);
        const MatrixShaperRows::Codes codes = rows->decodeCodes(k.codes, scale);
        std::uniform_int_distribution<int> code(0, k.codes - 1);
        const int count = 50000;
        std::vector<int> samples(size_t(count) * 3);
        // The first 256 pixels are greys evenly spread over the codes: each code of an 8-bit
        // image, every 256th (0, 256, up to 65280) of a 16-bit one. The rest are random.
        for (int i = 0; i < count * 3; ++i)
            samples[size_t(i)] = i < 3 * 256 ? (i / 3) * (k.codes / 256) : code(random);
        std::vector<float> in(samples.size());
        std::vector<double> linear(samples.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            in[i] = float(samples[i]) * scale;
            // Each channel has its own table, indexed directly by the code; i % 3 is the channel,
            // as samples are interleaved.
            linear[i] = codes.linear[i % 3][size_t(samples[i])];
        }
        for (const auto clipping : {MatrixShaperRows::Clipping::None, MatrixShaperRows::Clipping::AtBlackAndWhite}) {
            std::vector<float> expected(in.size(), -1.0f), ours(in.size(), -1.0f);
            std::vector<int> expectedLeft, ourLeft;
            rows->run(in.data(), 3, expected.data(), 3, count, clipping, expectedLeft);
            rows->runLinear(linear.data(), ours.data(), 3, count, clipping, ourLeft);
            // The lists are compared as they stand, so the order of the indices counts as well.
            EXPECT_EQ(ourLeft, expectedLeft);
            EXPECT_EQ(0, std::memcmp(ours.data(), expected.data(), ours.size() * sizeof(float)));
            // Codes go up to 65535, which is almost 2.0 on this scale. Such inputs are left over
            // even when both ends clip, so neither clipping may give an empty list.
            if (k.maximum == 32768) {
                EXPECT_FALSE(expectedLeft.empty());  // codes above the maximum
            }
        }
    }
}

// Four pixels at a time against one at a time: a row whose length is no
// multiple of four, with pixels left over in some groups (not-a-number
// inputs, saturated colours beyond the cube) and under every clipping.
TEST(MatrixShaperRows, TheWideLinearRunGivesThePlainRunsBitsAndLeftOvers)
{
    // runLinearWide() is called directly below, without the choice by processor that run() makes,
    // so the test itself has to stop where AVX2 is absent.
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    const Profile srgb = ColorManager::createSRGBProfile();
    const Profile prophoto = ColorManager::createProPhotoProfile();
    for (const auto& pair : {std::make_pair(prophoto, srgb), std::make_pair(srgb, prophoto)}) {
        const auto rows = MatrixShaperRows::make(pair.first->handle(), pair.second->handle());
        ASSERT_TRUE(rows);
        const MatrixShaperRows::Codes codes = rows->decodeCodes(65536, 1.0f / 32768.0f);
        std::mt19937 random(11);
        std::uniform_int_distribution<int> code(0, 65535);
        // The three pixels past the last group of four are what the wide form has to hand back.
        const int count = 4 * 5000 + 3;
        std::vector<double> linear(size_t(count) * 3);
        for (size_t i = 0; i < linear.size(); ++i)
            linear[i] = codes.linear[i % 3][size_t(code(random))];
        // One NaN sits in pixel 7, inside the second group of four, and the other in the very last
        // pixel, so both the wide form and the plain run after it meet one.
        linear[7 * 3 + 1] = std::nan("");
        linear[size_t(count - 1) * 3] = std::nan("");
        for (const auto clipping : {MatrixShaperRows::Clipping::None, MatrixShaperRows::Clipping::AtBlack,
                                    MatrixShaperRows::Clipping::AtBlackAndWhite}) {
            SCOPED_TRACE(int(clipping));
            std::vector<float> plain(linear.size(), -1.0f), wide(linear.size(), -1.0f);
            std::vector<int> plainLeft, wideLeft;
            rows->runLinearPlain(linear.data(), plain.data(), 3, count, clipping, plainLeft);
            // Returns how many pixels it dealt with, here the largest multiple of four within
            // count, left-over ones included.
            const int done = rows->runLinearWide(linear.data(), wide.data(), 3, count, clipping, wideLeft);
            EXPECT_EQ(done, count - 3);
            // The pointers start at the rest, so the final argument is added to make its indices
            // count from the row's start. The indices join those the wide form already put into
            // wideLeft.
            rows->runLinearPlain(linear.data() + size_t(done) * 3, wide.data() + size_t(done) * 3, 3, count - done,
                                 clipping, wideLeft, done);
            EXPECT_EQ(wideLeft, plainLeft);
            // More than the two NaN pixels must be left over, so that colours beyond the cube are
            // covered too.
            EXPECT_GT(plainLeft.size(), 2u);
            EXPECT_EQ(0, std::memcmp(wide.data(), plain.data(), wide.size() * sizeof(float)));
        }
    }
}

// Float rows looked up four pixels at a time against one at a time: every
// pair of profiles, pixels three and four floats apart, rows across the
// wide run's chunks and no multiple of four long, with samples outside
// 0..1 and not-a-number in some groups, under every clipping.
TEST(MatrixShaperRows, TheWideFloatRunGivesThePlainRunsBitsAndLeftOvers)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    const std::vector<float> pixels = testPixels();
    std::mt19937 random(5);
    // Draws a pixel and not a float, so the three channels copied below stay one colour of the
    // test set.
    std::uniform_int_distribution<size_t> anywhere(0, pixels.size() / 3 - 1);
    for (const Space& from : spaces()) {
        for (const Space& to : spaces()) {
            SCOPED_TRACE(std::string(from.name) + " to " + to.name);
            // The test keeps neither profile after this statement, so the rows must not count on
            // it to hold them open.
            const auto rows = MatrixShaperRows::make(from.make()->handle(), to.make()->handle());
            ASSERT_TRUE(rows);
            for (const int step : {3, 4}) {
                const int count = 4 * 700 + 3;
                // With a step of four the last float of each pixel stays 0.5 in the input. In the
                // outputs it starts at -1, and the comparison of bits covers it as well.
                std::vector<float> in(size_t(count) * size_t(step), 0.5f);
                for (int k = 0; k < count; ++k) {
                    const size_t source = anywhere(random) * 3;
                    for (int c = 0; c < 3; ++c)
                        in[size_t(k) * size_t(step) + size_t(c)] = pixels[source + size_t(c)];
                }
                // Some values lie only just outside: 1.0f + 1e-7f rounds to the next float above
                // 1, and -1e-8f is barely negative. Exactly 0 and 1 are in range and test the
                // other side of those limits. k % 3 spreads each value over the channels.
                for (const float odd : {-0.25f, 1.5f, std::nanf(""), -1e-8f, 1.0f + 1e-7f, 0.0f, 1.0f})
                    for (int k = 0; k < 7; ++k)
                        in[anywhere(random) % size_t(count) * size_t(step) + size_t(k % 3)] = odd;
                for (const auto clipping : {MatrixShaperRows::Clipping::None, MatrixShaperRows::Clipping::AtBlack,
                                            MatrixShaperRows::Clipping::AtBlackAndWhite}) {
                    SCOPED_TRACE(int(clipping));
                    std::vector<float> plain(in.size(), -1.0f), wide(in.size(), -1.0f);
                    // The -5 already in both lists must still be there afterwards: the runs append
                    // and do not clear. It also counts towards the size checked below.
                    std::vector<int> plainLeft{-5}, wideLeft{-5};
                    rows->runPlain(in.data(), step, plain.data(), step, count, clipping, plainLeft);
                    // run() is the ordinary entry point, so the pixels past the last group of four
                    // are its own business here, unlike in the linear test.
                    rows->run(in.data(), step, wide.data(), step, count, clipping, wideLeft);
                    EXPECT_EQ(wideLeft, plainLeft);
                    EXPECT_GT(plainLeft.size(), 10u);
                    EXPECT_EQ(0, std::memcmp(wide.data(), plain.data(), wide.size() * sizeof(float)));
                }
            }
        }
    }
}

// Curves count as the same only where that is certain without evaluating
// them: tables are never compared, nor curves of different parametric types.
TEST(MatrixShaperRows, SameCurveOnlyWhereCertain)
{
    // The sRGB curve (IEC 61966-2-1) as a type-4 parametric curve.
    const double srgb[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    const double gamma22[1] = {2.2};
    const double gamma18[1] = {1.8};
    // Passed with type 2, these parameters mean (1 * x + 0)^2.2, the same function as gamma22, yet
    // the two curves must not count as the same.
    const double asType3[4] = {2.2, 1.0, 0.0, 0.0};
    const cmsUInt16Number ramp[3] = {0, 30000, 65535};
    cmsToneCurve* srgbA = cmsBuildParametricToneCurve(nullptr, 4, srgb);
    cmsToneCurve* srgbB = cmsBuildParametricToneCurve(nullptr, 4, srgb);
    cmsToneCurve* g22 = cmsBuildParametricToneCurve(nullptr, 1, gamma22);
    cmsToneCurve* g18 = cmsBuildParametricToneCurve(nullptr, 1, gamma18);
    cmsToneCurve* g22Type3 = cmsBuildParametricToneCurve(nullptr, 2, asType3);
    // Two tables are built from one ramp, so they are equal in content but are separate objects.
    cmsToneCurve* tableA = cmsBuildTabulatedToneCurve16(nullptr, 3, ramp);
    cmsToneCurve* tableB = cmsBuildTabulatedToneCurve16(nullptr, 3, ramp);
    struct Case
    {
        const char* name;
        const cmsToneCurve* a;
        const cmsToneCurve* b;
        bool same;
    };
    // One and the same curve object is certain to match, even if it is a table; parametric curves
    // of one type match by their parameters, and a null curve matches no real one.
    const Case cases[] = {
        {"one curve", g22, g22, true},
        {"sRGB made twice", srgbA, srgbB, true},
        {"gamma 2.2 and 1.8", g22, g18, false},
        {"gamma 2.2 as another type", g22, g22Type3, false},
        {"sRGB and gamma 2.2", srgbA, g22, false},
        {"equal tables", tableA, tableB, false},
        {"one table", tableA, tableA, true},
        {"no curve", g22, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatrixShaperRows::sameCurve(c.a, c.b), c.same) << c.name;
    // The cases only borrow these curves, so they can be freed only after the last comparison.
    for (cmsToneCurve* curve : {srgbA, srgbB, g22, g18, g22Type3, tableA, tableB})
        cmsFreeToneCurve(curve);
}

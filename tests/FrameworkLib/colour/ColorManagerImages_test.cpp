/*
 * Checks that ColorManager converts images between colour spaces, sample sizes and alpha layouts
 * with the right pixels. In the image tests a source buffer is filled sample by sample, a
 * transform is obtained for the two profiles and formats, and transformImage writes into a second
 * buffer that is then read back. What comes out is held against doTransform run on the same
 * pixels, against hand-worked numbers, against the same conversion run another way, or against the
 * source after a round trip. The tests share the single ColorManager instance, and one of them
 * changes a thread limit on the shared engine for the length of one conversion.
 */
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorProfileWrapper.h"
#include "ColorSpaceConversion.h"
#include "ColorTransformWrapper.h"
#include "PoolWorkerThread.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using CM = ColorManager;

// A sample layout. Size and full scale are separate because two-byte samples occur here with
// maxima of 300, 32767, 32768 and 65535. Four bytes means float, where full scale is 1.
struct Format
{
    int bytes;
    int maxValue;
};

// The channels argument counts colour channels only, so an alpha sample sits at index channels: 3
// for RGB, 1 for grey. The area's right and bottom edges are exclusive, so IntRect(2, 1, 4, 3)
// covers x 2 to 3 and y 1 to 2.
BFImageBuffer makeImage(int code, Format format, bool alpha, IntRect area, int channels = 3)
{
    PixelOrganization org(channels == 1 ? ColorModelGray : ColorModelRGB, channels, alpha);
    org.SetColorSpace(code);
    BFImageBuffer image(org, area, format.bytes);
    // The constructor is told only the sample size, which cannot tell 15-bit from 16-bit codes, so
    // the full scale has to be set afterwards.
    image.maxValue = format.maxValue;
    return image;
}

// Reads one sample at absolute image coordinates, not relative to the area's corner. The type
// follows from the sample size alone, and a double holds each of these types exactly, so results
// may be compared with EXPECT_EQ.
double get(const BFImageBuffer& b, int x, int y, int c)
{
    const void* p = b(Vector2<int>(x, y), c);
    switch (b.bytesPerSample) {
    case 1: return *static_cast<const uint8_t*>(p);
    case 2: return *static_cast<const uint16_t*>(p);
    default: return *static_cast<const float*>(p);
    }
}

// Integer samples are cut, not rounded: 127.9 is stored as 127. Callers that want the nearest code
// add 0.5 and take the floor first, and the value must fit the sample type, because converting an
// out-of-range double to an integer is undefined.
void set(const BFImageBuffer& b, int x, int y, int c, double v)
{
    void* p = b(Vector2<int>(x, y), c);
    switch (b.bytesPerSample) {
    case 1: *static_cast<uint8_t*>(p) = uint8_t(v); break;
    case 2: *static_cast<uint16_t*>(p) = uint16_t(v); break;
    default: *static_cast<float*>(p) = float(v); break;
    }
}

// Samples spread over the whole range, black and white included.
BFImageBuffer sweep(int code, Format format, bool alpha = false)
{
    BFImageBuffer image = makeImage(code, format, alpha, IntRect(0, 0, 64, 8));
    const double top = format.maxValue;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            // The remainder runs from 0 to 63, so the fraction lies between 0.3 and 0.7. For x =
            // 1, y = 0, c = 0 it is 0.3 + 0.4 x 37 / 63 = 0.535, stored as code 136 in 8 bits. The
            // factor 53 gives the three channels of a pixel different values, so swapped channels
            // would show.
            for (int c = 0; c < 3; ++c) {
                // Colours inside every working space's gamut, black and white.
                const double f = (x == 0)    ? 0.0
                                 : (x == 63) ? 1.0
                                             : 0.3 + 0.4 * double((x * 37 + y * 11 + c * 53) % 64) / 63.0;
                set(image, x, y, c, format.bytes == 4 ? f : std::floor(f * top + 0.5));
            }
            if (alpha)
                set(image, x, y, 3, format.bytes == 4 ? 0.5 : std::floor(top / 2));
        }
    return image;
}

// The transform run by Little CMS itself on the same pixels.
BFImageBuffer throughLittleCMS(const ColorManager::ColorTransformPtr& transform, const BFImageBuffer& source,
                               BFImageBuffer out)
{
    // Goes row by row because the buffers may have padding between rows, while doTransform expects
    // pixels packed one after another. Source and output must cover the same rows and be equally
    // wide, since each source row lands at the output's left edge on the same y.
    for (int y = source.area.top; y < source.area.bottom; ++y)
        ColorManager::doTransform(transform, source(Vector2<int>(source.area.left, y), 0),
                                  out(Vector2<int>(out.area.left, y), 0), source.area.Width());
    return out;
}

// The same through a float-to-float transform of the two profiles.
BFImageBuffer throughLittleCMSFloats(const ColorManager::ColorProfilePtr& from, const ColorManager::ColorProfilePtr& to,
                                     const BFImageBuffer& source, Format outFormat)
{
    // Both sides are float with a full scale of 1 and no alpha, whatever the formats under test,
    // so no integer rounding enters before the final step.
    const auto floats = ColorManager::instance().getColorTransform(from, 4, 1, false, to, 4, 1, false, 0, false);
    BFImageBuffer in = makeImage(from->colorSpace(), Format{4, 1}, false, source.area);
    BFImageBuffer out = makeImage(to->colorSpace(), Format{4, 1}, false, source.area);
    // Dividing by the source's maximum brings the samples to 0..1: 16384 of 32768 becomes 0.5, and
    // float samples stay as they are.
    for (int y = source.area.top; y < source.area.bottom; ++y)
        for (int x = source.area.left; x < source.area.right; ++x)
            for (int c = 0; c < 3; ++c)
                set(in, x, y, c, get(source, x, y, c) / source.maxValue);
    out = throughLittleCMS(floats, in, std::move(out));
    BFImageBuffer result = makeImage(to->colorSpace(), outFormat, false, source.area);
    for (int y = source.area.top; y < source.area.bottom; ++y)
        for (int x = source.area.left; x < source.area.right; ++x)
            for (int c = 0; c < 3; ++c) {
                // A colour outside the destination's gamut can leave 0..1, and the integer formats
                // cannot hold that, so the value is limited before it is scaled. Then 0.5 into 8
                // bits is 127.5, which rounds to 128.
                const double v = std::min(1.0, std::max(0.0, get(out, x, y, c))) * outFormat.maxValue;
                set(result, x, y, c, outFormat.bytes == 4 ? v : std::floor(v + 0.5));
            }
    return result;
}

// One conversion to compare: the codes of two standard profiles, and the sample format on each
// side. Neither side has alpha.
struct EngineCase
{
    int from;
    int to;
    Format in;
    Format out;
};

class EngineAgainstLittleCMS : public ::testing::TestWithParam<EngineCase> {};

// Runs the sweep through transformImage and through the reference, and keeps only the largest
// difference of all samples, so a failing case reports one number that shows how far off it is.
TEST_P(EngineAgainstLittleCMS, SamePixelsWithinRounding)
{
    const EngineCase& k = GetParam();
    ColorManager& colors = ColorManager::instance();
    const auto transform = colors.getColorTransform(colors.standardProfile(k.from), k.in.bytes, k.in.maxValue, false,
                                                    colors.standardProfile(k.to), k.out.bytes, k.out.maxValue, false,
                                                    0, true);
    ASSERT_TRUE(transform);
    // Stops the case unless the pair of profiles is handled as tone curves and a matrix; otherwise
    // the comparison below would say nothing about that kind of conversion.
    ASSERT_TRUE(transform->isMatrixShaper());
    const BFImageBuffer source = sweep(k.from, k.in);
    BFImageBuffer ours = makeImage(k.to, k.out, false, source.area);
    ASSERT_TRUE(ColorManager::transformImage(transform, source, ours));
    // With a 16-bit side the reference is Little CMS's float arithmetic (its
    // 16-bit pipeline is a few dozen codes off at the dark end), the samples
    // scaled by the buffers' maxima and rounded.
    const bool sixteen = k.in.bytes == 2 || k.out.bytes == 2;
    const BFImageBuffer reference =
        sixteen ? throughLittleCMSFloats(colors.standardProfile(k.from), colors.standardProfile(k.to), source, k.out)
                : throughLittleCMS(transform, source, makeImage(k.to, k.out, false, source.area));
    // One code of 8-bit output; a thousandth of full scale otherwise.
    const double tolerance = k.out.bytes == 1 ? 1.0 : 1e-3 * k.out.maxValue;
    double worst = 0.0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::fabs(get(ours, x, y, c) - get(reference, x, y, c)));
    // In numbers, the allowance is 1 code for 8 bits, 32.768 codes for a maximum of 32768, 65.535
    // codes for 65535, and 0.001 for floats.
    EXPECT_LE(worst, tolerance);
    // White stays white at full scale.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(get(ours, 63, 0, c), k.out.maxValue, k.out.bytes == 4 ? 1e-3 : 0.0);
}

constexpr Format k8{1, 255};
// Full scale is 32768 itself, not 32767, so these samples need unsigned 16-bit storage and half
// scale is exactly 16384.
constexpr Format k15{2, 32768};
constexpr Format k16{2, 65535};
constexpr Format kFloat{4, 1};

// The engine converts into 8-bit buffers; float results come from Little
// CMS's float arithmetic, checked here against its own run on 15-bit input.
INSTANTIATE_TEST_SUITE_P(
    Pairs, EngineAgainstLittleCMS,
    ::testing::Values(EngineCase{CM::kProPhotoRGB, CM::kSRGB, kFloat, k8}, EngineCase{CM::kProPhotoRGB, CM::kSRGB, k8, k8},
                      EngineCase{CM::kProPhotoRGB, CM::kSRGB, k15, k8}, EngineCase{CM::kProPhotoRGB, CM::kSRGB, k16, k8},
                      EngineCase{CM::kSRGB, CM::kProPhotoRGB, k8, k8}, EngineCase{CM::kSRGB, CM::kAdobeRGB, k16, k8},
                      EngineCase{CM::kAdobeRGB, CM::kProPhotoRGB, kFloat, k8}, EngineCase{CM::kLinearProPhotoRGB, CM::kSRGB, k15, k8},
                      EngineCase{CM::kSRGB, CM::kLinearProPhotoRGB, kFloat, k8}, EngineCase{CM::kProPhotoRGB, CM::kAdobeRGB, k15, kFloat},
                      EngineCase{CM::kProPhotoRGB, CM::kSRGB, k16, k16}, EngineCase{CM::kSRGB, CM::kProPhotoRGB, k15, k15},
                      EngineCase{CM::kProPhotoRGB, CM::kSRGB, kFloat, k16}, EngineCase{CM::kAdobeRGB, CM::kProPhotoRGB, k8, k15},
                      EngineCase{CM::kSRGB, CM::kProPhotoRGB, kFloat, kFloat}));

TEST(ColorManagerFormats, FifteenBitSamplesThroughLittleCMS)
{
    ColorManager& colors = ColorManager::instance();
    // A freshly created sRGB profile stands against the standard sRGB one, so the colours should
    // not move and only the scale of the codes changes.
    const auto own = ColorManager::createSRGBProfile();
    const auto transform = colors.getColorTransform(own, 2, 32768, true, colors.standardProfile(CM::kSRGB), 1, 255, true,
                                                    0, false);
    ASSERT_TRUE(transform);
    // Two RGBA pixels, the first with full, half and zero colour samples, the second all zero.
    // They are packed without a gap, as doTransform reads them.
    const uint16_t in[2][4] = {{32768, 16384, 0, 32768}, {0, 0, 0, 0}};
    uint8_t out[2][4] = {};
    ColorManager::doTransform(transform, in, out, 2);
    EXPECT_EQ(out[0][0], 255);
    // 16384 of 32768 is half scale, or 127.5 in 8 bits, so both 127 and 128 are accepted.
    EXPECT_NEAR(out[0][1], 128, 1);
    EXPECT_EQ(out[0][2], 0);

    // The opposite direction, without alpha, so one pixel is three samples on each side.
    const auto back = colors.getColorTransform(colors.standardProfile(CM::kSRGB), 1, 255, false, own, 2, 32768, false, 0,
                                               false);
    ASSERT_TRUE(back);
    const uint8_t bytes[3] = {255, 0, 128};
    uint16_t shorts[3] = {};
    ColorManager::doTransform(back, bytes, shorts, 1);
    EXPECT_EQ(shorts[0], 32768);
    EXPECT_EQ(shorts[1], 0);
    // 128 / 255 x 32768 is about 16448.25. Full scale and zero are checked exactly above, because
    // an error in the maximum, such as 32767 or 65535, would show there first.
    EXPECT_NEAR(shorts[2], 128.0 / 255.0 * 32768.0, 2.0);
}

TEST(ColorManagerFormats, OtherSixteenBitMaximaGoThroughFloats)
{
    ColorManager& colors = ColorManager::instance();
    // The same profile on both sides leaves only the change of maximum, from 300 to 32767, to be
    // tested.
    const auto transform = colors.getColorTransform(colors.standardProfile(CM::kProPhotoRGB), 2, 300, true,
                                                    colors.standardProfile(CM::kProPhotoRGB), 2, 32767, true, 0, true);
    ASSERT_TRUE(transform);
    BFImageBuffer source = makeImage(CM::kProPhotoRGB, Format{2, 300}, true, IntRect(0, 0, 2, 1));
    for (int c = 0; c < 4; ++c) {
        set(source, 0, 0, c, 300);
        set(source, 1, 0, c, 150);
    }
    BFImageBuffer out = makeImage(CM::kProPhotoRGB, Format{2, 32767}, true, source.area);
    ASSERT_TRUE(ColorManager::transformImage(transform, source, out));
    EXPECT_EQ(get(out, 0, 0, 0), 32767);
    EXPECT_EQ(get(out, 0, 0, 3), 32767);
    // 150 of 300 is half scale, or 16383.5 of 32767. The colour passes through float arithmetic
    // and may land on either side of that.
    EXPECT_NEAR(get(out, 1, 0, 1), 16384, 1);
    // Alpha takes another route than colour: 150 x 32767 / 300 = 16383.5 is truncated, so the
    // result is exactly 16383 and no tolerance is given.
    EXPECT_EQ(get(out, 1, 0, 3), 16383);
}

TEST(ColorManagerAlpha, CompositesOverWhite)
{
    ColorManager& colors = ColorManager::instance();
    const auto transform = colors.getColorTransform(colors.standardProfile(CM::kSRGB), 1, 255, true,
                                                    colors.standardProfile(CM::kAdobeRGB), 1, 255, false, 0, true);
    ASSERT_TRUE(transform);
    BFImageBuffer source = makeImage(CM::kSRGB, k8, true, IntRect(0, 0, 3, 1));
    // Fully transparent, opaque and about half: the first must come out as white whatever its
    // colour, the second as its plain colour, the third as a mix.
    const int alphas[3] = {0, 255, 128};
    for (int x = 0; x < 3; ++x) {
        set(source, x, 0, 0, 200);
        set(source, x, 0, 1, 100);
        set(source, x, 0, 2, 50);
        set(source, x, 0, 3, alphas[x]);
    }
    BFImageBuffer out = makeImage(CM::kAdobeRGB, k8, false, source.area);
    ASSERT_TRUE(ColorManager::transformImage(transform, source, out));

    // The same two profiles without a source alpha, used to convert colours that were composited
    // by hand.
    const auto plain = colors.getColorTransform(colors.standardProfile(CM::kSRGB), 1, 255, false,
                                                colors.standardProfile(CM::kAdobeRGB), 1, 255, false, 0, true);
    const double a = 128.0 / 255.0;
    // The mix is made in the source's 8-bit codes, before the conversion, and cut to whole codes.
    // With alpha 128 the white share is 255 - 128 = 127, so 200 gives 100.39 + 127, stored as 227;
    // 100 gives 177 and 50 gives 152.
    const uint8_t expectedIn[3][3] = {{255, 255, 255},
                                      {200, 100, 50},
                                      {uint8_t(200 * a + (1 - a) * 255), uint8_t(100 * a + (1 - a) * 255),
                                       uint8_t(50 * a + (1 - a) * 255)}};
    uint8_t expected[3][3] = {};
    ColorManager::doTransform(plain, expectedIn, expected, 3);
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(get(out, x, 0, c), expected[x][c]) << x << "," << c;
}

TEST(ColorManagerAlpha, SixteenBitCompositeIsTruncated)
{
    // Over white in the source's codes: trunc(sample x a + (1 - a) x 65535).
    ColorManager& colors = ColorManager::instance();
    // Both sides are sRGB at 16 bits, so the composited codes should come out unchanged and can be
    // compared directly.
    const auto transform = colors.getColorTransform(colors.standardProfile(CM::kSRGB), 2, 65535, true,
                                                    colors.standardProfile(CM::kSRGB), 2, 65535, false, 0, true);
    ASSERT_TRUE(transform);
    BFImageBuffer source = makeImage(CM::kSRGB, k16, true, IntRect(0, 0, 1, 1));
    const double samples[3] = {40000, 1000, 50000};
    for (int c = 0; c < 3; ++c)
        set(source, 0, 0, c, samples[c]);
    set(source, 0, 0, 3, 30000);
    BFImageBuffer out = makeImage(CM::kSRGB, k16, false, source.area);
    ASSERT_TRUE(ColorManager::transformImage(transform, source, out));
    // White contributes 65535 - 30000 = 35535 to each channel. 40000 x 30000 / 65535 is 18310.8,
    // which makes 53845.8 and is cut to 53845. All three sums have a fraction above one half, so
    // rounding instead of cutting would miss each expected value by one.
    const double expected[3] = {53845, 35992, 58423};
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(get(out, 0, 0, c), expected[c]) << c;
}

// The source alpha is given in codes of the input format, the expected alpha in codes of the
// output format.
struct AlphaCase
{
    Format in;
    double alpha;
    Format out;
    double expected;
};

TEST(ColorManagerAlpha, RescaledIntoTheDestination)
{
    ColorManager& colors = ColorManager::instance();
    // Integer to integer is the truncated quotient of the two maxima.
    const AlphaCase cases[] = {{k15, 32768, k8, 255}, {k15, 16384, k8, 127}, {k16, 65535, k16, 65535},
                               {k16, 257, k16, 257},  {k16, 257, k8, 1},     {k16, 65279, k8, 254},
                               {k8, 128, k16, 32896}, {kFloat, 0.5, k15, 16384}, {kFloat, 1.5, k8, 255}};
    // RGB runs on the engine, grey through Little CMS.
    for (int model : {0, 4})
        for (const AlphaCase& k : cases) {
            // The channel count doubles as the index of the alpha sample, which comes right after
            // the colours: index 1 for grey, 3 for RGB.
            const int channels = model == 4 ? 1 : 3;
            const auto transform = colors.getColorTransform(colors.standardProfile(CM::kSRGB), k.in.bytes, k.in.maxValue,
                                                            true, colors.standardProfile(CM::kProPhotoRGB), k.out.bytes,
                                                            k.out.maxValue, true, model, true);
            ASSERT_TRUE(transform);
            BFImageBuffer source = makeImage(CM::kSRGB, k.in, true, IntRect(0, 0, 2, 1), channels);
            // The colours are set to black because only alpha is judged. Both pixels get the same
            // alpha.
            for (int x = 0; x < 2; ++x) {
                for (int c = 0; c < channels; ++c)
                    set(source, x, 0, c, 0);
                set(source, x, 0, channels, k.alpha);
            }
            BFImageBuffer out = makeImage(CM::kProPhotoRGB, k.out, true, source.area, channels);
            ASSERT_TRUE(ColorManager::transformImage(transform, source, out));
            // Worked through: 16384 x 255 / 32768 = 127.5 gives 127, 65279 x 255 / 65535 = 254.004
            // gives 254, and 128 x 65535 / 255 gives exactly 32896. The float alpha 1.5 is limited
            // to full scale, 255. Reading the second pixel also covers the step from one pixel to
            // the next, which depends on alpha being counted.
            EXPECT_EQ(get(out, 1, 0, channels), k.expected)
                << model << ": " << k.in.bytes << " " << k.alpha << " -> " << k.out.bytes;
        }

    // A destination alpha without a source alpha is opaque.
    const auto transform = colors.getColorTransform(ColorManager::createSRGBProfile(), 1, 255, false,
                                                    colors.standardProfile(CM::kProPhotoRGB), 2, 32768, true, 0, true);
    BFImageBuffer source = makeImage(CM::kSRGB, k8, false, IntRect(0, 0, 2, 1));
    BFImageBuffer out = makeImage(CM::kProPhotoRGB, k15, true, source.area);
    ASSERT_TRUE(ColorManager::transformImage(transform, source, out));
    // Opaque means the destination's own full scale, here 32768, and not the largest value that 16
    // bits can hold.
    EXPECT_EQ(get(out, 0, 0, 3), 32768);
}

TEST(ColorManagerImages, OnlyTheCommonAreaIsWritten)
{
    ColorManager& colors = ColorManager::instance();
    // The engine's path, and Little CMS's (compositing).
    for (bool alpha : {false, true}) {
        const auto transform = colors.getColorTransform(colors.standardProfile(CM::kProPhotoRGB), 1, 255, alpha,
                                                        colors.standardProfile(CM::kSRGB), 1, 255, false, 0, true);
        BFImageBuffer source = makeImage(CM::kProPhotoRGB, k8, alpha, IntRect(2, 1, 4, 3));
        // Every sample is at full scale, alpha included, so compositing over white changes nothing
        // and both paths must give 255.
        for (int y = 1; y < 3; ++y)
            for (int x = 2; x < 4; ++x)
                for (int c = 0; c < (alpha ? 4 : 3); ++c)
                    set(source, x, y, c, 255);
        BFImageBuffer out = makeImage(CM::kProPhotoRGB, k8, false, IntRect(0, 0, 6, 6));
        // Fills all six rows, padding included, with a value that the white source cannot produce,
        // so a pixel written outside the common area can be told apart.
        std::memset(out.data, 7, size_t(out.rowStride) * 6);
        ASSERT_TRUE(ColorManager::transformImage(transform, source, out));
        EXPECT_EQ(get(out, 2, 1, 0), 255);
        EXPECT_EQ(get(out, 3, 2, 2), 255);
        // The source covers x 2 to 3 and y 1 to 2. These three pixels touch it on the left, on the
        // right and below, where a loop running one step too far would write first.
        EXPECT_EQ(get(out, 1, 1, 0), 7);
        EXPECT_EQ(get(out, 4, 2, 0), 7);
        EXPECT_EQ(get(out, 2, 3, 0), 7);
    }
}

// Images without profiles on either side: the transform only changes the
// format, and float to float keeps every colour sample, also beyond 0..1, as
// Little CMS's own format-only transform does, and the alpha, on the common
// area alone.
TEST(ColorManagerImages, FloatsWithoutProfilesKeepEverySample)
{
    ColorManager& colors = ColorManager::instance();
    // Besides the two ends of the range there are a negative value, two above 1 and a very small
    // one, which limiting or a detour through integer codes would alter.
    const float values[] = {0.0f, 1.0f, -0.25f, 1.75f, 0.123456f, 3e-8f, 40.0f};
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        const auto transform = colors.getColorTransform(CM::makeEmptyColorProfile(), 4, 1, alpha,
                                                        CM::makeEmptyColorProfile(), 4, 1, alpha, 0, false);
        ASSERT_TRUE(transform);
        // Makes sure that the transform really is of the format-only kind, since a colour
        // conversion would not have to keep the samples.
        ASSERT_TRUE(transform->changesFormatOnly());
        const int channels = alpha ? 4 : 3;
        // The source covers x 1 to 7 and y 0 to 2, the output below x 0 to 5 and y 1 to 4. They
        // overlap in x 1 to 5 and y 1 to 2, and each reaches beyond the other, so offsets on both
        // axes are tested.
        BFImageBuffer source = makeImage(PixelOrganization::kColorSpaceUnassigned, Format{4, 1}, alpha,
                                         IntRect(1, 0, 8, 3));
        // The counter runs on through all pixels. Seven has no common factor with 3 or 4 channels,
        // so every value comes up in every channel.
        int n = 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 1; x < 8; ++x)
                for (int c = 0; c < channels; ++c)
                    set(source, x, y, c, values[n++ % 7]);
        BFImageBuffer out = makeImage(PixelOrganization::kColorSpaceUnassigned, Format{4, 1}, alpha,
                                      IntRect(0, 1, 6, 5));
        // -7 is not among the seven values, so a sample that still holds it was not written.
        for (int y = 1; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                for (int c = 0; c < channels; ++c)
                    set(out, x, y, c, -7.0);
        BFImageBuffer expected = makeImage(PixelOrganization::kColorSpaceUnassigned, Format{4, 1}, alpha,
                                           source.area);
        expected = throughLittleCMS(transform, source, std::move(expected));
        ASSERT_TRUE(ColorManager::transformImage(transform, source, out));
        for (int y = 1; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                for (int c = 0; c < channels; ++c) {
                    // The loops already keep to the output's area, so only the source's left and
                    // bottom edges are left to test. The result also guards the reads below:
                    // outside the overlap neither the source nor the expected image has a pixel at
                    // these coordinates.
                    const bool common = y < 3 && x >= 1;
                    // Little CMS converts the colours; alpha is copied, as on every path.
                    const double want = !common ? -7.0 : c < 3 ? get(expected, x, y, c) : get(source, x, y, c);
                    EXPECT_EQ(get(out, x, y, c), want) << x << "," << y << "," << c;
                    if (common) {
                        EXPECT_EQ(get(out, x, y, c), get(source, x, y, c));
                    }
                }
            }
        }
    }
}

// Large integer images look each code's source curve up once: the bits of
// the same rows converted one at a time, sample by sample.
TEST(ColorManagerImages, LargeIntegerImagesGiveTheBitsOfSingleRows)
{
    ColorManager& colors = ColorManager::instance();
    struct Case
    {
        Format in;
        int width, height;
    };
    // 8 bits: 64 x 64 = 16 x 256 pixels; 16 bits: 1024 x 1024 = 16 x 65536.
    for (Case const& c : {Case{k8, 64, 64}, Case{k15, 1024, 1024}, Case{k16, 1024, 1024}}) {
        SCOPED_TRACE(c.in.maxValue);
        const auto transform = colors.getColorTransform(colors.standardProfile(CM::kProPhotoRGB), c.in.bytes,
                                                        c.in.maxValue, false, colors.standardProfile(CM::kSRGB), 1,
                                                        255, false, 0, false);
        ASSERT_TRUE(transform && transform->isMatrixShaper());
        const IntRect area(0, 0, c.width, c.height);
        BFImageBuffer source = makeImage(CM::kProPhotoRGB, c.in, false, area);
        // The remainder is taken by the maximum plus one, so the top code itself can occur: 0 to
        // 255, 0 to 32768 or 0 to 65535.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    set(source, x, y, ch, double((x * 131 + y * 977 + ch * 4099) % (c.in.maxValue + 1)));
        BFImageBuffer whole = makeImage(CM::kSRGB, k8, false, area);
        ASSERT_TRUE(ColorManager::transformImage(transform, source, whole));
        // Checking every 37th row keeps the test short: rows 0 and 37 of the 64-row image, and 28
        // rows, from 0 to 999, of the larger ones.
        for (int y = 0; y < c.height; y += 37) {
            const IntRect line(0, y, c.width, y + 1);
            // The row keeps its place in the image, with y as its top edge, so the whole result
            // and the single one are read at the same coordinates.
            BFImageBuffer row(source, line);
            BFImageBuffer single = makeImage(CM::kSRGB, k8, false, line);
            ASSERT_TRUE(ColorManager::transformImage(transform, row, single));
            for (int x = 0; x < c.width; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(get(whole, x, y, ch), get(single, x, y, ch)) << x << "," << y << "," << ch;
        }
    }
}

TEST(ColorManagerImages, ParallelRowsEqualOneThread)
{
    ColorManager& colors = ColorManager::instance();
    // Compositing keeps the conversion on Little CMS's side.
    const auto transform = colors.getColorTransform(colors.standardProfile(CM::kProPhotoRGB), 4, 1, true,
                                                    colors.standardProfile(CM::kSRGB), 1, 255, false, 0, true);
    ASSERT_TRUE(transform);
    // The values go from 0 to 1 in steps of 1/499, alpha included, so the mix with white differs
    // from pixel to pixel.
    BFImageBuffer source = makeImage(CM::kProPhotoRGB, kFloat, true, IntRect(0, 0, 300, 120));
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 300; ++x)
            for (int c = 0; c < 4; ++c)
                set(source, x, y, c, double((x * 13 + y * 7 + c * 29) % 500) / 499.0);
    BFImageBuffer many = makeImage(CM::kSRGB, k8, false, source.area);
    BFImageBuffer one = makeImage(CM::kSRGB, k8, false, source.area);
    ColorSpaceConversion& engine = ColorSpaceConversion::instance();
    // This first conversion runs under the limit the engine already has; it must come before the
    // limit is lowered to 1.
    ASSERT_TRUE(ColorManager::transformImage(transform, source, many));
    const int limit = engine.threadLimit();
    engine.setThreadLimit(1);
    ASSERT_TRUE(ColorManager::transformImage(transform, source, one));
    // The engine is a shared instance, so the earlier limit is put back for whatever runs after
    // this test.
    engine.setThreadLimit(limit);
    // A byte-for-byte comparison over all 120 rows: splitting the work among threads may not
    // change a single code.
    EXPECT_EQ(std::memcmp(many.data, one.data, size_t(many.rowStride) * 120), 0);
}

// Threads the process has now, from the system's list of them.
int processThreads()
{
    // Linux lists one entry per thread of the process in this directory, named by its number.
    // Names beginning with a dot, the directory itself and its parent, are left out, and the count
    // stays 0 if the directory cannot be opened.
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

// On a pool's worker, each of the three ways an image converts (the
// engine's 8-bit rows, float rows from 8-bit codes, Little CMS's rows)
// starts no thread of its own, and gives the pixels it gives elsewhere.
TEST(ColorManagerImages, PoolWorkerConvertsOnItsOwnThread)
{
    struct Case
    {
        const char* name;
        int from;
        Format in;
        // With a source alpha and none in the destination the image is composited over white,
        // which is what sends the third case through Little CMS.
        bool inAlpha;
        int to;
        Format out;
    };
    const Case cases[] = {
        {"engine rows", CM::kProPhotoRGB, kFloat, false, CM::kSRGB, k8},
        {"float rows", CM::kSRGB, k8, false, CM::kProPhotoRGB, Format{2, 32768}},
        {"Little CMS rows", CM::kProPhotoRGB, kFloat, true, CM::kSRGB, k8},
    };
    ColorManager& colors = ColorManager::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto transform =
            colors.getColorTransform(colors.standardProfile(c.from), c.in.bytes, c.in.maxValue, c.inAlpha,
                                     colors.standardProfile(c.to), c.out.bytes, c.out.maxValue, false, 0, true);
        ASSERT_TRUE(transform);
        BFImageBuffer source = makeImage(c.from, c.in, c.inAlpha, IntRect(0, 0, 400, 200));
        const int channels = c.inAlpha ? 4 : 3;
        const double top = c.in.bytes == 4 ? 1.0 : double(c.in.maxValue);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                for (int k = 0; k < channels; ++k)
                    set(source, x, y, k, std::floor(double((x * 13 + y * 7 + k * 29) % 500) / 499.0 * top));
        BFImageBuffer elsewhere = makeImage(c.to, c.out, false, source.area);
        // Converting on the test's own thread first gives the pixels to compare with. Threads that
        // this call starts and leaves running are then already part of the count taken on the
        // worker.
        ASSERT_TRUE(ColorManager::transformImage(transform, source, elsewhere));
        BFImageBuffer onWorker = makeImage(c.to, c.out, false, source.area);
        bool converted = false;
        // Starts at -1, so that a count which was never taken cannot pass for zero new threads.
        int started = -1;
        std::thread worker([&] {
            // The mark is set from inside the new thread, as it applies to the caller, and before
            // the conversion that has to see it. The worker itself is in both counts and cancels
            // out.
            PoolWorkerThread::markCalling();
            const int before = processThreads();
            converted = ColorManager::transformImage(transform, source, onWorker);
            started = processThreads() - before;
        });
        // The worker writes the flag, the count and the image through references, so they may be
        // read only after the join. The checks stay on the test's thread, because a failing ASSERT
        // only returns from the function it stands in.
        worker.join();
        ASSERT_TRUE(converted);
        EXPECT_EQ(started, 0);
        EXPECT_EQ(std::memcmp(elsewhere.data, onWorker.data, size_t(elsewhere.rowStride) * 200), 0);
    }
}

// Round trips between every working, output and display space: the
// standard profiles, a profile opened from embedded ICC bytes (5001) and a
// display profile (opened from bytes, code 9999, as the display layer gives
// it). The colours are an sRGB sweep taken into the first space by Little
// CMS, so they lie inside every gamut here.
struct RoundTripProfile
{
    // Becomes part of a test name, where GoogleTest accepts only letters, digits and underscores.
    const char* name;
    ColorManager::ColorProfilePtr profile;
};

// Built once, on the first call, and shared by all cases. The order matters: RoundTripCase refers
// to entries by index, the round trip takes entry 0 as sRGB, and roundTripCases counts on exactly
// six entries.
const std::vector<RoundTripProfile>& roundTripProfiles()
{
    static const std::vector<RoundTripProfile> profiles = [] {
        ColorManager& colors = ColorManager::instance();
        // The ProPhoto profile is turned into ICC bytes and attached to a pixel organization, so
        // that profileFor has to open it from those bytes instead of returning a standard profile.
        PixelOrganization embedded(ColorModelRGB, 3, false);
        embedded.SetEmbeddedProfile(ColorManager::profileToIccData(ColorManager::createProPhotoProfile()));
        const ColorManager::IccData adobe = ColorManager::profileToIccData(ColorManager::createAdobeRGBProfile());
        // Little CMS copies the memory block when it opens a profile from it, so the bytes need
        // not outlive this function. The colours are those of Adobe RGB, which makes AdobeRGB and
        // Display a pair that differs in origin only.
        auto display = std::make_shared<ColorManager::ColorProfileWrapper>(
            cmsOpenProfileFromMem(adobe->data(), cmsUInt32Number(adobe->size())), "display");
        return std::vector<RoundTripProfile>{{"sRGB", colors.standardProfile(CM::kSRGB)},
                                             {"AdobeRGB", colors.standardProfile(CM::kAdobeRGB)},
                                             {"ProPhoto", colors.standardProfile(CM::kProPhotoRGB)},
                                             {"LinearProPhoto", colors.standardProfile(CM::kLinearProPhotoRGB)},
                                             {"Embedded", colors.profileFor(embedded)},
                                             {"Display", display}};
    }();
    return profiles;
}

// The two numbers are positions in the list from roundTripProfiles, not colour space codes as in
// EngineCase.
struct RoundTripCase
{
    int from;
    int to;
    Format format;
};

// Each of the 6 x 5 = 30 ordered pairs is taken in three formats, 90 cases in all. The 6 in the
// loops has to follow the length of the profile list.
std::vector<RoundTripCase> roundTripCases()
{
    std::vector<RoundTripCase> cases;
    for (Format format : {kFloat, k15, k16})
        for (int from = 0; from < 6; ++from)
            for (int to = 0; to < 6; ++to)
                if (from != to)
                    cases.push_back({from, to, format});
    return cases;
}

// Uses one format on both sides and no alpha, so the way there and the way back differ only in the
// order of the profiles.
ColorManager::ColorTransformPtr transformBetween(const ColorManager::ColorProfilePtr& from,
                                                 const ColorManager::ColorProfilePtr& to, Format format)
{
    return ColorManager::instance().getColorTransform(from, format.bytes, format.maxValue, false, to, format.bytes,
                                                      format.maxValue, false, 0, false);
}

class ColorSpaceRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Original, there and back are three buffers in the case's format. Only the two conversions under
// test go through transformImage; the starting colours come from doTransform, so an error in the
// former cannot hide in the input.
TEST_P(ColorSpaceRoundTrip, ColoursComeBack)
{
    const RoundTripCase& k = GetParam();
    const auto& profiles = roundTripProfiles();
    const auto& from = profiles[size_t(k.from)].profile;
    const auto& to = profiles[size_t(k.to)].profile;
    ASSERT_TRUE(from && from->hasProfile() && to && to->hasProfile());

    // The sweep in sRGB floats, brought into the first space by Little CMS
    // and stored in the case's format.
    BFImageBuffer srgb = makeImage(CM::kSRGB, kFloat, false, IntRect(0, 0, 64, 8));
    // The fractions run from 0.1 to 0.9, which keeps the colours away from black and white, where
    // limiting to the range could swallow a difference.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                set(srgb, x, y, c, 0.1 + 0.8 * double((x * 37 + y * 11 + c * 53) % 64) / 63.0);
    const BFImageBuffer start = throughLittleCMS(transformBetween(profiles[0].profile, from, kFloat), srgb,
                                                 makeImage(from->colorSpace(), kFloat, false, srgb.area));
    BFImageBuffer original = makeImage(from->colorSpace(), k.format, false, srgb.area);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c) {
                // Integer formats take the nearest code, so 0.5 is stored as 16384 with a maximum
                // of 32768. The comparison at the end starts from this stored value, so the
                // rounding here does not count as loss.
                const double v = get(start, x, y, c);
                set(original, x, y, c, k.format.bytes == 4 ? v : std::floor(v * k.format.maxValue + 0.5));
            }

    // The intermediate image has the case's format as well, so integer cases are rounded twice,
    // once in each space.
    BFImageBuffer there = makeImage(to->colorSpace(), k.format, false, srgb.area);
    BFImageBuffer back = makeImage(from->colorSpace(), k.format, false, srgb.area);
    ASSERT_TRUE(ColorManager::transformImage(transformBetween(from, to, k.format), original, there));
    ASSERT_TRUE(ColorManager::transformImage(transformBetween(to, from, k.format), there, back));
    // The limit applied to this is relative to full scale: 5e-4 allows about 16 codes of 32768 and
    // about 33 of 65535.
    double worst = 0.0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::fabs(get(back, x, y, c) - get(original, x, y, c)));
    // Floats come back within 1e-5; 16-bit samples lose a few codes in the
    // dark end of the linear space.
    EXPECT_LE(worst, (k.format.bytes == 4 ? 1e-5 : 5e-4) * k.format.maxValue);
}

// Names each case after its profiles and format, such as sRGB_to_AdobeRGB_float. GoogleTest
// requires these names to be unique, and they are, because no two cases share both profiles and
// the format.
INSTANTIATE_TEST_SUITE_P(Spaces, ColorSpaceRoundTrip, ::testing::ValuesIn(roundTripCases()),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                             const auto& profiles = roundTripProfiles();
                             // The two integer formats have the same sample size, so only the
                             // maximum can tell them apart.
                             const char* format = info.param.format.bytes == 4 ? "float"
                                                  : info.param.format.maxValue == 32768 ? "15bit"
                                                                                         : "16bit";
                             return std::string(profiles[size_t(info.param.from)].name) + "_to_"
                                    + profiles[size_t(info.param.to)].name + "_" + format;
                         });

} // namespace

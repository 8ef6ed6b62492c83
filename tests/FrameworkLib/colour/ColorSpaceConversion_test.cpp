/*
 * Runs one shared colour conversion engine through its lookup tables, matrices and whole-image
 * conversions and compares the results with worked values. The image tests build small buffers,
 * fill them with known samples, convert them and read single samples back. A conversion reports
 * refusal by returning false, so several tests check both that result and that the destination's
 * samples, maximum or tag stayed as they were. Because the engine is a single instance, a setting
 * such as the thread limit outlives the test that changes it and has to be put back. Expected
 * numbers often depend on the buffer's maximum value, which is separate from its sample size.
 */
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"
#include "ColorTestImages.h"
#include "ColorTransformWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using CM = ColorManager;

// Entries per table. The lookup test below puts 0.5 half way between entries 32767 and 32768, so
// the last index is 65535 and an input v in 0..1 lands at v * 65535.
constexpr int N = ColorSpaceConversion::kLutSize;

// Returns the shared object by reference, which lets the tests compare the addresses of its spaces
// and matrices as well as their contents.
ColorSpaceConversion& engine()
{
    return ColorSpaceConversion::instance();
}

// The sample size decides the type used with at and fill: 1 goes with uint8_t, 2 with uint16_t, 4
// with float. The default area is four pixels wide and two high, so (3, 1) is its last pixel.
// Two-byte buffers made here are expected to have a maximum of 32768, not 65535, unless a test
// sets another.
BFImageBuffer image(int bytes, int code, bool alpha = false, IntRect area = IntRect(0, 0, 4, 2))
{
    return ColorTestImages::rgbImage(bytes, code, alpha, area);
}

using ColorTestImages::at;

// T has to match the buffer's sample size, since nothing here checks it. The alpha argument
// matters only for buffers that have opacity; left out, it writes 0, which is fully transparent.
template <typename T>
void fill(const BFImageBuffer& b, T value, T alpha = T(0))
{
    // Loops over the buffer's own area, with right and bottom excluded, so a buffer that does not
    // start at 0 is filled correctly: IntRect(1, 0, 3, 1) gets x = 1 and x = 2 of row 0.
    for (int y = b.area.top; y < b.area.bottom; ++y)
        for (int x = b.area.left; x < b.area.right; ++x) {
            for (int c = 0; c < 3; ++c)
                at<T>(b, x, y, c) = value;
            // Opacity is channel 3, after the three colours. A buffer without alpha has no such
            // sample, so writing it would land outside the pixel.
            if (b.organization.hasAlpha)
                at<T>(b, x, y, 3) = alpha;
        }
}

// Pins both ends of the tables and the entries on either side of each curve's break, where a wrong
// comparison or an index off by one shows first.
TEST(ColorSpaceTables, EndsAndBreakPoints)
{
    for (int code : {CM::kSRGB, CM::kAdobeRGB, CM::kProPhotoRGB, CM::kWideGamutRGB}) {
        const auto& space = engine().spaceFor(code);
        EXPECT_FLOAT_EQ(space.to_linear.front(), 0.0f) << code;
        EXPECT_FLOAT_EQ(space.to_linear.back(), 1.0f) << code;
        EXPECT_FLOAT_EQ(space.from_linear.front(), 0.0f) << code;
        EXPECT_FLOAT_EQ(space.from_linear.back(), 1.0f) << code;
        // Integer tables reach full scale.
        EXPECT_EQ(space.from_linear_8.back(), 255) << code;
        // 32767 is the top of a signed 16-bit entry, so this table's full scale differs from the
        // 65535 that the tone curve's table reaches further down.
        EXPECT_EQ(space.from_linear_16.back(), 32767) << code;
    }
    const auto& pro = engine().proPhotoSpace();
    // ProPhoto's curve is a straight line of slope 1/16 up to an encoded 1/32 and a power of 1.8
    // above it. 1/32 * 65535 is 2047.97, so entry 2047 is the last on the line and entry 2048 the
    // first on the power.
    const double below = 2047.0 / 65535.0, above = 2048.0 / 65535.0;
    EXPECT_FLOAT_EQ(pro.to_linear[2047], float(below / 16.0));
    EXPECT_FLOAT_EQ(pro.to_linear[2048], float(std::pow(above, 1.8)));
    // The encoding break is the same point on the linear side: 1/32 / 16 = 1/512, and 1/512 *
    // 65535 is 127.998. Index 127 is therefore still multiplied by 16 and index 128 takes the
    // inverse power.
    EXPECT_FLOAT_EQ(pro.from_linear[127], float(127.0 / 65535.0 * 16.0));
    EXPECT_FLOAT_EQ(pro.from_linear[128], float(std::pow(128.0 / 65535.0, 1.0 / 1.8)));
    // 0.0031308 * 65535 is 205.18, and the cast drops the fraction, so 205 is the last index on
    // sRGB's straight segment of slope 12.92.
    const int srgbKnee = int(0.0031308 * 65535.0);
    EXPECT_FLOAT_EQ(engine().sRGBSpace().from_linear[size_t(srgbKnee)], float(srgbKnee / 65535.0 * 12.92));

    const auto& curve = engine().curveSpace();
    // Read as unsigned because full scale is 65535 here; in a signed 16-bit entry the same bits
    // would compare as -1.
    EXPECT_EQ(uint16_t(curve.to_linear_16[0]), 0);
    EXPECT_EQ(uint16_t(curve.to_linear_16[N - 1]), 65535);
    // 0.196078 * 65535 is about 12849.97, so the result is interpolated between entries 12849 and
    // 12850.
    EXPECT_NEAR(ColorSpaceConversion::lookup(curve.from_linear.data(), 0.196078f), 0.4196f, 1e-4f);
    // This curve's top is expected at about 0.999999, not at exactly 1 as for the four working
    // spaces, hence the tolerance instead of a float equality.
    EXPECT_NEAR(curve.from_linear.back(), 0.999999f, 1e-6f);
    EXPECT_TRUE(engine().checkRLSEConstants());
}

// Covers inputs outside 0..1, the interpolation between entries, the fallback for codes without a
// space, and the resampling of short curves to full tables.
TEST(ColorSpaceTables, LookupRuleAndSpaces)
{
    const float* t = engine().proPhotoSpace().to_linear.data();
    // Out-of-range inputs are held to the end entries. Unclamped, -3 or 7 would turn into an index
    // far outside the table.
    EXPECT_EQ(ColorSpaceConversion::lookup(t, -3.0f), t[0]);
    // NaN fails every comparison, so the clamp has to be ordered such that NaN falls to the first
    // entry; converting NaN to an integer index is undefined behaviour.
    EXPECT_EQ(ColorSpaceConversion::lookup(t, std::numeric_limits<float>::quiet_NaN()), t[0]);
    EXPECT_EQ(ColorSpaceConversion::lookup(t, 7.0f), t[N - 1]);
    // 0.5 * 65535 = 32767.5, so both neighbours weigh one half.
    EXPECT_FLOAT_EQ(ColorSpaceConversion::lookup(t, 0.5f), 0.5f * t[32767] + 0.5f * t[32768]);
    // Compares addresses: these codes must yield the ProPhoto record itself and not an equal copy.
    // That includes kRLSE, although the engine has a separate rlseSpace().
    for (int code : {CM::kProPhotoRGB, CM::kRLSE, PixelOrganization::kColorSpaceEmbeddedProfile, PixelOrganization::kColorSpaceUnassigned})
        EXPECT_EQ(&engine().spaceFor(code), &engine().proPhotoSpace()) << code;
    // Three bytes is not a sample size the buffers here use; it gets 1, the same maximum as float
    // samples.
    EXPECT_EQ(ColorSpaceConversion::maxValueForSampleSize(3), 1.0f);

    // A straight ramp from 0 to 16 * 4000 = 64000, which still fits in uint16_t. Resampling a
    // straight line must give the line back, so the expected values need no second interpolator.
    std::vector<uint16_t> ramp(17);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = uint16_t(i * 4000);
    const std::vector<float> resampled = ColorSpaceConversion::resampleCurve(ramp.data(), 17, 4);
    ASSERT_EQ(resampled.size(), size_t(N));
    // For example, entry 1000 should be 1000 / 65535 * 64000 = 976.58, which lies between the
    // first two ramp points.
    for (int i : {0, 1000, 32768, 65535})
        EXPECT_NEAR(resampled[size_t(i)], double(i) / 65535.0 * 64000.0, 0.01) << i;
    // Two points are too few: the result is an empty vector, so a caller has to check the size
    // before indexing it.
    EXPECT_TRUE(ColorSpaceConversion::resampleCurve(ramp.data(), 2, 4).empty());
}

// Checks that stored matrices agree with each other, that white stays white, and which of its two
// ways pairMatrix uses to hand back a result.
TEST(ColorSpaceMatrices, InversePairsAndWhite)
{
    // The first two rows are equal, so the determinant is 0 and there is no inverse to return.
    const float singular[9] = {1, 2, 3, 1, 2, 3, 0, 0, 1};
    float inverse[9] = {};
    EXPECT_FALSE(ColorSpaceConversion::invertMatrix(singular, inverse));
    ASSERT_TRUE(ColorSpaceConversion::invertMatrix(ColorSpaceConversion::mat_ProPhoto_to_XYZ, inverse));
    // The two directions are stored separately, so editing one constant without the other would
    // make every trip through XYZ drift; this comparison catches that.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(inverse[i], ColorSpaceConversion::mat_XYZ_to_ProPhoto[i], 2e-6) << i;

    float scratch[9];
    const float* m = engine().pairMatrix(CM::kSRGB, CM::kAdobeRGB, scratch);
    // Null is not a refusal here. It means the matrix was written into scratch, whereas a stored
    // matrix comes back as a pointer, as with kLinearRommRGB below.
    ASSERT_EQ(m, nullptr);
    // A row sum of 1 maps linear (1, 1, 1) to (1, 1, 1), so white and greys stay neutral between
    // the two spaces.
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(scratch[r * 3] + scratch[r * 3 + 1] + scratch[r * 3 + 2], 1.0f, 1e-4f);
    // Equal codes, and an embedded profile that has no matrix of its own here, both give the
    // identity in scratch.
    for (auto pair : {std::make_pair(CM::kProPhotoRGB, CM::kProPhotoRGB), std::make_pair(PixelOrganization::kColorSpaceEmbeddedProfile, CM::kSRGB)}) {
        EXPECT_EQ(engine().pairMatrix(pair.first, pair.second, scratch), nullptr);
        EXPECT_EQ(scratch[0], 1.0f);
        EXPECT_EQ(scratch[1], 0.0f);
        EXPECT_EQ(scratch[4], 1.0f);
    }
    // A linear source uses the same stored matrix as encoded ProPhoto, since the matrix step works
    // on linear values either way. The comparison is by address.
    EXPECT_EQ(engine().pairMatrix(CM::kLinearRommRGB, CM::kSRGB, scratch), ColorSpaceConversion::mat_ProPhoto_to_sRGB);

    BFImageBuffer ints = image(2, CM::kProPhotoRGB);
    BFImageBuffer out = image(2, CM::kProPhotoRGB);
    // 7 is a marker: still finding it after the call proves that the refused 16-bit conversion
    // wrote nothing to that sample.
    fill<uint16_t>(out, 7);
    EXPECT_FALSE(engine().apply_matrix(ints, out, ColorSpaceConversion::mat_ProPhoto_to_XYZ, false));
    EXPECT_EQ(at<uint16_t>(out, 0, 0, 0), 7);
}

// Opacity is rescaled from the source's maximum to the destination's, and the clipping calls
// further down work on colour alone.
TEST(ColorSpaceOpacity, RescalesEverySampleType)
{
    // 8-bit sources are copied too, so no converter reports false after
    // writing pixels.
    BFImageBuffer bytes = image(1, CM::kSRGB, true);
    fill<uint8_t>(bytes, 10, 255);
    BFImageBuffer shorts = image(2, CM::kSRGB, true);
    ASSERT_TRUE(engine().copy_opacity(bytes, shorts));
    // 255 / 255 * 32768 = 32768, the buffer's maximum, not the largest value a uint16_t can hold.
    EXPECT_EQ(at<uint16_t>(shorts, 1, 1, 3), 32768);

    BFImageBuffer floats = image(4, CM::kSRGB, true);
    fill<float>(floats, 0.1f, 0.5f);
    ASSERT_TRUE(engine().copy_opacity(floats, shorts));
    EXPECT_EQ(at<uint16_t>(shorts, 0, 0, 3), 16384);
    // Alpha above the maximum is held to the destination's maximum.
    fill<float>(floats, 0.1f, 1.7f);
    ASSERT_TRUE(engine().copy_opacity(floats, bytes));
    // Without the limit, 1.7 * 255 = 433 would wrap to 177 in a byte, turning an opaque pixel half
    // transparent.
    EXPECT_EQ(at<uint8_t>(bytes, 0, 0, 3), 255);
    // Source and destination may be the same buffer.
    EXPECT_TRUE(engine().copy_opacity(shorts, shorts));

    fill<float>(floats, 1.3f, 1.7f);
    at<float>(floats, 0, 0, 0) = -0.2f;
    engine().clip_RGB_to_range(floats);
    EXPECT_EQ(at<float>(floats, 0, 0, 0), 0.0f);
    EXPECT_EQ(at<float>(floats, 0, 0, 1), 1.0f);
    // Opacity keeps its 1.7, because this clip touches the three colour channels only.
    EXPECT_EQ(at<float>(floats, 0, 0, 3), 1.7f);
    fill<uint16_t>(shorts, 40000);
    // The upper limit comes first and the lower second. For integer samples the limit is
    // truncated: 32768.9 holds 40000 to 32768, where rounding would give 32769.
    engine().clip_RGB(shorts, 32768.9f, -0.5f);
    EXPECT_EQ(at<uint16_t>(shorts, 0, 0, 0), 32768);
}

// Follows samples between float and byte scales, then checks the overlap rule for buffers of
// different areas.
TEST(ColorSpaceSampleTypes, ScaleAndClip)
{
    BFImageBuffer floats = image(4, CM::kSRGB);
    fill<float>(floats, 0.5f);
    at<float>(floats, 1, 0, 0) = 1.2f;
    BFImageBuffer bytes = image(1, CM::kSRGB);
    ASSERT_TRUE(engine().convertSampleType(floats, bytes));
    // 0.5 * 255 = 127.5 is truncated to 127, not rounded up.
    EXPECT_EQ(at<uint8_t>(bytes, 0, 0, 0), 127);
    // 1.2 * 255 = 306 does not fit in a byte, so it has to be held to 255 before the store.
    EXPECT_EQ(at<uint8_t>(bytes, 1, 0, 0), 255);
    fill<uint8_t>(bytes, 255);
    ASSERT_TRUE(engine().convertSampleType(bytes, floats));
    EXPECT_EQ(at<float>(floats, 0, 0, 0), 1.0f);

    // A source smaller than the destination is read only where it exists.
    BFImageBuffer small = image(1, CM::kSRGB, false, IntRect(1, 0, 3, 1));
    fill<uint8_t>(small, 51);
    // -1 lies outside the range any byte converts to, so pixels the conversion skipped can be told
    // apart from converted ones.
    fill<float>(floats, -1.0f);
    ASSERT_TRUE(engine().convertSampleType(small, floats));
    // 51 / 255 = 0.2. Pixel 1 is inside the small source, while (0, 0) and (3, 1) are not and keep
    // their marker.
    EXPECT_FLOAT_EQ(at<float>(floats, 1, 0, 0), 0.2f);
    EXPECT_EQ(at<float>(floats, 0, 0, 0), -1.0f);
    EXPECT_EQ(at<float>(floats, 3, 1, 0), -1.0f);
}

// Sends white through 4 sources and 5 destinations, 20 pairs in all, and expects each destination
// to reach its own maximum.
TEST(ColorSpaceImages, WhiteReachesFullScaleForEveryMaximum)
{
    struct Case
    {
        int bytes;
        int maxValue;
    };
    for (const Case source : {Case{1, 255}, Case{2, 32768}, Case{2, 65535}, Case{4, 1}})
        for (const Case destination : {Case{1, 255}, Case{2, 32768}, Case{2, 65535}, Case{2, 32767}, Case{4, 1}}) {
            BFImageBuffer in = image(source.bytes, CM::kProPhotoRGB);
            // The maximum is set apart from the sample size, since two-byte samples occur with
            // 32768, 65535 and 32767. The engine has to read it from the buffer, so it must be in
            // place before the conversion.
            in.maxValue = source.maxValue;
            if (source.bytes == 1)
                fill<uint8_t>(in, 255);
            else if (source.bytes == 2)
                fill<uint16_t>(in, uint16_t(source.maxValue));
            else
                fill<float>(in, 1.0f);
            BFImageBuffer out = image(destination.bytes, CM::kProPhotoRGB);
            out.maxValue = destination.maxValue;
            ASSERT_TRUE(engine().convertImageSpace(in, CM::kProPhotoRGB, out, CM::kSRGB, false));
            EXPECT_EQ(out.organization.colorSpace, CM::kSRGB);
            for (int c = 0; c < 3; ++c) {
                double v = destination.bytes == 1   ? at<uint8_t>(out, 3, 1, c)
                           : destination.bytes == 2 ? at<uint16_t>(out, 3, 1, c)
                                                    : at<float>(out, 3, 1, c);
                // Integer results get no tolerance: a white that came out slightly short and was
                // truncated, such as 254.99 to 254, fails. Float results may be off by 1e-3.
                EXPECT_NEAR(v, destination.maxValue, destination.bytes == 4 ? 1e-3 : 0.0)
                    << source.bytes << "/" << source.maxValue << " -> " << destination.bytes << "/"
                    << destination.maxValue;
            }
        }
}

// Fixes which code pairs convertImageSpace accepts and when it rewrites the destination's tag.
TEST(ColorSpaceImages, DispatcherCodesAndRefusals)
{
    BFImageBuffer in = image(4, CM::kSRGB);
    fill<float>(in, 0.5f);
    BFImageBuffer out = image(4, PixelOrganization::kColorSpaceEmbeddedProfile);
    // Gives the destination a profile to lose: once its pixels are sRGB, a leftover profile would
    // describe the wrong space.
    out.organization.SetEmbeddedProfile(std::make_shared<PixelOrganization::ProfileData>(10, 1));
    // ProPhoto to sRGB needs a source tagged ProPhoto.
    EXPECT_FALSE(engine().convertImageSpace(in, CM::kProPhotoRGB, out, CM::kSRGB, false));
    in.organization.SetColorSpace(CM::kProPhotoRGB);
    ASSERT_TRUE(engine().convertImageSpace(in, CM::kProPhotoRGB, out, CM::kSRGB, false));
    EXPECT_EQ(out.organization.colorSpace, CM::kSRGB);
    EXPECT_FALSE(out.organization.iccProfile);
    // Other table conversions leave the tag to the caller.
    BFImageBuffer tagged = image(4, PixelOrganization::kColorSpaceUnassigned);
    // The source still carries the ProPhoto tag while the call names sRGB, and this route accepts
    // it; the source tag check above belongs to ProPhoto to sRGB.
    ASSERT_TRUE(engine().convertImageSpace(in, CM::kSRGB, tagged, CM::kProPhotoRGB, false));
    EXPECT_EQ(tagged.organization.colorSpace, PixelOrganization::kColorSpaceUnassigned);
    EXPECT_FALSE(engine().convertImageSpace(in, CM::kToneDecodedProPhotoRGB, out, CM::kSRGB, false));
    EXPECT_FALSE(engine().convertImageSpace(in, CM::kLinearRommRGB, out, CM::kProPhotoRGB, false));
    EXPECT_FALSE(engine().convertImageSpace(in, CM::kCIELAB, out, CM::kProPhotoRGB, false));
    BFImageBuffer alphaOut = image(4, CM::kProPhotoRGB, true);
    // The last argument asks for opacity to be copied. The source has none, so the call is
    // refused, although the same conversion without that request succeeds below.
    EXPECT_FALSE(engine().convertStandardSpaces(in, CM::kProPhotoRGB, alphaOut, CM::kSRGB, true));

    // NaN samples decode as black.
    at<float>(in, 0, 0, 0) = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(engine().convertStandardSpaces(in, CM::kProPhotoRGB, out, CM::kSRGB, false));
    EXPECT_TRUE(std::isfinite(at<float>(out, 0, 0, 0)));
}

TEST(ColorSpaceImages, ConvertImageSendsStandardCodesToTheSpaceTable)
{
    // A standard pair the space table lacks is refused (the colour manager
    // then converts), even with a description to run; 5001 and 9999 run it.
    ColorManager& colors = ColorManager::instance();
    // Only the description is needed from this transform: its curves and matrix feed convertImage,
    // while the codes in it are replaced for each case.
    const auto transform = colors.getColorTransform(colors.standardProfile(CM::kSRGB), 4, 1, false,
                                                    colors.standardProfile(CM::kLinearProPhotoRGB), 4, 1, false, 0, true);
    // Stops the test here on failure, because the next line dereferences the transform and needs
    // one made of curves and a matrix.
    ASSERT_TRUE(transform && transform->isMatrixShaper());
    MatrixShaperDescription description = transform->description();
    BFImageBuffer in = image(4, CM::kSRGB);
    fill<float>(in, 0.5f);
    struct Case
    {
        int from;
        int to;
        bool converted;
    } cases[] = {{CM::kSRGB, CM::kLinearProPhotoRGB, false},
                 {CM::kLinearProPhotoRGB, CM::kSRGB, false},
                 {CM::kSRGB, CM::kProPhotoRGB, true},
                 {CM::kOpenedIccProfile, CM::kLinearProPhotoRGB, true},
                 {CM::kSRGB, PixelOrganization::kColorSpaceUnassigned, true}};
    // Curves and matrix stay the same from case to case, so only the two codes decide whether the
    // call converts or refuses.
    for (const Case& c : cases) {
        description.sourceColorSpace = c.from;
        description.destinationColorSpace = c.to;
        BFImageBuffer out = image(4, c.to);
        EXPECT_EQ(engine().convertImage(in, out, description, true), c.converted) << c.from << " -> " << c.to;
    }
}

TEST(ColorSpaceImages, WorkingSpacesRoundTrip)
{
    // An sRGB sweep lies inside every working space's gamut; each space's
    // copy is made by the dispatcher itself, then taken to every other
    // space and back.
    const int codes[] = {CM::kSRGB, CM::kAdobeRGB, CM::kProPhotoRGB, CM::kWideGamutRGB};
    const IntRect area(0, 0, 64, 4);
    BFImageBuffer srgb = image(4, CM::kSRGB, false, area);
    // Values run from 0.1 to 0.9, clear of both ends where clipping could hide an error. As 37 is
    // odd, the 64 columns of a row hit all 64 levels once in each channel.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                at<float>(srgb, x, y, c) = 0.1f + 0.8f * float((x * 37 + y * 11 + c * 53) % 64) / 63.0f;
    for (int from : codes) {
        BFImageBuffer original = image(4, from, false, area);
        // When from is sRGB this converts a space to itself, which the dispatcher must accept too.
        ASSERT_TRUE(engine().convertImageSpace(srgb, CM::kSRGB, original, from, false)) << from;
        for (int to : codes) {
            if (to == from)
                continue;
            BFImageBuffer there = image(4, to, false, area);
            BFImageBuffer back = image(4, from, false, area);
            ASSERT_TRUE(engine().convertImageSpace(original, from, there, to, false)) << from << " to " << to;
            ASSERT_TRUE(engine().convertImageSpace(there, to, back, from, false)) << to << " to " << from;
            // Keeps the largest difference over all 64 * 4 * 3 = 768 samples, so each pair reports
            // one figure instead of a failure per sample.
            float worst = 0.0f;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 64; ++x)
                    for (int c = 0; c < 3; ++c)
                        worst = std::max(worst, std::fabs(at<float>(back, x, y, c) - at<float>(original, x, y, c)));
            // The stored Adobe RGB and ProPhoto pair misses the identity by
            // about 7e-5; every other pair comes back within 1e-5.
            const bool adobeAndProPhoto = (from == CM::kAdobeRGB || from == CM::kProPhotoRGB)
                                          && (to == CM::kAdobeRGB || to == CM::kProPhotoRGB);
            EXPECT_LE(worst, adobeAndProPhoto ? 1.5e-4f : 1e-5f) << from << " to " << to;
        }
    }
}

// Splitting an image over threads must not change a pixel, so the same input is converted with the
// default limit and then with one thread.
TEST(ColorSpaceImages, ParallelRowsEqualOneThread)
{
    // 60000 pixels, far more than the other tests use, to give the engine enough rows to share
    // out.
    const IntRect area(0, 0, 400, 150);
    BFImageBuffer in = image(4, CM::kProPhotoRGB, true, area);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 400; ++x)
            for (int c = 0; c < 4; ++c)
                at<float>(in, x, y, c) = float((x * 7 + y * 13 + c * 31) % 1000) / 999.0f;
    BFImageBuffer many = image(1, CM::kSRGB, true, area);
    BFImageBuffer one = image(1, CM::kSRGB, true, area);
    ColorSpaceConversion& e = engine();
    ASSERT_TRUE(e.convertImageSpace(in, CM::kProPhotoRGB, many, CM::kSRGB, true));
    // Asks only that a count was recorded, so the test also passes on a machine with a single
    // core.
    EXPECT_GT(e.lastThreadCount(), 0);
    // The limit lives in the shared engine, so the old value is kept and set again once the
    // single-thread conversion is done.
    const int limit = e.threadLimit();
    e.setThreadLimit(1);
    ASSERT_TRUE(e.convertImageSpace(in, CM::kProPhotoRGB, one, CM::kSRGB, true));
    e.setThreadLimit(limit);
    // Compares raw bytes with no tolerance, opacity included. Both buffers come from identical
    // arguments, so one stride serves for both.
    EXPECT_EQ(std::memcmp(many.data, one.data, size_t(many.rowStride) * 150), 0);
}

TEST(ColorSpaceToneCurve, LinearRommAndCurve)
{
    BFImageBuffer in = image(4, CM::kProPhotoRGB);
    fill<float>(in, 0.5f);
    at<float>(in, 1, 0, 0) = 0.02f;
    BFImageBuffer out = image(4, CM::kProPhotoRGB);
    ASSERT_TRUE(engine().ProPhoto_to_LinearROM(in, out, false));
    EXPECT_NEAR(at<float>(out, 0, 0, 0), 0.2871f, 1e-4f);
    // 0.02 is below the break at 1/32, so it follows the line: 0.02 / 16 = 0.00125. The 0.5 above
    // it takes the power: 0.5^1.8 = 0.2871.
    EXPECT_NEAR(at<float>(out, 1, 0, 0), 0.00125f, 1e-6f);
    // Samples are divided by the source's maximum before decoding: 1.0 / 2 = 0.5, which must give
    // the same 0.2871 as before.
    in.maxValue = 2;
    fill<float>(in, 1.0f);
    ASSERT_TRUE(engine().ProPhoto_to_LinearROM(in, out, false));
    EXPECT_NEAR(at<float>(out, 0, 0, 0), 0.2871f, 1e-4f);
    EXPECT_FALSE(engine().LinearROM_to_ProPhoto(in, out, false));

    // A refused buffer keeps its maximum and its tag.
    BFImageBuffer bytes = image(1, CM::kProPhotoRGB);
    BFImageBuffer bytesOut = image(1, CM::kProPhotoRGB);
    EXPECT_FALSE(engine().applyInverseToneCurve(bytes, bytesOut, false));
    EXPECT_EQ(bytesOut.maxValue, 255);
    EXPECT_EQ(bytesOut.organization.colorSpace, CM::kProPhotoRGB);

    BFImageBuffer shorts = image(2, CM::kProPhotoRGB);
    fill<uint16_t>(shorts, 0);
    at<uint16_t>(shorts, 1, 0, 0) = 65535;
    BFImageBuffer shortsOut = image(2, CM::kProPhotoRGB);
    ASSERT_TRUE(engine().applyInverseToneCurve(shorts, shortsOut, false));
    EXPECT_EQ(at<uint16_t>(shortsOut, 0, 0, 0), 0);
    // Both ends of the 16-bit range map to themselves, even though the buffer's maximum is 32768:
    // the curve covers all 65536 codes.
    EXPECT_EQ(at<uint16_t>(shortsOut, 1, 0, 0), 65535);
    EXPECT_EQ(shortsOut.organization.colorSpace, CM::kLinearProPhotoRGB);

    BFImageBuffer pro = image(4, CM::kProPhotoRGB);
    // Values rise from 0.1 to 0.95 and differ between channels, so swapped channels would show.
    // Rows 0 and 1 are equal.
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            at<float>(pro, x, 0, c) = at<float>(pro, x, 1, c) = 0.1f + 0.25f * float(x) + 0.05f * float(c);
    BFImageBuffer decoded = image(4, CM::kProPhotoRGB);
    ASSERT_TRUE(engine().ProPhoto_to_ToneDecoded(pro, decoded, false));
    EXPECT_EQ(decoded.organization.colorSpace, CM::kToneDecodedProPhotoRGB);
    // Starts without a colour space so that the tag found afterwards can only have come from the
    // conversion.
    BFImageBuffer back = image(4, PixelOrganization::kColorSpaceUnassigned);
    ASSERT_TRUE(engine().ToneDecoded_to_ProPhoto(decoded, back, false));
    EXPECT_EQ(back.organization.colorSpace, CM::kProPhotoRGB);
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(at<float>(back, x, 0, c), at<float>(pro, x, 0, c), 2e-4f);
    // back is tagged ProPhoto by now, and the call that expects tone-decoded pixels refuses it.
    EXPECT_FALSE(engine().ToneDecoded_to_LinearROM(back, decoded, false));
}

// Single-pixel conversions against hand-computed values. Lightness, a, b and chroma are in units
// of 1/100, hue in LCh is in radians, and hue in HSB is in degrees.
TEST(ColorSpaceLab, PinnedPixels)
{
    const ColorSpaceConversion& e = engine();
    float l, a, b;
    // The engine's own white, so all three ratios are 1 and the result is L* 100 with no colour.
    e.XYZToLAB(l, a, b, 0.966797f, 1.0f, 0.82518f);
    EXPECT_NEAR(l, 1.0f, 1e-5f);
    EXPECT_NEAR(a, 0.0f, 1e-5f);
    EXPECT_NEAR(b, 0.0f, 1e-5f);
    e.XYZToLAB(l, a, b, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(l, 0.0f);
    // A mid grey: L* of Y = 0.18 is 49.496.
    e.XYZToLAB(l, a, b, 0.18f * 0.966797f, 0.18f, 0.18f * 0.82518f);
    EXPECT_NEAR(l, 0.49496f, 2e-4f);

    float c, h;
    e.ABToCH(c, h, 0.0f, 0.1f);
    EXPECT_NEAR(c, 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(h, 1.5707964f);
    e.ABToCH(c, h, -0.1f, 0.0f);
    EXPECT_FLOAT_EQ(h, 3.1415927f);
    // A 3-4-5 triangle: the chroma is exactly 0.5 and the hue atan2(0.4, 0.3) = 0.9273.
    e.ABToCH(c, h, 0.3f, 0.4f);
    EXPECT_NEAR(c, 0.5f, 1e-5f);
    EXPECT_NEAR(h, std::atan2(0.4, 0.3), 1e-4);
    // A hue below 0 is held to 0 and not wrapped; wrapping would give b = 0.5 * sin(-0.1), about
    // -0.05.
    e.CHToAB(a, b, 0.5f, -0.1f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.0f);

    // ProPhoto's white (0.96422, 1, 0.82521) lies a little off the engine's
    // CIELAB white: C* 0.44.
    e.ProPhotoToLCH(l, c, h, 1.0f, 1.0f, 1.0f);
    EXPECT_NEAR(l, 1.0f, 1e-3f);
    EXPECT_NEAR(c, 0.0f, 5e-3f);

    float hue, saturation, brightness;
    ColorSpaceConversion::RGBToHSB(hue, saturation, brightness, 0.2f, 0.4f, 0.8f);
    // Blue is the largest: 60 * (4 + (0.2 - 0.4) / 0.6) = 220. Saturation is (0.8 - 0.2) / 0.8 =
    // 0.75.
    EXPECT_NEAR(hue, 220.0f, 1e-4f);
    EXPECT_NEAR(saturation, 0.75f, 1e-6f);
    EXPECT_NEAR(brightness, 0.8f, 1e-6f);
    // Red and blue tie for the largest. Either choice must end at 300, by way of -60 + 360 or 60 *
    // 5.
    ColorSpaceConversion::RGBToHSB(hue, saturation, brightness, 1.0f, 0.0f, 1.0f);
    EXPECT_NEAR(hue, 300.0f, 1e-4f);
    float r, g, bl;
    ColorSpaceConversion::HSBToRGB(r, g, bl, 90.0f, 1.0f, 1.0f);
    EXPECT_NEAR(r, 0.5f, 1e-6f);
    EXPECT_NEAR(g, 1.0f, 1e-6f);
    EXPECT_NEAR(bl, 0.0f, 1e-6f);

    // The code is logarithmic with 1000 steps per doubling and 1.0 at 18000: 15000 is three
    // halvings, or 0.125. Code 40000 would be 2^22, so it stops at the maximum.
    e.RLSEToLinearPixel(r, g, bl, 18000.0f, 15000.0f, 40000.0f);
    EXPECT_NEAR(r, 1.0f, 1e-5f);
    EXPECT_NEAR(g, 0.125f, 1e-5f);
    EXPECT_EQ(bl, ColorSpaceConversion::RLSE_linear_max);
    e.linearToRLSEPixel(r, g, bl, 0.18f, 0.0f, 1.0f);
    // 18000 + 1000 * log2(0.18) = 15526.07. Zero has no logarithm and is sent to code 0.
    EXPECT_NEAR(r, 15526.07f, 0.02f);
    EXPECT_EQ(g, 0.0f);
}

TEST(ColorSpaceLab, ImagesRoundTrip)
{
    BFImageBuffer pro = image(4, CM::kProPhotoRGB, true);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y) {
            for (int c = 0; c < 3; ++c)
                at<float>(pro, x, y, c) = 0.15f + 0.2f * float(x) + 0.1f * float(c) - 0.05f * float(y);
            at<float>(pro, x, y, 3) = 0.25f;
        }
    BFImageBuffer lch = image(4, PixelOrganization::kColorSpaceUnassigned, true);
    ASSERT_TRUE(engine().ProPhoto_to_LCH(pro, lch, true));
    // Passing true carried the opacity through unchanged; only the three colour channels became L,
    // C and h.
    EXPECT_EQ(at<float>(lch, 2, 1, 3), 0.25f);
    BFImageBuffer back = image(4, PixelOrganization::kColorSpaceUnassigned, true);
    ASSERT_TRUE(engine().LCH_to_ProPhoto(lch, back, false));
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(at<float>(back, x, 1, c), at<float>(pro, x, 1, c), 1e-3f) << x << "," << c;

    BFImageBuffer bytes = image(1, CM::kProPhotoRGB, true);
    // The LAB conversion takes float samples only; a byte buffer is refused as source and as
    // destination.
    EXPECT_FALSE(engine().XYZ_to_LAB(bytes, lch, false));
    EXPECT_FALSE(engine().XYZ_to_LAB(pro, bytes, false));

    // sRGB to XYZ and back with the record forms.
    BFImageBuffer srgb = image(4, CM::kSRGB);
    fill<float>(srgb, 0.3f);
    // One pixel with a raised green makes the test depend on the single matrix terms, which a grey
    // alone would not.
    at<float>(srgb, 1, 0, 1) = 0.9f;
    BFImageBuffer xyz = image(4, CM::kCIEXYZ);
    ASSERT_TRUE(engine().generic_space_to_XYZ(srgb, xyz, engine().sRGBSpace(), false));
    BFImageBuffer srgbBack = image(4, CM::kSRGB);
    ASSERT_TRUE(engine().generic_XYZ_to_space(xyz, srgbBack, engine().sRGBSpace(), false));
    EXPECT_NEAR(at<float>(srgbBack, 1, 0, 1), 0.9f, 1e-4f);
    EXPECT_NEAR(at<float>(srgbBack, 1, 0, 0), 0.3f, 1e-4f);

    // The exact-power dark end of Adobe RGB: linear 0.1 encodes as a power.
    BFImageBuffer adobeXYZ = image(4, CM::kCIEXYZ);
    const float* m = ColorSpaceConversion::mat_Adobe_D50_to_XYZ;
    for (int r = 0; r < 3; ++r) {
        // The row sum times 0.1 is the XYZ of linear (0.1, 0.1, 0.1), so each Adobe channel should
        // decode to 0.1 and encode to about 0.351.
        const float v = 0.1f * (m[r * 3] + m[r * 3 + 1] + m[r * 3 + 2]);
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 2; ++y)
                at<float>(adobeXYZ, x, y, r) = v;
    }
    BFImageBuffer adobe = image(4, CM::kAdobeRGB);
    ASSERT_TRUE(engine().XYZ_to_Adobe(adobeXYZ, adobe, false));
    EXPECT_NEAR(at<float>(adobe, 0, 0, 1), powf(0.1f, 1.0f / 2.19921875f), 2e-5f);
}

} // namespace

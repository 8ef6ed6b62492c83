/*
 * Pushes small pixel buffers through ColorManager's transforms and compares the samples, and
 * compares returned pointers to see which transforms are cached. In the pixel tests a buffer goes
 * into toLinearProPhoto16 or straight into transformImage, and sampleAt reads the result back. The
 * tests share the one ColorManager::instance(), so cached transforms can carry over from one test
 * to the next in the same process. The later tests look at ICC bytes, descriptions, names, gamma
 * estimates and the conversion of single colour components.
 */
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorProfileWrapper.h"
#include "ColorTransformWrapper.h"
#include "IccProfileBytes.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using CM = ColorManager;

// A one-row RGB buffer filled with `value` in every colour sample.
BFImageBuffer uniform(int colorSpace, int bytesPerSample, double value, int width = 2)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(colorSpace);
    // The area starts at (4, 7) and not at the origin, so code that ignores a buffer's offset
    // would touch the wrong pixels. Right and bottom are exclusive: the default width gives
    // columns 4 and 5 of row 7.
    BFImageBuffer buffer(org, IntRect(4, 7, 4 + width, 8), bytesPerSample);
    for (int x = 4; x < 4 + width; ++x)
        for (int c = 0; c < 3; ++c) {
            void* at = buffer(Vector2<int>(x, 7), c);
            // The value is in units of the sample format: white is 255 for one byte, 32768 for two
            // and 1.0 for float. A size other than 1 or 2 is written as float, so 4 is the only
            // other size to pass.
            if (bytesPerSample == 1)
                *static_cast<uint8_t*>(at) = uint8_t(value);
            else if (bytesPerSample == 2)
                *static_cast<uint16_t*>(at) = uint16_t(value);
            else
                *static_cast<float*>(at) = float(value);
        }
    return buffer;
}

// Reads from the top row of the area, wherever the area lies, so x must be an image coordinate.
// Sizes are told apart as in uniform.
double sampleAt(const BFImageBuffer& buffer, int x, int c)
{
    const void* at = buffer(Vector2<int>(x, buffer.area.top), c);
    if (buffer.bytesPerSample == 1)
        return *static_cast<const uint8_t*>(at);
    if (buffer.bytesPerSample == 2)
        return *static_cast<const uint16_t*>(at);
    return *static_cast<const float*>(at);
}

// The source profile comes from the buffer's own organization, so this also exercises profileFor
// for unassigned spaces and embedded profiles.
BFImageBuffer toLinearProPhoto16(const BFImageBuffer& source)
{
    // The copy keeps the channel layout; only the colour space is replaced.
    PixelOrganization org(source.organization);
    org.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    BFImageBuffer out(org, source.area, 2);
    ColorManager& colors = ColorManager::instance();
    // The arguments give profile, sample size, maximum and alpha flag for the source, then the
    // same four for the destination. Both maxima are read from the buffers because transformImage
    // refuses a buffer whose maximum differs from the transform's. The last argument asks for
    // caching.
    const auto transform = colors.getColorTransform(
        colors.profileFor(source.organization), source.bytesPerSample, source.maxValue, false,
        colors.standardProfile(ColorManager::kLinearProPhotoRGB), 2, out.maxValue, false, 0, true);
    // An EXPECT, because the fatal ASSERT macros can't be used in a function that returns a value.
    EXPECT_TRUE(ColorManager::transformImage(transform, source, out));
    return out;
}

// sRGB decoding of an encoded value 0..1.
double srgbToLinear(double v)
{
    // A straight line near black, then a power curve. For 128 of 255, v is 0.502 and the result
    // about 0.2159, which is 7073 on the 32768 scale.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The sample depends on the source format while the expected value does not, so the same grey can
// be listed once for each sample size.
struct GreyCase
{
    int colorSpace;
    int bytesPerSample;
    double sample;   // in every channel of the source
    double expected; // linear ProPhoto, 0..1
};

class ToLinearProPhoto : public ::testing::TestWithParam<GreyCase> {};

// R, G and B are held against one expected value, so a colour cast fails even where the brightness
// is right.
TEST_P(ToLinearProPhoto, NeutralsStayNeutral)
{
    const GreyCase& g = GetParam();
    const BFImageBuffer out = toLinearProPhoto16(uniform(g.colorSpace, g.bytesPerSample, g.sample));
    // Starts at 4 because uniform places its pixels there. The tolerance of 4 in 32768 is about
    // 0.012 percent of white.
    for (int x = 4; x < 6; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(sampleAt(out, x, c), g.expected * 32768.0, 4.0) << "channel " << c;
}

// In the two-byte rows 16384 is half of white. Adobe RGB's exponent 563/256 is 2.19921875, so its
// half becomes about 0.218; ProPhoto's 1.8 gives about 0.287. The linear row has no curve to undo,
// so 10000 must come out as 10000.
INSTANTIATE_TEST_SUITE_P(
    Vectors, ToLinearProPhoto,
    ::testing::Values(
        // The white of sRGB (D65) becomes ProPhoto's white (D50).
        GreyCase{ColorManager::kSRGB, 1, 255, 1.0},
        GreyCase{ColorManager::kSRGB, 2, 32768, 1.0},
        // No colour space counts as sRGB.
        GreyCase{PixelOrganization::kColorSpaceUnassigned, 1, 255, 1.0},
        // Mid grey: the sRGB curve decoded.
        GreyCase{ColorManager::kSRGB, 1, 128, srgbToLinear(128.0 / 255.0)},
        GreyCase{ColorManager::kSRGB, 2, 16384, srgbToLinear(0.5)},
        GreyCase{ColorManager::kSRGB, 4, 0.5, srgbToLinear(0.5)},
        GreyCase{ColorManager::kAdobeRGB, 1, 255, 1.0},
        GreyCase{ColorManager::kAdobeRGB, 2, 16384, std::pow(0.5, 563.0 / 256.0)},
        // ProPhoto's gamma 1.8.
        GreyCase{ColorManager::kProPhotoRGB, 2, 16384, std::pow(0.5, 1.8)},
        GreyCase{ColorManager::kLinearProPhotoRGB, 2, 10000, 10000.0 / 32768.0},
        GreyCase{ColorManager::kSRGB, 1, 0, 0.0}));

// Goes from 8-bit sRGB to 16-bit linear ProPhoto and back, so an error in either matrix or curve
// shows unless the other direction cancels it.
TEST(ColorManager, ColoursComeBackThroughTheInverseTransform)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(ColorManager::kSRGB);
    BFImageBuffer source(org, IntRect(0, 0, 3, 1), 1);
    // The first two colours differ in every channel, so swapped channels are noticed. The last,
    // pure red in column 2, serves the check that a saturated colour stays far from grey.
    const uint8_t colours[3][3] = {{200, 100, 50}, {10, 220, 90}, {255, 0, 0}};
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c)
            *static_cast<uint8_t*>(source(Vector2<int>(x, 0), c)) = colours[x][c];

    ColorManager& colors = ColorManager::instance();
    const BFImageBuffer linear = toLinearProPhoto16(source);
    // Saturated sRGB colours are not grey in ProPhoto.
    EXPECT_GT(sampleAt(linear, 2, 0), 5 * sampleAt(linear, 2, 1));

    BFImageBuffer back(org, source.area, 1);
    // Source and destination trade places. The source maximum is that of the buffer made by the
    // first step, and the destination is 8-bit with maximum 255.
    const auto inverse = colors.getColorTransform(
        colors.standardProfile(ColorManager::kLinearProPhotoRGB), 2, linear.maxValue, false,
        colors.standardProfile(ColorManager::kSRGB), 1, 255, false, 0, false);
    // Stops here on failure, since the loop below would otherwise compare a buffer that was not
    // filled.
    ASSERT_TRUE(ColorManager::transformImage(inverse, linear, back));
    // One step of tolerance allows for rounding to whole numbers in both directions.
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(sampleAt(back, x, c), colours[x][c], 1.0) << x << "," << c;
}

// Equal pointers mean that the cached transform was handed out again; different pointers mean that
// another one was built.
TEST(ColorManager, TransformsAreCachedPerProfilesAndFormat)
{
    ColorManager& colors = ColorManager::instance();
    const auto srgb = colors.standardProfile(ColorManager::kSRGB);
    const auto linear = colors.standardProfile(ColorManager::kLinearProPhotoRGB);
    const auto a = colors.getColorTransform(srgb, 1, 255, false, linear, 2, 32768, false, 0, true);
    const auto b = colors.getColorTransform(srgb, 1, 255, false, linear, 2, 32768, false, 0, true);
    // Same profiles as above, but a two-byte source, so the sample format must be part of what the
    // cache looks up.
    const auto otherFormat = colors.getColorTransform(srgb, 2, 32768, false, linear, 2, 32768, false, 0, true);
    // Two stored standard profiles stay cached without being asked.
    const auto uncached = colors.getColorTransform(srgb, 1, 255, false, linear, 2, 32768, false, 0, false);
    // Needed before the comparisons: two null pointers are equal, so EXPECT_EQ alone would pass if
    // both calls had failed.
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, otherFormat);
    // This one was asked for with the caching flag off and is still the cached object.
    EXPECT_EQ(a, uncached);
    // A profile that is not one of the stored ones is cached only on request.
    const auto own = ColorManager::createSRGBProfile();
    // Both results are held at the same time, so the second can't get the address of a freed first
    // one and look equal by accident.
    const auto first = colors.getColorTransform(own, 1, 255, false, linear, 1, 255, false, 0, false);
    const auto second = colors.getColorTransform(own, 1, 255, false, linear, 1, 255, false, 0, false);
    ASSERT_TRUE(first);
    EXPECT_NE(first, second);
    // A null destination profile gives a null transform, even with caching requested.
    EXPECT_FALSE(colors.getColorTransform(srgb, 1, 255, false, nullptr, 2, 32768, false, 0, true));
}

TEST(ColorManager, ThreadsAskingTogetherShareTheOneTransformMade)
{
    // Render threads start together and all miss the cache: building the
    // transform once per thread made every first render wait for all.
    ColorManager& colors = ColorManager::instance();
    // The profile is new, and no other test here asks for a two-byte source with maximum 65535
    // into linear ProPhoto, so the threads can't find an entry left by an earlier test.
    const auto own = ColorManager::createSRGBProfile();
    const auto linear = colors.standardProfile(ColorManager::kLinearProPhotoRGB);
    // Sized before the threads start and never resized, so the slots stay in place and each thread
    // writes its own without a lock.
    std::vector<ColorManager::ColorTransformPtr> made(12);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while the threads run;
    // the rest is shared by reference.
    for (size_t i = 0; i < made.size(); ++i)
        threads.emplace_back([&, i] { made[i] = colors.getColorTransform(own, 2, 65535, false, linear, 2, 32768, false, 0, true); });
    // The results may be read only after the joins, which also make the writes of the threads
    // visible here.
    for (std::thread& thread : threads)
        thread.join();
    // Without this, twelve null pointers would pass as one shared transform.
    ASSERT_TRUE(made[0]);
    for (const auto& each : made)
        EXPECT_EQ(each, made[0]);
}

// Ordinary entries are dropped once enough have gathered, while a transform between two stored
// standard profiles must outlive them.
TEST(ColorManager, OrdinaryEntriesArePrunedTogether)
{
    ColorManager& colors = ColorManager::instance();
    const auto standard = colors.getColorTransform(colors.standardProfile(CM::kSRGB), 4, 1, false,
                                                   colors.standardProfile(CM::kAdobeRGB), 4, 1, false, 0, false);
    // The test relies on each empty profile counting as a different one; otherwise the loop below
    // would add a single entry and push nothing out.
    const auto kept = ColorManager::makeEmptyColorProfile();
    const auto target = ColorManager::makeEmptyColorProfile();
    const auto original = colors.getColorTransform(kept, 2, 32768, false, target, 1, 255, false, 0, true);
    ASSERT_TRUE(original);
    // Shows that the entry was cached before the loop, without which the later EXPECT_NE would
    // prove nothing.
    EXPECT_EQ(colors.getColorTransform(kept, 2, 32768, false, target, 1, 255, false, 0, true), original);
    // Twenty-one more ordinary entries, with different sources and one common target, are enough
    // to trigger the pruning.
    for (int i = 0; i < 21; ++i)
        colors.getColorTransform(ColorManager::makeEmptyColorProfile(), 1, 255, false, target, 1, 255, false, 0, true);
    // The variable original still holds the old transform, so its address can't be reused and a
    // different pointer really means a rebuilt one.
    EXPECT_NE(colors.getColorTransform(kept, 2, 32768, false, target, 1, 255, false, 0, true), original);
    EXPECT_EQ(colors.getColorTransform(colors.standardProfile(CM::kSRGB), 4, 1, false, colors.standardProfile(CM::kAdobeRGB), 4, 1,
                                       false, 0, false),
              standard);
}

TEST(ColorManager, FormatsAndModelsWithoutTransform)
{
    ColorManager& colors = ColorManager::instance();
    const auto srgb = colors.standardProfile(CM::kSRGB);
    const auto pro = colors.standardProfile(CM::kProPhotoRGB);
    // The ninth argument is the colour model. The value 2 has no transform and gives null, while 0
    // is handled as RGB and 4 as grey in the calls below.
    EXPECT_FALSE(colors.getColorTransform(srgb, 1, 255, false, pro, 1, 255, false, 2, true));
    // A 16-bit maximum without a Little CMS format runs through floats.
    const auto odd = colors.getColorTransform(srgb, 2, 1000, false, pro, 1, 255, false, 0, true);
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->sourceFormat().staged);
    // Same two-byte source size as the 32768 case below, which is a matrix shaper; the maximum of
    // 1000 alone takes this one off that route.
    EXPECT_FALSE(odd->isMatrixShaper());
    // Three bytes is no sample size the manager knows, so the result is null.
    EXPECT_FALSE(colors.getColorTransform(srgb, 3, 255, false, pro, 1, 255, false, 0, true));

    const auto rgb = colors.getColorTransform(srgb, 2, 32768, false, pro, 2, 32768, false, 0, true);
    ASSERT_TRUE(rgb);
    EXPECT_TRUE(rgb->isMatrixShaper());
    EXPECT_EQ(rgb->sourceColorSpace(), CM::kSRGB);
    EXPECT_EQ(rgb->destinationColorSpace(), CM::kProPhotoRGB);
    const auto gray = colors.getColorTransform(srgb, 1, 255, false, pro, 2, 65535, false, 4, true);
    ASSERT_TRUE(gray);
    EXPECT_FALSE(gray->isMatrixShaper());
    // The short form takes size and maximum once for both sides. Getting the same pointer shows
    // that it uses the same cache entries as the long form.
    EXPECT_EQ(colors.getColorTransformSameFormat(srgb, pro, 2, 32768, false, 0, true), rgb);

    // A grey source without a grey or green curve (a Lab profile has neither)
    // only changes the sample format.
    const auto lab = std::make_shared<ColorManager::ColorProfileWrapper>(cmsCreateLab4Profile(nullptr), "lab");
    const auto noCurve = colors.getColorTransform(lab, 1, 255, false, pro, 2, 65535, false, 4, false);
    ASSERT_TRUE(noCurve);
    const uint8_t in = 100;
    uint16_t out = 0;
    // Works on bare memory, with the number of pixels as last argument. A grey pixel is one
    // sample, so single variables are enough.
    ColorManager::doTransform(noCurve, &in, &out, 1);
    // 65535 / 255 is exactly 257, so 100 becomes 25700 with no curve applied.
    EXPECT_EQ(out, 100 * 257);
}

TEST(ColorManager, StandardProfiles)
{
    ColorManager& colors = ColorManager::instance();
    for (int id : {CM::kSRGB, CM::kAdobeRGB, CM::kProPhotoRGB, CM::kLinearProPhotoRGB}) {
        const auto profile = colors.standardProfile(id);
        // Guards the dereferences that follow, because standardProfile returns null for ids it
        // holds no profile for.
        ASSERT_TRUE(profile) << id;
        EXPECT_TRUE(profile->hasProfile());
        EXPECT_EQ(profile->colorSpace(), id);
    }
    // Wide Gamut has an id but no stored profile.
    EXPECT_FALSE(colors.standardProfile(CM::kWideGamutRGB));
    // Compares pointers: the static accessor must hand out the stored object and not a copy,
    // because isStandardProfile tells the two apart.
    EXPECT_EQ(ColorManager::sRGBProfile(), colors.standardProfile(CM::kSRGB));
    EXPECT_EQ(ColorManager::displayProfileForView(0), colors.standardProfile(CM::kSRGB));
    // Other ids fall back to sRGB.
    PixelOrganization org;
    org.SetColorSpace(CM::kCameraNative);
    EXPECT_EQ(colors.profileFor(org), colors.standardProfile(CM::kSRGB));
    org.SetColorSpace(PixelOrganization::kColorSpaceUnassigned);
    EXPECT_EQ(colors.profileFor(org), colors.standardProfile(CM::kSRGB));
    // Linear ProPhoto forms are linear ProPhoto, never sRGB; spaces no RGB
    // profile describes have none.
    for (int code : {CM::kToneDecodedProPhotoRGB, CM::kLinearRommRGB}) {
        org.SetColorSpace(code);
        EXPECT_EQ(colors.profileFor(org), colors.standardProfile(CM::kLinearProPhotoRGB)) << code;
    }
    // Callers must be ready for null from profileFor with these codes; there is no fall back to
    // sRGB as for camera native.
    for (int code : {CM::kRLSE, CM::kRLSELcc, CM::kRLSELccMean, CM::kRLSELccOrtho, CM::kCIEXYZ, CM::kCIELAB, CM::kCIELCh, CM::kCIELUV}) {
        org.SetColorSpace(code);
        EXPECT_FALSE(colors.profileFor(org)) << code;
    }
    // Unlike profileFor, standardProfile does not fall back: the same camera native id that gave
    // sRGB above gives null here.
    EXPECT_FALSE(colors.standardProfile(CM::kCameraNative));
    EXPECT_FALSE(colors.standardProfile(PixelOrganization::kColorSpaceEmbeddedProfile));
    EXPECT_TRUE(colors.isStandardProfile(colors.standardProfile(CM::kProPhotoRGB)));
    // A newly created ProPhoto profile does not count as standard although it describes the same
    // space. What matters is being the stored object, and that also decides whether transforms are
    // cached unasked.
    EXPECT_FALSE(colors.isStandardProfile(ColorManager::createProPhotoProfile()));
}

TEST(ColorManager, UnnamedProfilesOnlyRescaleSamples)
{
    const auto a = newUnnamedColorProfile();
    const auto b = newUnnamedColorProfile();
    EXPECT_FALSE(a->hasProfile());
    EXPECT_EQ(a->colorSpace(), PixelOrganization::kColorSpaceUnassigned);
    EXPECT_FALSE(a->name().isEmpty());
    // Names must differ because transforms are shared by name; with equal names, two unrelated
    // profiles could get each other's transforms.
    EXPECT_NE(a->name(), b->name());

    const BFImageBuffer source = uniform(ColorManager::kCameraNative, 1, 51);
    PixelOrganization org(source.organization);
    org.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    BFImageBuffer out(org, source.area, 2);
    const auto transform = ColorManager::instance().getColorTransform(
        a, 1, 255, false, ColorManager::instance().standardProfile(CM::kLinearProPhotoRGB), 2, 32768, false, 0, false);
    ASSERT_TRUE(ColorManager::transformImage(transform, source, out));
    // 51 / 255 × 32768 is 6553.6, rounded here to 6554. Neither a curve nor a matrix is applied,
    // though the destination is a real profile.
    EXPECT_EQ(sampleAt(out, 4, 0), std::floor(51.0 / 255.0 * 32768.0 + 0.5));
}

TEST(ColorManager, EmbeddedProfiles)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    // Little CMS only reports the needed size when the buffer is null; the second call, after the
    // allocation, writes the bytes.
    ASSERT_TRUE(cmsSaveProfileToMem(srgb, nullptr, &size));
    auto data = std::make_shared<PixelOrganization::ProfileData>(size);
    ASSERT_TRUE(cmsSaveProfileToMem(srgb, data->data(), &size));
    cmsCloseProfile(srgb);

    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetEmbeddedProfile(data);
    const auto profile = ColorManager::instance().profileFor(org);
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->hasProfile());
    // The content is sRGB, yet the profile is reported as an opened ICC profile and not recognised
    // as the standard one.
    EXPECT_EQ(profile->colorSpace(), ColorManager::kOpenedIccProfile);
    // The same data gives the same name, so transforms are shared.
    EXPECT_EQ(ColorManager::instance().profileFor(org)->name(), profile->name());

    BFImageBuffer white(org, IntRect(0, 0, 1, 1), 1);
    for (int c = 0; c < 3; ++c)
        *static_cast<uint8_t*>(white(Vector2<int>(0, 0), c)) = 255;
    const BFImageBuffer out = toLinearProPhoto16(white);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(sampleAt(out, 0, c), 32768.0, 4.0);

    // Damaged data gives a holder without a handle, named by the bytes, whose
    // transforms only re-format the pixels.
    PixelOrganization damaged(ColorModelRGB, 3, false);
    // One hundred bytes of value 7, which no ICC reader accepts as a profile.
    damaged.SetEmbeddedProfile(std::make_shared<PixelOrganization::ProfileData>(100, 7));
    const auto broken = ColorManager::instance().profileFor(damaged);
    ASSERT_TRUE(broken);
    // The pointer is set but there is no handle behind it, so code that needs the handle must ask
    // hasProfile and not just test for null.
    EXPECT_FALSE(broken->hasProfile());
    EXPECT_EQ(broken->colorSpace(), ColorManager::kOpenedIccProfile);
    EXPECT_EQ(broken->name(), ColorManager::instance().profileFor(damaged)->name());
    // Different bytes give a different name, which keeps a damaged profile from sharing the
    // transforms of a good one.
    EXPECT_NE(broken->name(), profile->name());
    const auto reformat = ColorManager::instance().getColorTransform(broken, 1, 255, false,
        ColorManager::instance().standardProfile(ColorManager::kSRGB), 1, 255, false, ColorModelRGB, false);
    ASSERT_TRUE(reformat);
    const uint8_t in[3] = {10, 128, 250};
    uint8_t reformatted[3] = {};
    ColorManager::doTransform(reformat, in, reformatted, 1);
    // Copied into vectors because plain arrays would be compared by address.
    EXPECT_EQ(std::vector<uint8_t>(reformatted, reformatted + 3), std::vector<uint8_t>(in, in + 3));
}

TEST(ColorManager, AlphaIsCarriedAndRescaled)
{
    PixelOrganization org(ColorModelRGB, 3, true);
    org.SetColorSpace(ColorManager::kSRGB);
    BFImageBuffer source(org, IntRect(0, 0, 1, 1), 1);
    for (int c = 0; c < 3; ++c)
        *static_cast<uint8_t*>(source(Vector2<int>(0, 0), c)) = 255;
    *static_cast<uint8_t*>(source(Vector2<int>(0, 0), 3)) = 51;
    // Has the fourth channel too, and keeps the sRGB tag although linear ProPhoto is written;
    // transformImage is expected to accept that.
    BFImageBuffer out(org, source.area, 2);
    ColorManager& colors = ColorManager::instance();
    // The alpha flag is set on both sides to match the four-channel buffers. Alpha is scaled to
    // the new maximum but gets no colour curve.
    const auto transform = colors.getColorTransform(colors.standardProfile(CM::kSRGB), 1, 255, true,
                                                    colors.standardProfile(CM::kLinearProPhotoRGB), 2, 32768, true, 0, true);
    ASSERT_TRUE(ColorManager::transformImage(transform, source, out));
    // 51 × 32768 / 255 = 6553.6, truncated.
    EXPECT_EQ(sampleAt(out, 0, 3), 6553);
}

// A mismatch must give false. The sample layout is fixed when the transform is made, so running it
// on other buffers would misread samples or write outside them.
TEST(ColorManager, RefusesBuffersThatDoNotFitTheTransform)
{
    ColorManager& colors = ColorManager::instance();
    const auto transform = colors.getColorTransform(colors.standardProfile(CM::kSRGB), 1, 255, false,
                                                    colors.standardProfile(CM::kLinearProPhotoRGB), 2, 32768, false, 0, true);
    const BFImageBuffer source = uniform(CM::kSRGB, 1, 100);
    // Wrong destination sample size.
    BFImageBuffer floats(source.organization, source.area, 4);
    EXPECT_FALSE(ColorManager::transformImage(transform, source, floats));
    // A destination of another maximum than the transform's.
    BFImageBuffer wrongMaximum(source.organization, source.area, 2);
    // The sample size still fits; only the maximum is off. White would be written as 32768, half
    // of this buffer's range.
    wrongMaximum.maxValue = 65535;
    EXPECT_FALSE(ColorManager::transformImage(transform, source, wrongMaximum));
    // Grey buffers against RGB profiles.
    PixelOrganization grey(ColorModelGray, 1, false);
    BFImageBuffer greySource(grey, source.area, 1);
    BFImageBuffer greyOut(grey, source.area, 2);
    // An RGB transform handles three samples per pixel, but these buffers hold one.
    EXPECT_FALSE(ColorManager::transformImage(transform, greySource, greyOut));
    // A null transform is refused with false, so the result of a failed getColorTransform may be
    // passed straight in.
    EXPECT_FALSE(ColorManager::transformImage(nullptr, source, greyOut));
}

QString descriptionOf(cmsHPROFILE profile)
{
    wchar_t text[256] = {};
    // The size is in bytes, not characters. The zeroed array leaves an empty string if nothing is
    // written.
    cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", text, sizeof text);
    return QString::fromWCharArray(text);
}

// The colours stay those of sRGB whatever the text says, so tests can show that a name was taken
// from the description alone.
ColorManager::IccData iccWithDescription(const char* description)
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", description);
    // Little CMS stores its own copy of the tag, so the text object can be freed right after.
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
    return iccProfileBytes(profile);
}

// The short name belongs to the wrapper, while the description is read out of the ICC profile
// itself; the two differ for all four spaces.
TEST(ColorManagerProfiles, NamesDescriptionsAndVersions)
{
    ColorManager& colors = ColorManager::instance();
    const struct
    {
        int code;
        const char* name;
        const char* description;
    } standard[] = {{CM::kSRGB, "sRGB", "sRGB IEC61966-2.1"},
                    {CM::kAdobeRGB, "AdobeRGB", "Adobe RGB (1998)"},
                    {CM::kProPhotoRGB, "proPhoto", "ProPhoto RGB"},
                    {CM::kLinearProPhotoRGB, "LinearProPhoto", "Linear ProPhoto RGB"}};
    for (const auto& s : standard) {
        const auto profile = colors.standardProfile(s.code);
        EXPECT_EQ(profile->name(), QLatin1String(s.name));
        EXPECT_EQ(descriptionOf(static_cast<cmsHPROFILE>(profile->handle())), QLatin1String(s.description));
    }
    EXPECT_NEAR(cmsGetProfileVersion(static_cast<cmsHPROFILE>(colors.standardProfile(CM::kAdobeRGB)->handle())), 2.1, 1e-9);
    EXPECT_EQ(ColorManager::displayProfileForView(0), colors.standardProfile(CM::kSRGB));
}

TEST(ColorManagerProfiles, StandardProfileBytesAreReproducible)
{
    ColorManager& colors = ColorManager::instance();
    for (int code : {CM::kSRGB, CM::kAdobeRGB, CM::kProPhotoRGB, CM::kLinearProPhotoRGB}) {
        PixelOrganization org;
        org.SetColorSpace(code);
        // An ICC header holds a creation time in whole seconds. The wait of 1.1 seconds below
        // crosses into another second, so a header stamped with the current time would differ.
        // Only the sRGB round waits, which keeps the test short.
        const auto first = colors.iccData(org);
        ASSERT_TRUE(first);
        // Built again a second later, and from several threads at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(code == CM::kSRGB ? 1100 : 0));
        std::vector<std::thread> threads;
        std::vector<ColorManager::IccData> again(6);
        for (size_t i = 0; i < again.size(); ++i)
            threads.emplace_back([&, i] { again[i] = colors.iccData(org); });
        for (auto& t : threads)
            t.join();
        for (const auto& bytes : again) {
            ASSERT_TRUE(bytes);
            // Compares the bytes and not the pointers, so the check holds whether iccData builds
            // the data again or hands out a stored copy.
            EXPECT_EQ(*bytes, *first) << code;
        }
        EXPECT_TRUE(ColorManager::isValidIccData(first));
    }
    EXPECT_FALSE(ColorManager::isValidIccData(nullptr));
    EXPECT_FALSE(ColorManager::isValidIccData(std::make_shared<PixelOrganization::ProfileData>(200, 3)));
}

// Has a program outside Little CMS read the description, so an error made alike in writing and
// reading can't hide.
TEST(ColorManagerProfiles, ExiftoolReadsTheDescriptions)
{
    if (std::system("exiftool -ver > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "exiftool is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ColorManager& colors = ColorManager::instance();
    // Linear ProPhoto is left out: colorSpaceName gives "Unknown" for it, while its profile says
    // "Linear ProPhoto RGB", so the comparison below could not hold.
    for (int code : {CM::kSRGB, CM::kAdobeRGB, CM::kProPhotoRGB}) {
        PixelOrganization org;
        org.SetColorSpace(code);
        const auto bytes = colors.iccData(org);
        ASSERT_TRUE(bytes);
        const QString path = folder.filePath(QStringLiteral("p%1.icc").arg(code));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes->data()), qint64(bytes->size()));
        // Closing flushes the buffered bytes, which must be on disk before exiftool opens the
        // file.
        file.close();
        QProcess exiftool;
        exiftool.start(QStringLiteral("exiftool"), {QStringLiteral("-s3"), QStringLiteral("-ProfileDescription"), path});
        ASSERT_TRUE(exiftool.waitForFinished(30000));
        // The -s3 option prints the bare value followed by a line break, which trimmed removes.
        EXPECT_EQ(QString::fromUtf8(exiftool.readAllStandardOutput()).trimmed(), ColorManager::colorSpaceName(code, nullptr));
    }
}

TEST(ColorManagerProfiles, GammaAndNames)
{
    struct Case
    {
        int code;
        float gamma;
        const char* name;
    };
    // An embedded profile without data falls back to gamma 2.2 and the name "Unknown".
    for (const Case& k : {Case{CM::kProPhotoRGB, 1.8f, "ProPhoto RGB"}, Case{CM::kLinearProPhotoRGB, 1.0f, "Unknown"}, Case{CM::kCameraNative, 1.0f, "Linear raw"},
                          Case{CM::kSRGB, 2.2f, "sRGB IEC61966-2.1"}, Case{CM::kAdobeRGB, 2.2f, "Adobe RGB (1998)"},
                          Case{PixelOrganization::kColorSpaceEmbeddedProfile, 2.2f, "Unknown"}}) {
        EXPECT_FLOAT_EQ(ColorManager::estimateGamma(k.code, nullptr), k.gamma) << k.code;
        EXPECT_EQ(ColorManager::colorSpaceName(k.code, nullptr), QLatin1String(k.name)) << k.code;
    }
    PixelOrganization pro;
    pro.SetColorSpace(CM::kProPhotoRGB);
    const auto proBytes = ColorManager::instance().iccData(pro);
    // With bytes at hand the gamma comes from the profile itself and not from the fallback of 2.2,
    // hence a tolerance instead of an exact match.
    EXPECT_NEAR(ColorManager::estimateGamma(PixelOrganization::kColorSpaceEmbeddedProfile, proBytes), 1.8f, 0.02f);
    // A known name is found inside the description whatever its case, and the standard name is
    // returned for it. A description that matches none, such as "My Printer", comes back
    // unchanged.
    EXPECT_EQ(ColorManager::colorSpaceName(PixelOrganization::kColorSpaceEmbeddedProfile, iccWithDescription("prophoto of my own")), QLatin1String("ProPhoto RGB"));
    EXPECT_EQ(ColorManager::colorSpaceName(PixelOrganization::kColorSpaceEmbeddedProfile, iccWithDescription("SRGB display")), QLatin1String("sRGB IEC61966-2.1"));
    EXPECT_EQ(ColorManager::colorSpaceName(PixelOrganization::kColorSpaceEmbeddedProfile, iccWithDescription("My Printer")), QLatin1String("My Printer"));
}

TEST(ColorManagerProfiles, ColourComponents)
{
    // The grey is the plain mean cut to a whole number: 61 / 3 gives 20. The usual luma weights
    // would give 18 or 19. The fourth element is not part of the colour.
    const int16_t rgb[4] = {10, 20, 31, 0};
    int16_t out[4] = {-1, -1, -1, -1};
    ColorManager::convertColorComponents(ColorModelRGB, rgb, ColorModelGray, out);
    for (int16_t v : out)
        EXPECT_EQ(v, 20);
    // CMYK components are stored inverted: 255 means no ink and 0 full ink, so four times 255 is
    // white.
    const int16_t noInk[4] = {255, 255, 255, 255};
    ColorManager::convertColorComponents(ColorModelCMYK, noInk, ColorModelRGB, out);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[2], 255);
    EXPECT_EQ(out[3], 255);
    const int16_t fullBlack[4] = {255, 255, 255, 0};
    ColorManager::convertColorComponents(ColorModelCMYK, fullBlack, ColorModelRGB, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    // RGB to CMYK is not converted and the output keeps its old content, so a caller must not read
    // it as a result.
    int16_t untouched[4] = {9, 9, 9, 9};
    ColorManager::convertColorComponents(ColorModelRGB, rgb, ColorModelCMYK, untouched);
    EXPECT_EQ(untouched[0], 9);
}

} // namespace

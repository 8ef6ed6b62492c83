/*
 * Runs the resize, input, output and batch resize helpers on tiny images and checks the area,
 * sample size, maximum, colour space and pixels of what comes back. Most sources come from
 * makeImage, whose counting samples make each pixel recognisable; the colour tests build their own
 * profiles or pixel rows. Failing requests must yield a null image, or an empty list for a batch.
 * One test changes the launch mode query of the shared AppEnvironment and has to put it back.
 */
#include "PipelineRunHelpers.h"

#include "AppEnvironment.h"
#include "BFImageBuffer.h"
#include "ColorProfileWrapper.h"
#include "IccProfileBytes.h"
#include "MediaParams.h"
#include "OrientationGeometry.h"
#include "PixelOrganization.h"
#include "ProgressAbortDelegate.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <memory>

// Readable rectangles in failure messages (found by argument lookup).
static void PrintTo(const IntRect& rect, std::ostream* out)
{
    *out << '(' << rect.left << ',' << rect.top << ',' << rect.right << ',' << rect.bottom << ')';
}

namespace {
using BufferPtr = std::shared_ptr<BFImageBuffer>;

// An sRGB image whose samples count up, 8 or 16 bits, or float.
BufferPtr makeImage(const IntRect& area, int bytesPerSample, int orientation = 1)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(ColorManager::kSRGB);
    SetOrientation(organization, orientation);
    auto image = std::make_shared<BFImageBuffer>(organization, area, bytesPerSample, false);
    // The count runs over channels first, then x, then y: on a 4 x 4 area starting at 0, pixel (2,
    // 1) holds 18, 19 and 20. The images here have at most 48 samples, so even the 8-bit count
    // does not wrap.
    int value = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            for (int c = 0; c < 3; ++c, ++value) {
                if (bytesPerSample == 1)
                    *TypedSample<unsigned char>(*image, x, y, c) = static_cast<unsigned char>(value);
                else if (bytesPerSample == 2)
                    *TypedSample<unsigned short>(*image, x, y, c) = static_cast<unsigned short>(value * 100);
                else
                    *TypedSample<float>(*image, x, y, c) = float(value) / 100.0f;
            }
        }
    }
    return image;
}

// Adds nothing to its base; a test makes it abort by calling SetAbortRequested before the run.
class AbortingProgress : public ProgressAbortDelegate
{
};

TEST(ScaleRectTest, EveryEdgeIsScaledAndRoundedHalfUp)
{
    EXPECT_EQ(ScaleRect(IntRect(10, 20, 110, 70), 0.5, 2.0), IntRect(5, 40, 55, 140));
    // The edges become 0.5, 1.5, 2.5 and 3.5, and each half goes up: 1, 2, 3, 4.
    EXPECT_EQ(ScaleRect(IntRect(1, 3, 5, 7), 0.5, 0.5), IntRect(1, 2, 3, 4));
    // Up means towards positive infinity for negative edges too: -1.5 gives -1 and -0.5 gives 0.
    // Rounding halves away from zero would give -2 and -1 and shift rectangles left of or above
    // the origin.
    EXPECT_EQ(ScaleRect(IntRect(-3, -1, 0, 1), 0.5, 0.5), IntRect(-1, 0, 0, 1));
}

// The quarter turns and the two diagonal mirrors (transposed 5, transversed 7)
// exchange width and height.
TEST(ScaleFactorsForOrientationTest, CodesThatExchangeTheSidesSwapTheTargetSides)
{
    const IntRect from(0, 0, 400, 300);
    const IntRect to(0, 0, 200, 100);
    // 0 and 9 lie outside the Exif codes 1 to 8 and must behave like an upright image.
    for (int code = 0; code <= 9; ++code) {
        const std::pair<double, double> factors = ScaleFactorsForOrientation(from, to, code);
        if (code >= 5 && code <= 8) {
            // With the sides exchanged, the source width 400 meets the target height 100, giving
            // 0.25, and the source height 300 meets the target width 200.
            EXPECT_DOUBLE_EQ(factors.first, 0.25) << code;
            EXPECT_DOUBLE_EQ(factors.second, 200.0 / 300.0) << code;
        } else {
            EXPECT_DOUBLE_EQ(factors.first, 0.5) << code;
            EXPECT_DOUBLE_EQ(factors.second, 100.0 / 300.0) << code;
        }
    }
    // An empty source rectangle gives zero factors instead of a division by its zero width and
    // height.
    EXPECT_EQ(ScaleFactorsForOrientation(IntRect(), to, 1), std::make_pair(0.0, 0.0));
}

TEST(RunResizePipelineTest, FrameEqualToTheSourceCopiesTheTargetArea)
{
    const IntRect area(0, 0, 4, 4);
    const BufferPtr source = makeImage(area, 1);
    // The target keeps its place in the source's coordinates: the copy's area starts at (1, 1),
    // and the same x and y address the same pixel in both buffers. Pixel (2, 1) has 19 in channel
    // 1 on both sides.
    const BufferPtr copy = RunResizePipeline(source, area, area, IntRect(1, 1, 3, 3), 2, nullptr);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->area, IntRect(1, 1, 3, 3));
    EXPECT_EQ(copy->maxValue, source->maxValue);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            EXPECT_EQ(*TypedSample<unsigned char>(*copy, x, y, 1), *TypedSample<unsigned char>(*source, x, y, 1));
}

TEST(RunResizePipelineTest, CopyBeyondTheSourceFails)
{
    const IntRect area(0, 0, 4, 4);
    // The target reaches to 6 in a source that ends at 4. The request fails as a whole; it is not
    // clipped to the part that exists.
    EXPECT_FALSE(RunResizePipeline(makeImage(area, 1), area, area, IntRect(2, 2, 6, 6), 1, nullptr));
    EXPECT_FALSE(RunResizePipeline(nullptr, area, area, area, 1, nullptr));
}

TEST(RunResizePipelineTest, OtherFramesRunThePipeline)
{
    const IntRect area(0, 0, 4, 4);
    const BufferPtr half = RunResizePipeline(makeImage(area, 2), area, IntRect(0, 0, 2, 2), IntRect(0, 0, 2, 2), 2,
                                             nullptr);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->area, IntRect(0, 0, 2, 2));
    EXPECT_EQ(half->bytesPerSample, 2);
}

TEST(RunInputPipelineTest, SourceBecomesUprightSixteenBitProPhoto)
{
    // The source is stored 4 wide and 2 high with code 6. The first frame passed has that stored
    // shape, while the target area has the upright shape, 2 wide and 4 high.
    const IntRect area(0, 0, 4, 2);
    const BufferPtr input = RunInputPipeline(makeImage(area, 1, 6), area, IntRect(0, 0, 4, 2), IntRect(0, 0, 2, 4),
                                             MediaParams(), 1, nullptr);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->bytesPerSample, 2);
    // 16-bit results of the input run have white at 32768, not at 65535, so code that scales their
    // samples has to read maxValue.
    EXPECT_EQ(input->maxValue, 32768);
    EXPECT_EQ(input->organization.colorSpace, ColorManager::kProPhotoRGB);
    EXPECT_EQ(OrientationOf(input->organization), 1);
    EXPECT_EQ(input->area, IntRect(0, 0, 2, 4));
}

// An RGB profile whose tables serve only the relative colorimetric intent.
PixelOrganization::ProfileDataPtr colorimetricOnlyProfile()
{
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigDisplayClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigLabData);
    // AToB1 and BToA1 are the relative colorimetric tables in an ICC profile. The perceptual pair,
    // AToB0 and BToA0, is left out on purpose, as its absence is what the host case below depends
    // on.
    for (cmsTagSignature tag : {cmsSigAToB1Tag, cmsSigBToA1Tag}) {
        cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
        // Passing null for the curves makes lcms use identity curves, so the table is valid but
        // changes nothing.
        cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
        cmsWriteTag(profile, tag, lut);
        // cmsWriteTag stores its own duplicate, so the pipeline still belongs to this function and
        // is freed in each round.
        cmsPipelineFree(lut);
    }
    return iccProfileBytes(profile);
}

// Standalone, every source comes into ProPhoto; as a host's editor, a source
// whose profile cannot convert perceptually both ways keeps its colour space.
TEST(RunInputPipelineTest, AsAHostsEditorOnlyAPerceptualProfileIsConverted)
{
    const IntRect area(0, 0, 4, 2);
    const struct {
        int launchMode;
        bool embedded;
        int colorSpace;
    } cases[] = {
        {AppEnvironment::kStandaloneLaunchMode, true, ColorManager::kProPhotoRGB},
        {AppEnvironment::kHostLaunchMode, true, PixelOrganization::kColorSpaceEmbeddedProfile},
        {AppEnvironment::kHostLaunchMode, false, ColorManager::kProPhotoRGB},
    };
    for (const auto& c : cases) {
        // The lambda refers to c, an element of the local table, so it is valid only while this
        // test runs.
        AppEnvironment::instance().setLaunchModeQuery([&c] { return c.launchMode; });
        BufferPtr source = makeImage(area, 2);
        // Without an embedded profile the source stays plain sRGB, which is converted to ProPhoto
        // in host mode as well.
        if (c.embedded)
            source->organization.SetEmbeddedProfile(colorimetricOnlyProfile());
        const BufferPtr input = RunInputPipeline(source, area, area, area, MediaParams(), 1, nullptr);
        ASSERT_TRUE(input) << c.launchMode << c.embedded;
        EXPECT_EQ(input->organization.colorSpace, c.colorSpace) << c.launchMode << c.embedded;
    }
    // AppEnvironment outlives the test, so the query is removed before the table it refers to goes
    // away; later tests then also see the usual launch mode.
    AppEnvironment::instance().setLaunchModeQuery(nullptr);
}

TEST(RunResizePipelinesTest, ResultsLineUpWithTheFramesOrThereAreNone)
{
    const IntRect area(0, 0, 4, 4);
    const BufferPtr source = makeImage(area, 1);
    const QList<IntRect> frames = {area, area};

    const QList<BufferPtr> both = RunResizePipelines(source, area, frames, {area, IntRect(0, 0, 2, 2)}, 1, nullptr);
    // The size is asserted first because at(1) needs a second entry. Entry i of the result belongs
    // to frame i.
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both.at(1)->area, IntRect(0, 0, 2, 2));

    // Two frames with one target area cannot be paired, so nothing is returned, not even the first
    // image.
    EXPECT_TRUE(RunResizePipelines(source, area, frames, {area}, 1, nullptr).isEmpty());
    // The first entry fails: the second must not take its place.
    EXPECT_TRUE(RunResizePipelines(source, area, frames, {IntRect(3, 3, 8, 8), area}, 1, nullptr).isEmpty());

    auto aborted = std::make_shared<AbortingProgress>();
    aborted->SetAbortRequested(true);
    EXPECT_TRUE(RunResizePipelines(source, area, frames, {area, area}, 1, aborted).isEmpty());
}

struct OutputCase
{
    int sourceBytes;
    // With a maximum of 0 the kind can decide the sample size: a 16-bit source gives 16 bits for
    // kind 0 but 8 bits for kind 3.
    int kind;
    // 0 leaves the choice to the run, which then goes by source and kind; any other value is the
    // wanted white level.
    int maxValue;
    int bytesPerSample;
    int resultMax;
};

class RunOutputPipelineTest : public ::testing::TestWithParam<OutputCase>
{
};

TEST_P(RunOutputPipelineTest, MaximumChoosesTheSampleSize)
{
    const OutputCase c = GetParam();
    const IntRect area(0, 0, 3, 2);
    const BufferPtr source = makeImage(area, c.sourceBytes);
    PixelOrganization target(source->organization);
    ColorManager::ColorProfilePtr outputProfile = ColorManager::sRGBProfile();
    // Source and target are both sRGB here, so the cases differ only in sample format.
    const BufferPtr result = RunOutputPipeline(source, area, c.kind, c.maxValue, target, outputProfile, 1, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytesPerSample, c.bytesPerSample);
    EXPECT_EQ(result->maxValue, c.resultMax);
    EXPECT_EQ(result->area, area);
}

// A maximum up to 255 is stored in one byte. 300 needs two, and the result keeps 300 as its
// maximum; it is not widened to 65535.
INSTANTIATE_TEST_SUITE_P(Maxima, RunOutputPipelineTest,
                         ::testing::Values(OutputCase{2, 0, 0, 2, 65535}, OutputCase{2, 0, 300, 2, 300},
                                           OutputCase{2, 3, 0, 1, 255}, OutputCase{1, 0, 0, 1, 255},
                                           OutputCase{2, 0, 255, 1, 255},
                                           // A float source without maximum gets 16 bits, not 0 in one byte.
                                           OutputCase{4, 0, 0, 2, 65535}));

TEST(RunOutputPipelineProfileTest, SourceOwnProfileConvertsOnlyTheFormat)
{
    const IntRect area(0, 0, 3, 2);
    const BufferPtr source = makeImage(area, 2);
    ColorManager::ColorProfilePtr outputProfile = ColorManager::instance().profileFor(source->organization);
    ASSERT_TRUE(outputProfile);
    const BufferPtr result =
        RunOutputPipeline(source, area, 0, 255, source->organization, outputProfile, 1, false);
    ASSERT_TRUE(result);
    ASSERT_TRUE(outputProfile);
    // After the run outputProfile still points to an object, but one without a profile. Callers
    // must therefore test hasProfile() as well as the pointer.
    EXPECT_FALSE(outputProfile->hasProfile());
}

// ProPhoto colours into sRGB with the gamut compression: greys, a skin tone
// and a green beyond sRGB's that is not bright come out as the plain
// conversion gives them (within a 16-bit code's rounding); a saturated red
// at three levels, which the plain conversion flattens at the top, keeps
// below it, brighter where it was brighter and still red.
TEST(RunOutputPipelineProfileTest, CompressedGamutKeepsWhatSRGBHoldsAndShadesBrightReds)
{
    PixelOrganization proPhoto(ColorModelRGB, 3, false);
    proPhoto.SetColorSpace(ColorManager::kProPhotoRGB);
    // ProPhoto gamma 1.8 codes.
    const uint16_t pixels[][3] = {{8000, 8000, 8000},   {40000, 40000, 40000}, {30000, 26000, 22000},
                                  {12000, 40000, 12000}, {44000, 8000, 5000},  {52000, 10000, 6000},
                                  {60000, 12000, 7000}};
    const int count = int(sizeof(pixels) / sizeof(pixels[0]));
    const IntRect area(0, 0, count, 1);
    auto source = std::make_shared<BFImageBuffer>(proPhoto, area, 2);
    // The codes reach 60000, so white has to be 65535; with 32768, the maximum of the input run's
    // results, several pixels would lie above white.
    source->maxValue = 65535;
    for (int x = 0; x < count; ++x)
        for (int c = 0; c < 3; ++c)
            *TypedSample<uint16_t>(*source, x, 0, c) = pixels[x][c];
    PixelOrganization sRGB(ColorModelRGB, 3, false);
    sRGB.SetColorSpace(ColorManager::kSRGB);
    ColorManager::ColorProfilePtr plainProfile = ColorManager::instance().profileFor(sRGB);
    // Each run gets a pointer variable of its own, set before the first run, so the second starts
    // from the sRGB profile even if the first replaces its variable.
    ColorManager::ColorProfilePtr compressedProfile = plainProfile;
    const BufferPtr plain = RunOutputPipeline(source, area, 0, 65535, sRGB, plainProfile, 1, false);
    const BufferPtr compressed = RunOutputPipeline(source, area, 0, 65535, sRGB, compressedProfile, 1, false, true);
    ASSERT_TRUE(plain && compressed);
    auto at = [](const BufferPtr& b, int x, int c) { return int(*TypedSample<uint16_t>(*b, x, 0, c)); };
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(at(compressed, x, c), at(plain, x, c), 2) << x << "," << c;
    // The plain conversion clips the two brighter reds to the same top value. This confirms that
    // the pixels really lie beyond sRGB, without which the ordering checks below would prove
    // little.
    EXPECT_EQ(at(plain, 5, 0), 65535);
    EXPECT_EQ(at(plain, 6, 0), 65535);
    EXPECT_LT(at(compressed, 4, 0), at(compressed, 5, 0));
    EXPECT_LT(at(compressed, 5, 0), at(compressed, 6, 0));
    EXPECT_LT(at(compressed, 6, 0), 65535);
    // Compression may lower red but must not wash it out towards grey, so red has to stay above
    // three times green and three times blue.
    for (int x = 4; x < count; ++x) {
        EXPECT_GT(at(compressed, x, 0), 3 * at(compressed, x, 1)) << x;
        EXPECT_GT(at(compressed, x, 0), 3 * at(compressed, x, 2)) << x;
    }
}

// A grey image written with a grey profile of its own: linear grey into a
// gamma 2.2 grey comes out through the two tone curves, not refused as RGB.
TEST(RunOutputPipelineProfileTest, GreyTargetGetsAGreyTransform)
{
    const auto greyProfile = [](double gamma) {
        cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
        cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
        // The profile holds its own duplicate of the curve, so the curve can be freed before the
        // profile is turned into bytes.
        cmsFreeToneCurve(curve);
        return iccProfileBytes(profile);
    };
    PixelOrganization linearGrey(ColorModelGray, 1, false);
    linearGrey.SetEmbeddedProfile(greyProfile(1.0));
    PixelOrganization gammaGrey(ColorModelGray, 1, false);
    gammaGrey.SetEmbeddedProfile(greyProfile(2.2));

    const uint8_t codes[] = {0, 32, 128, 255};
    const IntRect area(0, 0, 4, 1);
    auto source = std::make_shared<BFImageBuffer>(linearGrey, area, 1);
    source->maxValue = 255;
    for (int x = 0; x < 4; ++x)
        *TypedSample<uint8_t>(*source, x, 0, 0) = codes[x];
    ColorManager::ColorProfilePtr outputProfile = ColorManager::instance().profileFor(gammaGrey);
    // A wrapper without a profile would not be enough here, since the test needs a real conversion
    // between two grey curves.
    ASSERT_TRUE(outputProfile && outputProfile->hasProfile());

    const BufferPtr result = RunOutputPipeline(source, area, 0, 255, gammaGrey, outputProfile, 1, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->organization.colorModel, ColorModelGray);
    // The source is linear, so the expected code is 255 * (v / 255)^(1 / 2.2): 32 becomes 99 and
    // 128 becomes 186, while 0 and 255 stay. A copy without conversion would miss the two middle
    // values by far more than the tolerance of 1.
    for (int x = 0; x < 4; ++x)
        EXPECT_NEAR(int(*TypedSample<uint8_t>(*result, x, 0, 0)), std::lround(255.0 * std::pow(codes[x] / 255.0, 1 / 2.2)),
                    1)
            << int(codes[x]);
}

}  // namespace

/*
 * Drives BasicDetailStage through whole renders and checks its helper functions against numbers
 * worked out by hand. Render puts an image into the run's parameters and calls Process; the tests
 * then read the image left in currentOutput and the statistics and tables that the stage keeps as
 * members. A later render on the same stage can replace those members, so they are read before the
 * next one. Settings live in TestRun and carry over between the renders of a test. Strip counts
 * are compared with a fresh run and stage for each count.
 */
#include "BasicDetailStage.h"

#include "CameraTestImages.h"
#include "DetailTestImages.h"
#include "DetailTestStage.h"
#include "Dng1dIdentity.h"
#include "DummyProgressUpdateSink.h"
#include "LumivaneRenderPipeline.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace detailtest;

namespace {

IntRect const kFull(0, 0, 64, 48);

// A table of x^2 over 0..1.
CurveTable Square()
{
    // 4096 intervals need 4097 values, the last one at x = 1. inverseWidth has to match 1 /
    // (maximum - minimum), which is 1 here.
    CurveTable t;
    t.minimum = 0.0f;
    t.maximum = 1.0f;
    t.inverseWidth = 1.0f;
    for (int i = 0; i <= 4096; ++i)
        t.values.push_back(float(i) / 4096.0f * float(i) / 4096.0f);
    return t;
}

// A textured image tagged with colour space 1003, the one the stage's output is expected to carry.
// The optional opacity cycles through 0, 0.25, 0.5, 0.75 and 1, so a shifted row or column would
// show.
BFImageBufferPtr ProPhotoInput(IntRect const& area, bool alpha = false)
{
    BFImageBufferPtr image = MakeTextured(area, 3, alpha);
    image->organization.SetColorSpace(1003);
    if (alpha)
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                At(*image, x, y, 3) = float((x + y) % 5) / 4.0f;
    return image;
}

BFResult Render(TestRun& run, BasicDetailStage& stage, BFImageBufferPtr input)
{
    run.parameters.currentInput = std::move(input);
    // Clears the result of an earlier render on the same run, so that an output found afterwards
    // comes from this call.
    run.parameters.currentOutput.reset();
    return stage.Process(run.parameters, std::make_shared<DummyProgressUpdateSink>(), run.cache);
}

}  // namespace

TEST(BasicDetailStage, CurvesKeepTheHue)
{
    CurveTable const t = Square();
    struct Case
    {
        float r, g, b;
    };
    // Every ordering of the case table, ties included.
    Case const cases[] = {{0.8f, 0.5f, 0.2f}, {0.5f, 0.2f, 0.8f}, {0.8f, 0.2f, 0.5f}, {0.8f, 0.4f, 0.4f},
                          {0.5f, 0.8f, 0.2f}, {0.2f, 0.5f, 0.8f}, {0.2f, 0.8f, 0.5f}, {0.6f, 0.6f, 0.6f}};
    for (Case const& c : cases)
    {
        float r = 0.0f, g = 0.0f, b = 0.0f;
        // The curve is applied to the largest and the smallest channel, and the middle one keeps
        // its relative place between them. For (0.8, 0.5, 0.2) the ends become 0.64 and 0.04, and
        // the middle, halfway before, becomes 0.34 and not 0.5 * 0.5 = 0.25.
        ApplyCurvePreservingHue(t, r, g, b, c.r, c.g, c.b);
        float const in[3] = {c.r, c.g, c.b};
        float const out[3] = {r, g, b};
        int const hi = int(std::max_element(in, in + 3) - in);
        int const lo = int(std::min_element(in, in + 3) - in);
        EXPECT_NEAR(out[hi], in[hi] * in[hi], 1e-4f);
        EXPECT_NEAR(out[lo], in[lo] * in[lo], 1e-4f);
        // Equal channels have no span to divide by, so a grey is checked for staying grey instead.
        if (in[hi] > in[lo])
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR((out[k] - out[lo]) / (out[hi] - out[lo]), (in[k] - in[lo]) / (in[hi] - in[lo]), 1e-5f)
                    << c.r << " " << c.g << " " << c.b;
        else
            EXPECT_TRUE(r == g && g == b);
    }
    // Outside the domain the end pair is extended.
    EXPECT_NEAR(t.Lookup(2.0f), 1.0f + 1.0f * (2.0f - 1.0f) * (1.0f - (4095.0f / 4096.0f) * (4095.0f / 4096.0f)) * 4096.0f,
                1e-3f);
}

TEST(BasicDetailStage, ClippedCameraValuesKeepTheirColour)
{
    float const white[3] = {0.5f, 0.8f, 0.5f};
    float c[3] = {0.5f, 1.2f, 0.4f};
    // Green exceeds its white by 1.2 / 0.8 = 1.5. The other two channels are raised by that
    // factor, 0.5 to 0.75 and 0.4 to 0.6, while green keeps its value.
    BasicDetailStage::RebuildHighlights(c, white);
    EXPECT_NEAR(c[0], 0.75f, 1e-6f);
    EXPECT_NEAR(c[1], 1.2f, 1e-6f);
    EXPECT_NEAR(c[2], 0.6f, 1e-6f);
    // The ratios to white are 0.8, 0.875 and 0.6. None is above 1, so the pixel has to come back
    // bit for bit.
    float below[3] = {0.4f, 0.7f, 0.3f};
    BasicDetailStage::RebuildHighlights(below, white);
    EXPECT_EQ(below[0], 0.4f);
    EXPECT_EQ(below[2], 0.3f);
}

TEST(BasicDetailStage, LuminanceCurveIsStraightWithoutShadowsAndHighlights)
{
    BasicDetailStatistics st;
    st.minimum = 0.05f;
    st.maximum = 0.9f;
    st.mean = 0.4f;
    // The tolerance grows with u: the curve may stray from the identity by a fifth of the value.
    // The exact point is the one at the mean, checked next.
    for (float u : {0.1f, 0.3f, 0.5f, 0.7f})
        EXPECT_NEAR(BasicDetailStage::LuminanceCurve(st, 0.0f, 0.0f, u), u, 0.2f * u);
    // x1 = mean, y1 = x1: the first point is fixed.
    EXPECT_NEAR(BasicDetailStage::LuminanceCurve(st, 0.0f, 0.0f, 0.4f), 0.4f, 1e-6f);
    // Lifted shadows raise the first point.
    EXPECT_GT(BasicDetailStage::LuminanceCurve(st, 0.5f, 0.0f, 0.4f), 0.45f);
    // A segment of no width is no division by zero.
    st.percentiles[14] = st.mean;
    EXPECT_TRUE(std::isfinite(BasicDetailStage::LuminanceCurve(st, 0.0f, 0.0f, 0.4f)));
}

TEST(BasicDetailStage, SwitchedOffLeavesNoOutput)
{
    TestRun run(kFull);
    // With these three switches off the stage has nothing to do. It still returns code 0, so a
    // caller has to look at currentOutput to learn whether an image was made.
    run.set("BScn", false);
    run.set("CFsh", false);
    run.set("CFnr", false);
    BasicDetailStage stage(nullptr, 0, false);
    EXPECT_EQ(Render(run, stage, ProPhotoInput(kFull)).code, 0);
    EXPECT_FALSE(run.parameters.currentOutput);
    // The third constructor argument makes the stage deliver an image even when the settings ask
    // for no work.
    BasicDetailStage always(nullptr, 0, true);
    EXPECT_EQ(Render(run, always, ProPhotoInput(kFull)).code, 0);
    EXPECT_TRUE(run.parameters.currentOutput);
    // 1.1 is the cost with the switches off; the four settings below add 17 to it.
    EXPECT_DOUBLE_EQ(stage.RelativeCost(run.parameters), 1.1);
    run.set("CFsh", true);
    run.set("CFdg", 40);
    run.set("BScn", true);
    run.set("CFcl", 30);
    EXPECT_DOUBLE_EQ(stage.RelativeCost(run.parameters), 18.1);
}

TEST(BasicDetailStage, OutputIsIdenticalAtEveryStripCount)
{
    BFImageBufferPtr reference;
    // The render with one strip comes first and serves as the reference. The others must match it
    // exactly in four channels, opacity included, so no result may depend on where the strips are
    // cut.
    for (int strips : {1, 3, 8})
    {
        TestRun run(kFull, strips);
        run.set("BScn", true);
        run.set("CFcs", 40);
        run.set("CFch", -30);
        BasicDetailStage stage(nullptr, 0, false);
        BFImageBufferPtr input = ProPhotoInput(kFull, true);
        // The input gets a profile so that its absence from the output means something: the result
        // is described by colour space 1003 alone.
        input->organization.SetEmbeddedProfile(std::make_shared<PixelOrganization::ProfileData>(16, 0));
        ASSERT_EQ(Render(run, stage, input).code, 0);
        BFImageBufferPtr out = run.parameters.currentOutput;
        ASSERT_TRUE(out);
        EXPECT_EQ(out->organization.colorSpace, 1003);
        EXPECT_FALSE(out->organization.iccProfile);
        EXPECT_EQ(At(*out, 9, 4, 3), At(*input, 9, 4, 3));  // opacity carried over
        for (int y = 0; y < kFull.bottom; ++y)
            for (int x = 0; x < kFull.right; ++x)
                ASSERT_TRUE(std::isfinite(At(*out, x, y, 0)));
        if (!reference)
            reference = out;
        else
            EXPECT_TRUE(SameSamples(*reference, *out, 4)) << strips;
    }
}

TEST(BasicDetailStage, UniformAndGreyImagesStayFiniteAndGrey)
{
    TestRun run(kFull, 3);
    run.set("BScn", true);
    run.set("CFcs", 40);
    BasicDetailStage stage(nullptr, 0, false);
    BFImageBufferPtr input = MakeFloat(kFull);
    input->organization.SetColorSpace(1003);
    for (int y = 0; y < kFull.bottom; ++y)
        for (int x = 0; x < kFull.right; ++x)
            for (int c = 0; c < 3; ++c)
                At(*input, x, y, c) = 0.4f;
    ASSERT_EQ(Render(run, stage, input).code, 0);
    BFImageBufferPtr out = run.parameters.currentOutput;
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_TRUE(std::isfinite(At(*out, 5, 5, c)));
        // Exact equality is intended: a grey input must not pick up even a rounding error's worth
        // of colour.
        EXPECT_EQ(At(*out, 5, 5, c), At(*out, 5, 5, 0));
    }
    // With minimum equal to maximum there is no width to spread a histogram over, and each
    // percentile falls back to the minimum.
    for (float p : stage.statistics.percentiles)
        EXPECT_EQ(p, stage.statistics.minimum);
}

// Two tones closer than a millionth still spread over the histogram (the
// levels up to one half lie in its first bin, the others in its last), and
// the luminance and soft-clip tables span their minimum to maximum.
TEST(BasicDetailStage, NearlyUniformImagesTakeTheirPercentilesFromTheHistogram)
{
    TestRun run(kFull, 3);
    run.set("BScn", true);
    BasicDetailStage stage(nullptr, 0, false);
    BFImageBufferPtr input = MakeFloat(kFull);
    input->organization.SetColorSpace(1003);
    // Two representable steps above 0.4, about 6e-8: enough for a distinct value, far less than
    // the millionth checked below.
    float const upper = std::nextafter(std::nextafter(0.4f, 1.0f), 1.0f);
    for (int y = 0; y < kFull.bottom; ++y)
        for (int x = 0; x < kFull.right; ++x)
            for (int c = 0; c < 3; ++c)
                At(*input, x, y, c) = x < kFull.right / 2 ? 0.4f : upper;
    ASSERT_EQ(Render(run, stage, input).code, 0);
    BasicDetailStatistics const& st = stage.statistics;
    float const lo = st.minimum;
    float const hi = st.maximum;
    // Guards the test itself: if both tones came out with one luminance, this would be the uniform
    // case again.
    ASSERT_GT(hi, lo);
    ASSERT_LE(hi - lo, 1e-6f);
    // Position of bin j when 256 bins span minimum to maximum, with bin 0 at lo and bin 255 at hi.
    auto binX = [lo, hi](int j) { return lo + float(j) / 255.0f * (hi - lo); };
    for (size_t k = 0; k < BasicDetailStatistics::kLevels.size(); ++k)
    {
        float const level = BasicDetailStatistics::kLevels[k];
        // Half of the pixels lie in the first bin, so levels up to 0.5 share one value just above
        // lo. Higher levels are interpolated between the last two bins: 0.995 lies 0.495 / 0.5 =
        // 0.99 of the way from bin 254 to bin 255.
        float const expected = level <= 0.5f ? lo + 0.005f * (hi - lo)
                                             : binX(254) + (binX(255) - binX(254)) * (level - 0.5f) / 0.5f;
        EXPECT_FLOAT_EQ(st.percentiles[k], expected) << level;
    }
    for (CurveTable const* table : {&stage.luminanceTable, &stage.softClipTable})
    {
        EXPECT_EQ(table->minimum, lo);
        EXPECT_EQ(table->maximum, hi);
        // The width enters as it is. A lower limit on it would give a smaller inverse and fail
        // here.
        EXPECT_EQ(table->inverseWidth, 1.0f / (hi - lo));
    }
    EXPECT_EQ(stage.luminanceTable.values.size(), 4097u);
}

TEST(BasicDetailStage, AbortAndOutOfMemory)
{
    TestRun run(kFull, 8);
    run.set("BScn", true);
    BasicDetailStage stage(nullptr, 0, false);
    AbortAfter abort(1);
    // The parameters hold a plain pointer, so the tester has to live until Render returns.
    run.parameters.abortTester = &abort;
    EXPECT_EQ(Render(run, stage, ProPhotoInput(kFull)).code, 1);
    // No later group ran: the statistics are still the defaults.
    EXPECT_EQ(stage.statistics.maximum, 1.0f);
    OutOfMemoryAfter oom(1);
    run.parameters.abortTester = &oom;
    // Running out of memory has a code of its own, -108, distinct from the 1 of an abort. The run
    // and the stage are the ones that were just aborted.
    EXPECT_EQ(Render(run, stage, ProPhotoInput(kFull)).code, -108);
}

TEST(BasicDetailStage, CameraDataAndAFirstGreyRun)
{
    TestRun run(kFull, 3);
    run.set("BScn", true);
    // A grey camera image on a fresh stage: the default tables are built.
    BasicDetailStage fresh(nullptr, 0, false);
    ASSERT_EQ(Render(run, fresh, CameraInput(kFull, 1)).code, 0);
    EXPECT_TRUE(fresh.cameraInput);
    EXPECT_FALSE(fresh.forwardToneTable.IsEmpty());
    BFImageBufferPtr grey = run.parameters.currentOutput;
    ASSERT_TRUE(grey);
    EXPECT_TRUE(std::isfinite(At(*grey, 3, 3, 0)));

    // Three channels: converted through the camera model, same at every
    // strip count.
    BFImageBufferPtr reference;
    for (int strips : {1, 3, 8})
    {
        TestRun r(kFull, strips);
        r.set("BScn", true);
        r.set("CFte", 20.0);
        BasicDetailStage stage(nullptr, 0, false);
        ASSERT_EQ(Render(r, stage, CameraInput(kFull)).code, 0);
        EXPECT_EQ(r.parameters.currentOutput->organization.colorSpace, 1003);
        // The auxiliary data of the camera image must not travel with the converted picture.
        EXPECT_TRUE(r.parameters.currentOutput->organization.auxData.empty());
        if (!reference)
            reference = r.parameters.currentOutput;
        else
            EXPECT_TRUE(SameSamples(*reference, *r.parameters.currentOutput, 3)) << strips;
    }
}

TEST(BasicDetailStage, SoftClipKneeOnlyForHighlightsAboveOne)
{
    TestRun run(kFull, 3);
    run.set("BScn", true);
    BasicDetailStage stage(nullptr, 0, false);
    ASSERT_EQ(Render(run, stage, ProPhotoInput(kFull)).code, 0);
    EXPECT_LE(stage.statistics.percentiles[14], 1.0f);
    // With the 99.5 % level at or below 1 no knee is needed, and the table has just 3 values.
    EXPECT_EQ(stage.softClipTable.values.size(), 3u);

    // Highlights well above 1: the knee table, which maps the 99.5 %
    // level to 1 and follows the input below 0.8.
    BFImageBufferPtr bright = ProPhotoInput(kFull);
    for (int y = 0; y < kFull.bottom; ++y)
        for (int x = 0; x < kFull.right; ++x)
            for (int c = 0; c < 3; ++c)
                At(*bright, x, y, c) *= 2.5f;
    // The same stage again: the table of 4097 values has to replace the short one from the first
    // render.
    ASSERT_EQ(Render(run, stage, bright).code, 0);
    float const c995 = stage.statistics.percentiles[14];
    ASSERT_GT(c995, 1.0f);
    EXPECT_EQ(stage.softClipTable.values.size(), 4097u);
    CurveTable const& knee = stage.softClipTable;
    for (size_t i = 0; i < knee.values.size(); i += 64)
    {
        float const x = knee.minimum + (knee.maximum - knee.minimum) * float(i) / 4096.0f;
        if (x <= 0.65f)
        {
            EXPECT_NEAR(knee.values[i], x, 1e-5f) << x;
        }
        // The knee never lifts a value above 1 unless the input itself was higher.
        EXPECT_LE(knee.values[i], std::max(x, 1.0f) + 1e-5f);
    }
    EXPECT_NEAR(stage.softClipTable.Lookup(c995), 1.0f, 1e-3f);
}

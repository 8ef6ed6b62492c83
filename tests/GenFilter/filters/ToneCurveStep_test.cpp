/*
 * Tests when the tone curve step is needed, what its run returns and leaves in the image, and how
 * slider values become tone factors. The step tests share a fixture that puts sliders into an edit
 * by four-character key; the static checks and the run then read the same render record. Where the
 * image must stay unchanged, a copy is taken before the run and compared sample by sample.
 */
#include "ToneCurveStep.h"

#include "ActiveItemRenderCacheInterface.h"
#include "AutoAnalysis.h"
#include "BFImageBuffer.h"
#include "FourCharCode.h"

#include "CreativeTestImages.h"

#include <gtest/gtest.h>

namespace {

// The member image and the record's currentInput are the same buffer, so a test sees through image
// whatever a run does to its input.
struct Step
{
    Step()
    {
        setup.setArea(IntRect(0, 0, 32, 16));
        image = creativetest::makeImage(IntRect(0, 0, 32, 16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                creativetest::setPixel(*image, x, y, 0.1f * float(x % 7), 0.5f, 0.9f);
        setup.parameters.currentInput = image;
    }
    void set(char const (&key)[5], QVariant const& value) { setup.edit.setValue(fourCharCode(key), value); }
    bool run()
    {
        // Step, analysis and cache are new for each run; only the record, the edit and the image
        // carry over between runs.
        ToneCurveStep step(new AutoAnalysis);
        ActiveItemRenderCacheInterface cache;
        return step.Run(setup.parameters, nullptr, cache, nullptr, nullptr);
    }
    creativetest::RenderSetup setup;
    BFImageBufferPtr image;
};

TEST(ToneCurveStep, NeutralSlidersNeedNothing)
{
    Step s;
    auto const before = creativetest::makeImage(s.image->area);
    // makeImage fills with zeros, so the pixels have to be copied over for the comparison to mean
    // anything.
    before->CopyFrom(before->area, *s.image);
    EXPECT_FALSE(ToneCurveStep::IsNeeded(s.setup.parameters));
    EXPECT_EQ(ToneCurveStep::RequiredMargin(s.setup.parameters, false), 0);
    EXPECT_TRUE(s.run());
    EXPECT_EQ(creativetest::firstDifference(*before, *s.image, 3), -1);
}

TEST(ToneCurveStep, NeedTest)
{
    Step s;
    s.set("20hi", -30.0);
    EXPECT_TRUE(ToneCurveStep::IsNeeded(s.setup.parameters));
    // The slider still stands at -30, so BScn alone turns the need off here.
    s.set("BScn", false);
    EXPECT_FALSE(ToneCurveStep::IsNeeded(s.setup.parameters));
    s.set("BScn", true);
    s.setup.parameters.kind = 12;
    EXPECT_FALSE(ToneCurveStep::IsNeeded(s.setup.parameters));
    // An auto-analysis request never tone-maps, so the step succeeds.
    EXPECT_TRUE(s.run());
    s.setup.parameters.kind = 0;
    // Dynamic contrast alone is a tone-scale gain too; tiny slider values
    // inside the factor dead zone are not.
    s.set("20hi", 0.0);
    s.set("DynC", 20.0);
    EXPECT_TRUE(ToneCurveStep::IsNeeded(s.setup.parameters));
    s.set("DynC", 1.0);
    EXPECT_FALSE(ToneCurveStep::IsNeeded(s.setup.parameters));
}

TEST(ToneCurveStep, FailuresAreReported)
{
    Step s;
    s.setup.parameters.currentInput.reset();
    EXPECT_FALSE(s.run());

    // A needed tone mapping of a tile it cannot take (neither linear ProPhoto
    // nor RLSE) is a failure, image untouched.
    Step t;
    t.set("20sh", 50.0);
    auto const before = creativetest::makeImage(t.image->area);
    before->CopyFrom(before->area, *t.image);
    EXPECT_FALSE(t.run());
    EXPECT_EQ(creativetest::firstDifference(*before, *t.image, 3), -1);
}

TEST(AutoAnalysis, SliderModel)
{
    creativetest::RenderSetup setup;
    setup.edit.setValue(fourCharCode("20bl"), -100.0);
    setup.edit.setValue(fourCharCode("20wh"), 100.0);
    setup.edit.setValue(fourCharCode("20sh"), 50.0);
    auto analysis = std::make_unique<AutoAnalysis>();
    analysis->load_Sliders(setup.edit);
    EXPECT_TRUE(analysis->update_ToneFactors());
    // The expected factors fit 2 to the power of slider / 100: -100 gives 0.5, 100 gives 2 and 50
    // gives 1.41421. The highlights slider is not set, so its factor is exactly 1.
    EXPECT_FLOAT_EQ(analysis->blacksFactor, 0.5f);
    EXPECT_FLOAT_EQ(analysis->whitesFactor, 2.0f);
    EXPECT_NEAR(analysis->shadowsFactor, 1.41421f, 1e-5f);
    EXPECT_EQ(analysis->highlightsFactor, 1.0f);

    // Only the saturation slider: still an adjustment.
    creativetest::RenderSetup saturated;
    saturated.edit.setValue(fourCharCode("BAsa"), 30);
    auto other = std::make_unique<AutoAnalysis>();
    other->load_Sliders(saturated.edit);
    EXPECT_TRUE(other->has_Adjustments());
    // Saturation counts as an adjustment but moves no tone factor, so the update returns false and
    // the margin is 0.
    EXPECT_FALSE(other->update_ToneFactors());
    EXPECT_EQ(other->calc_ToneMargin(IntRect(0, 0, 10, 10), false, 1.0f), 0);
}

}  // namespace

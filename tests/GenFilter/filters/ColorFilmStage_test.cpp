/*
 * Checks which passes the colour film and the black-and-white stage ask for, and what
 * LumivaneRenderStage reports as their relative cost. The tests switch settings on step by step
 * within one setup, so each expected cost builds on the settings made before it.
 */
#include "ColorFilmStage.h"

#include "BlackAndWhiteStage.h"
#include "CreativeTestImages.h"
#include "FourCharCode.h"
#include "LumivaneRenderStage.h"

#include <gtest/gtest.h>

using namespace creativetest;

namespace {

class ColorFilmStageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setup.setArea(IntRect(0, 0, 600, 400));
        // With the display's grain switch on, the grain settings decide about the last pass until
        // a test turns the switch off.
        setup.edit.displayParams().setGrain(true);
    }
    // The array reference takes exactly four letters and the closing zero, so a literal of another
    // length does not compile.
    void set(const char (&code)[5], QVariant const& value) { setup.edit.setValue(fourCharCode(code), value); }
    RenderSetup setup;
    LumivaneRenderStage stage{nullptr, 0};
};

TEST_F(ColorFilmStageTest, StripsNeedAllThree)
{
    set("CFs1", true);
    set("CFs2", true);
    // Two strips out of three count as none, and the first pixel pass depends on that.
    EXPECT_FALSE(ColorFilmStage::stripsActive(setup.edit));
    EXPECT_FALSE(ColorFilmStage::needsFirstPixelPass(setup.edit));
    set("CFs3", true);
    EXPECT_TRUE(ColorFilmStage::stripsActive(setup.edit));
    EXPECT_TRUE(ColorFilmStage::needsFirstPixelPass(setup.edit));
}

TEST_F(ColorFilmStageTest, PassesAndTheirCosts)
{
    // Nothing active: no pass, no cost.
    EXPECT_FALSE(ColorFilmStage::needsSpatialPass(setup.edit));
    EXPECT_FALSE(ColorFilmStage::needsLastPixelPass(stage, setup.parameters));
    EXPECT_EQ(stage.RelativeCost(setup.parameters), 0.0);
    // Infrared without colour contrast is off; the focus blur alone still
    // asks for the neighbourhood pass.
    set("IRen", true);
    set("IRco", 0);
    set("CFbo", 50);
    EXPECT_TRUE(ColorFilmStage::needsSpatialPass(setup.edit));
    EXPECT_DOUBLE_EQ(stage.RelativeCost(setup.parameters), 2.0);
    set("IRco", 30);
    // The colour contrast brings infrared in and adds 0.1 to the 2.0 of the neighbourhood pass.
    EXPECT_DOUBLE_EQ(stage.RelativeCost(setup.parameters), 2.1);
    set("CGst", 50.0);
    EXPECT_TRUE(ColorFilmStage::needsLastPixelPass(stage, setup.parameters));
    // The grain pass adds 1.0: 2.1 + 1.0 = 3.1.
    EXPECT_DOUBLE_EQ(stage.RelativeCost(setup.parameters), 3.1);
    // The display's grain switch off: no grain, no last pass.
    setup.edit.displayParams().setGrain(false);
    EXPECT_FALSE(ColorFilmStage::needsLastPixelPass(stage, setup.parameters));
}

TEST_F(ColorFilmStageTest, BlackAndWhiteCosts)
{
    set("FiMO", fourCharCode("e4bw"));
    EXPECT_TRUE(BlackAndWhiteStage::needsLastPass(setup.edit));
    EXPECT_DOUBLE_EQ(stage.RelativeCost(setup.parameters), 2.0);
    set("CFsa", 20.0);
    EXPECT_TRUE(BlackAndWhiteStage::needsSpatialPass(setup.edit));
    // The neighbourhood pass adds 2.0 to the 2.0 that the last pass costs alone.
    EXPECT_DOUBLE_EQ(stage.RelativeCost(setup.parameters), 4.0);
}

}  // namespace

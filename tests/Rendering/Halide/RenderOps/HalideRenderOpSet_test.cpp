#include "HalideCPURenderOpSet.h"
#include "HalideColorCorrectionOp.h"
#include "HalideLUTWithIntensityOp.h"
#include "RenderOpType.h"

#include <gtest/gtest.h>

class HalideRenderOpSetCreation : public ::testing::TestWithParam<int>
{
};

TEST_P(HalideRenderOpSetCreation, HasNoOperationOfOtherTypes)
{
    HalideCPURenderOpSet set;
    EXPECT_FALSE(set.createOperation(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(UnknownIds, HalideRenderOpSetCreation, ::testing::Values(0, 1, 2, 5, -1, 1000));

TEST(HalideRenderOpSet, CreatesFreshUnconnectedOperationsOfTheKnownTypes)
{
    HalideCPURenderOpSet set;
    auto lut = set.createOperation(RenderOpType::LUTWithIntensity);
    auto again = set.createOperation(RenderOpType::LUTWithIntensity);
    auto correction = set.createOperation(RenderOpType::ColorCorrection);

    ASSERT_TRUE(lut);
    EXPECT_NE(lut, again);
    EXPECT_NE(lut, halideRenderOpPrototypes[RenderOpType::LUTWithIntensity]);
    EXPECT_NE(dynamic_cast<HalideLUTWithIntensityOp*>(lut.get()), nullptr);
    EXPECT_EQ(lut->typeId, 4);
    EXPECT_TRUE(lut->inputs.isEmpty());
    EXPECT_TRUE(lut->outputs.isEmpty());
    EXPECT_FALSE(lut->evaluated);

    ASSERT_TRUE(correction);
    EXPECT_NE(dynamic_cast<HalideColorCorrectionOp*>(correction.get()), nullptr);
    EXPECT_EQ(correction->typeId, 3);
}

TEST(HalideRenderOpSet, ListsThePrototypesInTypeOrder)
{
    HalideCPURenderOpSet set;
    auto const ops = set.operations();
    ASSERT_EQ(ops.size(), 2);
    EXPECT_EQ(ops[0]->typeId, 3);
    EXPECT_EQ(ops[1]->typeId, 4);
    EXPECT_EQ(ops[0], halideRenderOpPrototypes[3]);
    EXPECT_FALSE(ops[0]->evaluated);
    EXPECT_FALSE(ops[1]->evaluated);
}

TEST(HalideColorCorrectionOp, EvaluationChangesNothing)
{
    HalideCPURenderOpSet set;
    auto op = set.createOperation(RenderOpType::ColorCorrection);
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 1, 1), 4);
    *static_cast<float*>(image->Values(0)) = 0.25f;
    op->setInputValue(0, ValueNode(QVariant::fromValue(image)));
    op->setInputValue(1, ValueNode(QVariant::fromValue(static_cast<void*>(nullptr))));
    op->evaluate();

    EXPECT_TRUE(op->evaluated);
    EXPECT_TRUE(op->outputs.isEmpty());
    EXPECT_EQ(*static_cast<float*>(image->Values(0)), 0.25f);
}

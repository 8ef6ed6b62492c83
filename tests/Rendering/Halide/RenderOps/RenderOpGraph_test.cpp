#include "CountingRenderOp.h"
#include "RenderOpDescription.h"
#include "RenderOpType.h"
#include "RenderValueOp.h"

#include <gtest/gtest.h>

namespace
{
ValueNode intValue(int v)
{
    return ValueNode(QVariant(v));
}
}  // namespace

TEST(RenderOpGraph, SettingAHighInputLeavesTheLowerOnesUnconnected)
{
    CountingRenderOp op;
    op.setInputValue(3, intValue(7));

    ASSERT_EQ(op.inputs.size(), 4);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(op.inputs[i].outputIndex, 0);
        EXPECT_FALSE(op.inputs[i].source);
        EXPECT_FALSE(op.inputValue(i).isValid());
    }
    ASSERT_TRUE(op.inputs[3].source);
    EXPECT_EQ(op.inputs[3].source->typeId, RenderOpType::Value);
    EXPECT_EQ(op.inputValue(3).toInt(), 7);
}

TEST(RenderOpGraph, SettingAnInputTwiceKeepsTheSecondValue)
{
    CountingRenderOp op;
    op.setInputValue(0, intValue(1));
    std::weak_ptr<IRenderOp> first = op.inputs[0].source;
    op.setInputValue(0, intValue(2));

    EXPECT_EQ(op.inputs.size(), 1);
    EXPECT_EQ(op.inputValue(0).toInt(), 2);
    EXPECT_TRUE(first.expired());
}

TEST(RenderOpGraph, ValueOperationGivesItsValueForEveryIndexWithItsFlags)
{
    RenderValueOp constant(ValueNode(QVariant(2.5f), true, false));
    for (int index : {0, 1, -1, 1000})
    {
        ValueNode const v = constant.output(index);
        EXPECT_FLOAT_EQ(v.toFloat(), 2.5f) << index;
        EXPECT_TRUE(v.firstFlag());
        EXPECT_FALSE(v.secondFlag());
    }
    EXPECT_FALSE(constant.createInstance());
}

TEST(RenderOpGraph, InputKeepsTheFlagsOfTheGivenValue)
{
    CountingRenderOp op;
    op.setInputValue(0, ValueNode(QVariant(1), false, true));
    EXPECT_FALSE(op.inputValue(0).firstFlag());
    EXPECT_TRUE(op.inputValue(0).secondFlag());
}

TEST(RenderOpGraph, BaseOutputIsInvalid)
{
    RenderValueOp constant(intValue(1));
    EXPECT_FALSE(constant.IRenderOp::output(0).isValid());
}

TEST(RenderOpGraph, EvaluateComputesOnceUntilInvalidated)
{
    CountingRenderOp op;
    EXPECT_FALSE(op.isValid());
    op.setInputValue(0, intValue(5));

    op.evaluate();
    op.evaluate();
    EXPECT_EQ(op.computeCount, 1);
    EXPECT_TRUE(op.isValid());

    op.setInputValue(0, intValue(6));
    op.evaluate();
    EXPECT_EQ(op.computeCount, 1) << "setting an input does not make results stale";

    op.invalidate();
    EXPECT_EQ(op.releaseCount, 1);
    EXPECT_FALSE(op.isValid());
    op.evaluate();
    EXPECT_EQ(op.computeCount, 2);
    EXPECT_EQ(op.output(0).toInt(), 6);
}

TEST(RenderOpGraph, InputReadsTheChosenOutputOfAnotherOperation)
{
    auto producer = std::make_shared<CountingRenderOp>();
    producer->setInputValue(0, intValue(42));
    producer->evaluate();

    CountingRenderOp consumer;
    consumer.inputs.append(RenderOpInput{0, producer});
    consumer.inputs.append(RenderOpInput{1, producer});
    EXPECT_EQ(consumer.inputValue(0).toInt(), 42);
    EXPECT_FALSE(consumer.inputValue(1).isValid());
    EXPECT_FALSE(consumer.inputValue(2).isValid());
    EXPECT_FALSE(consumer.inputValue(-1).isValid());
}

TEST(RenderOpGraph, GraphLivesAsLongAsItsLastOperation)
{
    std::weak_ptr<IRenderOp> producerAlive;
    {
        auto consumer = std::make_shared<CountingRenderOp>();
        {
            auto producer = std::make_shared<CountingRenderOp>();
            producerAlive = producer;
            consumer->inputs.append(RenderOpInput{0, producer});
        }
        EXPECT_FALSE(producerAlive.expired());
    }
    EXPECT_TRUE(producerAlive.expired());
}

struct DescriptionCase
{
    int typeId;
    char const* name;
    QList<int> inputTypes;
    int outputCount;
};

class RenderOpDescriptionTable : public ::testing::TestWithParam<DescriptionCase>
{
};

TEST_P(RenderOpDescriptionTable, ListsNameAndInputKindsWithDefaults)
{
    DescriptionCase const& c = GetParam();
    ASSERT_TRUE(renderOpDescriptions.contains(c.typeId));
    RenderOpDescription const& d = renderOpDescriptions[c.typeId];
    EXPECT_EQ(d.name, QString::fromLatin1(c.name));
    ASSERT_EQ(d.inputs.size(), c.inputTypes.size());
    for (int i = 0; i < c.inputTypes.size(); ++i)
    {
        EXPECT_EQ(d.inputs[i]->userType(), c.inputTypes[i]) << i;
        EXPECT_FALSE(d.inputs[i]->firstFlag());
        EXPECT_FALSE(d.inputs[i]->secondFlag());
    }
    ASSERT_EQ(d.outputs.size(), c.outputCount);
    for (auto const& output : d.outputs)
    {
        EXPECT_EQ(output->userType(), qMetaTypeId<BFImageBufferPtr>());
        EXPECT_FALSE(output->value<BFImageBufferPtr>());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types,
    RenderOpDescriptionTable,
    ::testing::Values(DescriptionCase{0, "", {}, 0},
                      DescriptionCase{3,
                                      "ColorCorrection",
                                      {qMetaTypeId<BFImageBufferPtr>(), int(QMetaType::VoidStar)},
                                      1},
                      DescriptionCase{4,
                                      "LUTWithIntensity",
                                      {qMetaTypeId<BFImageBufferPtr>(),
                                       int(QMetaType::VoidStar),
                                       int(QMetaType::Float),
                                       int(QMetaType::Int)},
                                      1}));

TEST(RenderOpDescriptionTable, HoldsOnlyTheOperationTypes)
{
    EXPECT_EQ(renderOpDescriptions.keys(), (QList<int>{0, 3, 4}));
    EXPECT_STREQ(QMetaType::typeName(qMetaTypeId<BFImageBufferPtr>()), "BFImageBufferPtr");
    RenderOpDescription const& lut = renderOpDescriptions[4];
    EXPECT_EQ(lut.inputs[1]->value<void*>(), nullptr);
    EXPECT_EQ(lut.inputs[2]->toFloat(), 0.0f);
    EXPECT_EQ(lut.inputs[3]->toInt(), 0);
}

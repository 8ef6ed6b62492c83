/*
 * Checks the registration of a parameter group: a single instance is created once, and its keys,
 * ranges, types and defaults are then read back through the instance, the shared registry and a
 * new MediaParams. The registry is global, so the order of creation and lookup matters.
 */
#include "TestParameters.h"

#include "FourCharCode.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"

#include <QMetaType>

#include <gtest/gtest.h>

TEST(TestParameters, RegistersOnceWithTheirRanges)
{
    // Another test in the same process may have created the instance already, and create() returns
    // null the second time.
    TestParameters* first = TestParameters::instance() ? TestParameters::instance() : TestParameters::create();
    ASSERT_NE(first, nullptr);
    ParameterRegistry const& registry = ParameterRegistry::instance();
    QString const nameBefore = registry.parameterName(fourCharCode("TEn4"));
    EXPECT_EQ(TestParameters::create(), nullptr);
    EXPECT_EQ(TestParameters::instance(), first);
    EXPECT_EQ(registry.parameterName(fourCharCode("TEn4")), nameBefore);

    ASSERT_EQ(first->keys().size(), 20);
    EXPECT_EQ(first->keys().first(), fourCharCode("TEn0"));
    // The last character counts 0 to 9 and then a to j, so index 10 is a and TEng is number 16.
    EXPECT_EQ(first->keys().at(10), fourCharCode("TEna"));
    EXPECT_EQ(first->keys().last(), fourCharCode("TEnj"));
    EXPECT_FALSE(first->keys().contains(fourCharCode("TEen")));

    int const smoothness = fourCharCode("TEn2");
    // A double parameter reports an all-zero integer range.
    EXPECT_EQ(first->intRange(smoothness), TestParameters::IntRange(0, 0, 0));
    EXPECT_EQ(first->doubleRange(smoothness), TestParameters::DoubleRange(0.01, 0.0, 1.0));
    EXPECT_EQ(first->parameterType(smoothness), int(QMetaType::Double));
    for (int key : {fourCharCode("TEnb"), fourCharCode("TEnc"), fourCharCode("TEnd")})
    {
        EXPECT_EQ(first->intRange(key), TestParameters::IntRange(-1, -1, 100));
        EXPECT_EQ(registry.defaultValue(key).toInt(), -1);
    }
    // Two blanks before 4, 5 and 7; one before 16 to 19.
    EXPECT_EQ(first->parameterName(fourCharCode("TEn4")), QStringLiteral("Test  4"));
    EXPECT_EQ(first->parameterName(fourCharCode("TEng")), QStringLiteral("Test 16"));
    EXPECT_EQ(first->parameterType(fourCharCode("TEpr")), int(QMetaType::QString));
    EXPECT_TRUE(registry.isPresetNameParameter(fourCharCode("TEpr")));
    EXPECT_EQ(registry.defaultValue(fourCharCode("TEpr")).toString(), QStringLiteral("Factory: -8-Off"));
    // Two more than keys() holds.
    EXPECT_EQ(registry.parametersInCategory(fourCharCode("TEgr")).size(), 22);

    // Built after registration, so it can see the registered defaults.
    MediaParams fresh;
    EXPECT_EQ(fresh.value(fourCharCode("TEen")).toBool(), true);
    EXPECT_EQ(fresh.value(fourCharCode("TEne")).toInt(), 500);
}

/*
 * Exercises a registry of parameters addressed by four-character codes. A test registers codes
 * through the fixture's fresh registry and then asks it for type, default, name, category and
 * persistence. Persistence depends on the mode a code was registered under and the mode asked
 * about, so most tests vary that pair.
 */
#include "FourCharCode.h"
#include "ParameterRegistry.h"

#include <gtest/gtest.h>

namespace {
const int kAll = fourCharCode("FMAF");
const int kModeA = fourCharCode("e4cf");
const int kModeB = fourCharCode("e4bw");
const int kCat = fourCharCode("Gran");

class ParameterRegistryTest : public ::testing::Test
{
protected:
    ParameterRegistry registry;

    // The reference to an array of five characters accepts a literal of four letters plus its
    // terminator, so a code of another length does not compile.
    void add(const char (&code)[5], int mode, bool persistent, int category = fourCharCode("Misc"))
    {
        registry.registerParameter(fourCharCode(code), QMetaType::Int, 0, QStringLiteral("x"), mode,
                                   category, persistent, false);
    }
};

TEST_F(ParameterRegistryTest, UnregisteredCodeHasNoRecord)
{
    const int code = fourCharCode("none");
    EXPECT_FALSE(registry.contains(code));
    EXPECT_EQ(registry.parameterAttribute(code), 0);
    EXPECT_TRUE(registry.parameterName(code).isEmpty());
    EXPECT_FALSE(registry.defaultValue(code).isValid());
    // An unknown code counts as persistent, unlike the other queries, which answer with nothing.
    EXPECT_TRUE(registry.isPersistent(code));
    EXPECT_TRUE(registry.parametersInCategory(kCat).isEmpty());
    // Queries never insert anything.
    EXPECT_TRUE(registry.parameterIds().isEmpty());
}

TEST_F(ParameterRegistryTest, RecordsTypeDefaultAndName)
{
    registry.registerParameter(fourCharCode("CGst"), QMetaType::Double, 0.5, QStringLiteral("Grain Strength"),
                               kAll, kCat, true, false);
    EXPECT_TRUE(registry.contains(fourCharCode("CGst")));
    EXPECT_EQ(registry.parameterAttribute(fourCharCode("CGst")), int(QMetaType::Double));
    EXPECT_EQ(registry.defaultValue(fourCharCode("CGst")), QVariant(0.5));
    EXPECT_EQ(registry.parameterName(fourCharCode("CGst")), QStringLiteral("Grain Strength"));
}

TEST_F(ParameterRegistryTest, SecondRegistrationReplacesDefaultButCategoryListsKeepOneEntry)
{
    add("AAAA", kAll, true, kCat);
    add("BBBB", kAll, true, kCat);
    registry.registerParameter(fourCharCode("AAAA"), QMetaType::Int, 7, QStringLiteral("y"), kAll, kCat,
                               true, false);
    EXPECT_EQ(registry.defaultValue(fourCharCode("AAAA")), QVariant(7));
    EXPECT_EQ(registry.parametersInCategory(kCat),
              (QList<int>{fourCharCode("AAAA"), fourCharCode("BBBB")}));
}

TEST_F(ParameterRegistryTest, IdsAscendInSignedOrder)
{
    add("zzzz", kAll, true);
    add("AAAA", kAll, true);
    // The cast gives a negative number, so a signed sort puts it before the letter codes; an
    // unsigned sort would put it last.
    const int negative = static_cast<int>(0x80000001u);
    registry.registerParameter(negative, QMetaType::Int, 0, QString(), kAll, kCat, true, false);
    EXPECT_EQ(registry.parameterIds(), (QList<int>{negative, fourCharCode("AAAA"), fourCharCode("zzzz")}));
}

TEST_F(ParameterRegistryTest, TransientUnderNoFilterModeIsTransientForEveryMode)
{
    add("trns", 0, false);
    // Mode 0 names no mode, so a transient registration under it reaches queries for a mode it was
    // never registered with.
    EXPECT_FALSE(registry.isPersistent(fourCharCode("trns")));
    EXPECT_FALSE(registry.isPersistent(fourCharCode("trns"), kModeA));
    EXPECT_FALSE(registry.isPersistent(fourCharCode("trns"), 0));
}

TEST_F(ParameterRegistryTest, PersistentUnderAllModesUnlessTransientForTheMode)
{
    add("alls", kAll, true);
    add("both", kAll, true);
    // The second registration adds a mode to the code and does not undo the first: mode A still
    // answers persistent.
    add("both", kModeB, false);
    EXPECT_TRUE(registry.isPersistent(fourCharCode("alls"), kModeA));
    EXPECT_TRUE(registry.isPersistent(fourCharCode("alls"), kModeB));
    EXPECT_TRUE(registry.isPersistent(fourCharCode("both"), kModeA));
    EXPECT_FALSE(registry.isPersistent(fourCharCode("both"), kModeB));
    // Asked without a mode, one transient registration is enough to make the code transient.
    EXPECT_FALSE(registry.isPersistent(fourCharCode("both")));
}

TEST_F(ParameterRegistryTest, CodeOutsideTheModeDependsOnWhetherTheModeHasCodes)
{
    add("mode", kModeA, true);
    const int other = fourCharCode("othr");
    // Mode A has a code of its own, so a code missing from it is not persistent there. Mode B has
    // none, and an empty mode restricts nothing.
    EXPECT_FALSE(registry.isPersistent(other, kModeA));
    EXPECT_TRUE(registry.isPersistent(other, kModeB));
    EXPECT_TRUE(registry.isPersistent(fourCharCode("mode"), kModeA));
}

TEST_F(ParameterRegistryTest, PresetNameFlag)
{
    registry.registerParameter(fourCharCode("PRgr"), QMetaType::QString, QString(), QString(), kAll, kCat,
                               true, true);
    add("CGst", kAll, true);
    EXPECT_TRUE(registry.isPresetNameParameter(fourCharCode("PRgr")));
    EXPECT_FALSE(registry.isPresetNameParameter(fourCharCode("CGst")));
}
} // namespace

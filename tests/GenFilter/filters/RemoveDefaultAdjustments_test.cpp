/*
 * Checks that removeDefaultAdjustments strips stored values that equal their registered defaults
 * without changing what the edit means. Each test starts from defaultsEdit, changes at most one
 * thing, runs the removal and asks through holds which keys remain. Keys that form a group go or
 * stay together, per layer, while single keys are judged alone. The parameter registry supplies
 * the defaults, so it has to be filled before an edit is built.
 */
#include "RemoveDefaultAdjustments.h"

#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"

#include <gtest/gtest.h>

namespace {

class RemoveDefaultAdjustmentsTest : public ::testing::Test
{
protected:
    void SetUp() override { registerEditParameters(); }

    // The array reference accepts exactly four characters plus the terminator, so a code of
    // another length does not compile.
    static QVariant defaultOf(const char (&code)[5])
    {
        return ParameterRegistry::instance().defaultValue(fourCharCode(code));
    }
    // Global keys ("CFnr", "CRtE", lens keys) live in the edit's global values.
    static bool holds(const MediaParams &edit, int layer, const char (&code)[5])
    {
        const int key = fourCharCode(code);
        // For a global key the layer argument has no effect, so asking for "CFnr" on layer 0 and
        // on layer 1 reads the same value.
        if (MediaParams::isGlobalKey(key))
            return edit.global().values.contains(key);
        return edit.layer(layer).values.contains(key);
    }
    // A two-layer edit whose layers hold basic, sharpening and noise keys at
    // their defaults, plus a lens key and the crop enable at defaults.
    static MediaParams defaultsEdit()
    {
        MediaParams edit;
        edit.appendLayer();
        for (int layer = 0; layer < 2; ++layer) {
            for (const char *code : {"CFex", "CFbc", "FiMO", "CFdr", "CFnr"}) {
                // The loop variable is a plain pointer and cannot bind to the array parameter of
                // defaultOf, hence the conversion through a string.
                const int key = MediaParams::stringToKey(QLatin1String(code));
                edit.setValue(layer, key, ParameterRegistry::instance().defaultValue(key));
            }
        }
        // The setValue calls below name no layer, so the current layer is fixed first.
        edit.setCurrentLayer(0);
        edit.setValue(fourCharCode("LCsp"), defaultOf("LCsp"));
        edit.setValue(fourCharCode("CRtE"), defaultOf("CRtE"));
        return edit;
    }
};

TEST_F(RemoveDefaultAdjustmentsTest, DefaultGroupsGoButTheFilterModeStays)
{
    MediaParams edit = defaultsEdit();
    removeDefaultAdjustments(edit);
    for (int layer = 0; layer < 2; ++layer) {
        EXPECT_FALSE(holds(edit, layer, "CFex"));
        EXPECT_FALSE(holds(edit, layer, "CFbc"));
        EXPECT_FALSE(holds(edit, layer, "CFdr"));
        EXPECT_FALSE(holds(edit, layer, "CFnr"));
        // The filter mode stays although it is at its default too.
        EXPECT_TRUE(holds(edit, layer, "FiMO"));
    }
    EXPECT_FALSE(holds(edit, 0, "LCsp"));
    EXPECT_FALSE(holds(edit, 0, "CRtE"));
}

TEST_F(RemoveDefaultAdjustmentsTest, OneChangedKeyKeepsItsGroup)
{
    MediaParams edit = defaultsEdit();
    // Groups are judged per layer: this value keeps "CFbc" on layer 1, although that key is at its
    // default, while layer 0 still loses its copy.
    edit.setValue(1, fourCharCode("CFex"), QVariant(0.5));
    removeDefaultAdjustments(edit);
    EXPECT_FALSE(holds(edit, 0, "CFbc"));
    EXPECT_TRUE(holds(edit, 1, "CFex"));
    EXPECT_TRUE(holds(edit, 1, "CFbc"));
    EXPECT_FALSE(holds(edit, 1, "CFdr")); // other groups still go
}

TEST_F(RemoveDefaultAdjustmentsTest, BrushEffectsKeepBasicDetailAndNoise)
{
    MediaParams edit = defaultsEdit();
    // The filter name alone changes the outcome: these groups now stay even at their defaults, but
    // lens and crop keys still go.
    edit.setFilterName(QStringLiteral("BrushEffect"));
    removeDefaultAdjustments(edit);
    EXPECT_TRUE(holds(edit, 0, "CFex"));
    EXPECT_TRUE(holds(edit, 1, "CFdr"));
    EXPECT_TRUE(holds(edit, 1, "CFnr"));
    EXPECT_FALSE(holds(edit, 0, "LCsp"));
    EXPECT_FALSE(holds(edit, 0, "CRtE"));
}

TEST_F(RemoveDefaultAdjustmentsTest, ChangedSingleKeysStay)
{
    MediaParams edit = defaultsEdit();
    // Negating the registered default makes the value differ from it whichever way the default is
    // set.
    edit.setValue(fourCharCode("CRtE"), QVariant(!defaultOf("CRtE").toBool()));
    // Taken after the change and before the removal, so the comparisons at the end see only what
    // the removal did.
    const MediaParams before = edit;
    removeDefaultAdjustments(edit);
    EXPECT_TRUE(holds(edit, 0, "CRtE"));
    // Running it again removes nothing more.
    MediaParams again = edit;
    removeDefaultAdjustments(again);
    EXPECT_TRUE(again.isIdentical(edit));
    // The keys at their defaults went: the same edit, stored shorter.
    EXPECT_FALSE(before.isIdentical(edit));
    EXPECT_TRUE(before.hasSameEdits(edit));
}

} // namespace

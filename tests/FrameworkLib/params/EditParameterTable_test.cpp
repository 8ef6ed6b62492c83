/*
 * Checks the table of edit parameters and the registry filled from it. Some tests walk the raw
 * rows from editParameterRows(), either the whole table or just the descriptor rows at its head.
 * Others ask ParameterRegistry for defaults, types, names, categories and flags by integer key,
 * which code() makes from a four-letter text. The counts and orders are exact, so a parameter
 * added, removed or moved has to be followed here. The registry is a single instance shared by the
 * tests, and registering a second time must leave it as it was.
 */
#include "EditParameterTable.h"
#include "FakeEditValues.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {
const ParameterRegistry &reg()
{
    return ParameterRegistry::instance();
}

int code(const char *text)
{
    return MediaParams::stringToKey(QLatin1String(text));
}

QList<int> codes(std::initializer_list<const char *> texts)
{
    QList<int> result;
    for (const char *text : texts)
        result.append(code(text));
    return result;
}

// The rows of the whole-edit filter's descriptors: those before the filter
// base's bookkeeping rows, which start with "NLnl".
QList<const EditParameterRow *> descriptorRows()
{
    int count = 0;
    const EditParameterRow *rows = editParameterRows(&count);
    QList<const EditParameterRow *> result;
    // Stops at the first "NLnl" and takes nothing after it, so the order of the table matters: a
    // descriptor row placed behind that one would not be counted.
    for (int i = 0; i < count && QLatin1String(rows[i].code) != QLatin1String("NLnl"); ++i)
        result.append(&rows[i]);
    return result;
}

TEST(EditParameterTable, CodesAreFourLatin1Characters)
{
    int count = 0;
    const EditParameterRow *rows = editParameterRows(&count);
    // Goes through the whole table, bookkeeping rows included, because each code and category has
    // to make a four-character key.
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(qstrlen(rows[i].code), 4u) << rows[i].code;
        EXPECT_EQ(qstrlen(rows[i].category), 4u) << rows[i].code;
    }
}

TEST(EditParameterTable, DescriptorCodesAreUnique)
{
    QSet<QByteArray> unique;
    // Limited to the descriptor rows, since the filter base registers some codes again, "RndS" for
    // one, and the whole table would not be free of repeats.
    for (const EditParameterRow *row : descriptorRows())
        unique.insert(row->code);
    EXPECT_EQ(unique.size(), descriptorRows().size());
}

TEST(EditParameterTable, DescriptorCountsByType)
{
    QMap<EditParameterRow::Kind, int> counts;
    for (const EditParameterRow *row : descriptorRows()) {
        // A Code row holds a four-character code as an integer, so it is counted under Int. The
        // six counts add up to the total: 138 + 39 + 29 + 42 + 1 + 1 = 250.
        EditParameterRow::Kind kind = row->kind == EditParameterRow::Code ? EditParameterRow::Int : row->kind;
        counts[kind]++;
    }
    EXPECT_EQ(descriptorRows().size(), 250);
    EXPECT_EQ(counts.value(EditParameterRow::Int), 138);
    EXPECT_EQ(counts.value(EditParameterRow::Double), 39);
    EXPECT_EQ(counts.value(EditParameterRow::Bool), 29);
    EXPECT_EQ(counts.value(EditParameterRow::Text), 42);
    EXPECT_EQ(counts.value(EditParameterRow::StrokeList), 1);
    EXPECT_EQ(counts.value(EditParameterRow::SpotFixList), 1);
}

TEST(EditParameterTable, EveryDefaultIsOfItsDeclaredType)
{
    for (int key : reg().parameterIds()) {
        const ParameterInfo *info = reg().info(key);
        // Ends the test at a missing entry, as the next lines read through the pointer.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->defaultValue.userType(), info->type) << qPrintable(MediaParams::keyToString(key));
        EXPECT_FALSE(info->name.isEmpty()) << qPrintable(MediaParams::keyToString(key));
    }
}

TEST(EditParameterTable, SampleDefaults)
{
    struct Case
    {
        const char *key;
        // The type of each value matters as well as its number: the default of "BRls" is written
        // 50.0 because a plain 50 would make an int QVariant and fail the comparison with the
        // registered type.
        QVariant value;
    } cases[] = {
        {"OvIn", 100},
        {"PRfo", QStringLiteral("Factory: -8-Off")},
        {"PRbr", QStringLiteral("Factory: -8- Neutral")},
        {"PRcc", QStringLiteral("Factory: Default")},
        {"CFd1", QStringLiteral("RGB: 255 0 0 ")},
        {"CFwc", QStringLiteral("RGB: 234 224 184")},
        {"FiMO", fourCharCode("e4cf")},
        {"CGff", fourCharCode("fiF1")},
        {"CGcs", fourCharCode("CGad")},
        {"BKpm", fourCharCode("BKpp")},
        {"CFbx", 0.3457},
        {"BRls", 50.0},
        {"LyVi", true},
        {"CFs1", false},
        {"CErg", QStringLiteral("RGBCurve: 2 0 0 0 0 0 0 1 1")},
        {"Lutc", 1003},
        {"SEna", QStringLiteral("New Preset")},
        {"SEca", QStringLiteral("Custom")},
        {"BRst", strokes(QString())},
        {"SptF", spots(QJsonArray())},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(reg().defaultValue(code(c.key)), c.value) << c.key;
        EXPECT_EQ(reg().parameterAttribute(code(c.key)), c.value.userType()) << c.key;
    }
    EXPECT_EQ(reg().parameterName(code("EXva")), QStringLiteral("Vignette Amount"));
    // Two keys may carry the same name, as "DPhb" and "20hi" do, so a name alone does not identify
    // a parameter.
    EXPECT_EQ(reg().parameterName(code("DPhb")), QStringLiteral("Highlights"));
    EXPECT_EQ(reg().parameterName(code("20hi")), QStringLiteral("Highlights"));
}

TEST(EditParameterTable, CategoriesKeepFirstRegistrationOrder)
{
    const QList<int> colour = reg().parametersInCategory(code("Colr"));
    // Checked with ASSERT because the lines below index into the list. With 41 entries, mid(37)
    // yields the last four.
    ASSERT_EQ(colour.size(), 41);
    EXPECT_EQ(colour.first(), code("CFen"));
    EXPECT_EQ(colour.mid(37), codes({"CHel", "PRcc", "BWcc", "BnBW"}));
    EXPECT_EQ(reg().parametersInCategory(code("TnCr")).size(), 13);
    EXPECT_EQ(reg().parametersInCategory(code("Basc")).size(), 32);
    EXPECT_EQ(reg().parametersInCategory(code("AllG")), codes({"kDCP", "BKpm", "PDls", "PDli"}));
    EXPECT_EQ(reg().parametersInCategory(code("TfGr")),
              codes({"Tfel", "Tfvp", "Tfhp", "Tfrt", "Tfas", "Tfsc", "Tfxo", "Tfyo", "Tfcc"}));
    // "RndS" keeps its first place although the filter base registers it again.
    EXPECT_EQ(reg().parametersInCategory(code("Misc")).mid(0, 2), codes({"RndS", "Rmkr"}));
}

TEST(EditParameterTable, TransientAndPresetNameFlags)
{
    for (const char *key : {"CrRt", "BKpm", "PDls", "PDli"})
        EXPECT_FALSE(reg().isPersistent(code(key))) << key;
    for (const char *key : {"CrTx", "OvIn", "SEna", "CUla"})
        EXPECT_TRUE(reg().isPersistent(code(key))) << key;
    // The number of flagged keys in the registry must equal the length of this list, and each key
    // listed must be flagged. Together the two checks rule out a flagged key that is not named
    // here.
    const QList<int> presets = codes({"PRfo", "PRgr", "PRto", "PRvi", "PRcf", "PRsa", "PRir", "PRcz",
                                      "PRcc", "PRtx", "PRbr", "PRln"});
    int count = 0;
    for (int key : reg().parameterIds())
        count += reg().isPresetNameParameter(key) ? 1 : 0;
    EXPECT_EQ(count, presets.size());
    for (int key : presets)
        EXPECT_TRUE(reg().isPresetNameParameter(key)) << qPrintable(MediaParams::keyToString(key));
}

TEST(EditParameterTable, EveryGlobalKeyIsRegistered)
{
    EXPECT_EQ(MediaParams::globalKeys().size(), 50);
    // A key listed as global but unknown to the registry would have no default, type or name to
    // look up.
    for (int key : MediaParams::globalKeys())
        EXPECT_TRUE(reg().contains(key)) << qPrintable(MediaParams::keyToString(key));
}

TEST(EditParameterTable, RegisteringAgainChangesNothing)
{
    // Taken before the second registration. Comparing the lists as a whole catches a changed order
    // as well as a repeated key; "Misc" is checked by itself because it holds "RndS", which is
    // registered more than once.
    const QList<int> ids = reg().parameterIds();
    const QList<int> misc = reg().parametersInCategory(code("Misc"));
    registerEditParameters();
    EXPECT_EQ(reg().parameterIds(), ids);
    EXPECT_EQ(reg().parametersInCategory(code("Misc")), misc);
}
} // namespace

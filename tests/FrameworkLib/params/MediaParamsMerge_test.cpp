/*
 * Checks how MediaParams::merge lays one edit over another, and how an edit is filled with
 * defaults, stripped of them, reset or collapsed. Edits are built in memory with setValue, which
 * without a layer index writes to the current layer. Keys such as CrRt end up in global().values
 * whatever layer the call names, so the tests look for them there and for the others in
 * layer(i).values.
 */
#include "FakeEditValues.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"

#include <gtest/gtest.h>

namespace {
const int EXva = fourCharCode("EXva");
const int OvIn = fourCharCode("OvIn");
const int CrRt = fourCharCode("CrRt");
const int CrTx = fourCharCode("CrTx");
const int SptF = fourCharCode("SptF");

// A new edit already has one layer, so a count of 3 appends two. Each appended layer becomes the
// current one, which leaves the last layer current.
MediaParams withLayers(int count)
{
    MediaParams edit;
    while (edit.layerCount() < count)
        edit.appendLayer();
    return edit;
}

// With true, merge starts at the target's current layer: source layer 0 lands on layer 2, so the
// count stays 3.
TEST(MediaParamsMerge, OneLayerAtTheCurrentLayer)
{
    MediaParams target = withLayers(3);
    ASSERT_EQ(target.currentLayerIndex(), 2);
    MediaParams source;
    source.setValue(EXva, 30);
    QSet<int> changed;
    target.merge(source, true, changed);
    EXPECT_EQ(target.layerCount(), 3);
    EXPECT_EQ(target.layer(2).values.value(EXva), QVariant(30));
    EXPECT_FALSE(target.layer(0).values.contains(EXva));
    EXPECT_EQ(changed, QSet<int>{EXva});
}

// Source layers 0 and 1 land on target layers 2 and 3; layer 3 does not exist yet, so merge has to
// append it.
TEST(MediaParamsMerge, TwoLayersAtTheLastLayerAppendOne)
{
    MediaParams target = withLayers(3);
    MediaParams source = withLayers(2);
    source.setValue(1, EXva, 5);
    source.setValue(0, CrRt, QStringLiteral("{0,0,0,1,1}"));
    QSet<int> changed;
    target.merge(source, true, changed);
    EXPECT_EQ(target.layerCount(), 4);
    EXPECT_EQ(target.layer(3).values.value(EXva), QVariant(5));
    EXPECT_EQ(target.global().values.value(CrRt), QVariant(QStringLiteral("{0,0,0,1,1}")));
    EXPECT_EQ(changed, (QSet<int>{EXva, CrRt}));
}

// A name coming in through pLNa switches autoName off. Layer 1 has no given name and keeps the
// automatic one, which counts from 1.
TEST(MediaParamsMerge, NamesAndIdentifiers)
{
    MediaParams source = withLayers(2);
    source.setValue(0, fourCharCode("pLNa"), QStringLiteral("Portrait"));
    source.setValue(0, fourCharCode("pLUU"), QStringLiteral("{a}"));
    source.setValue(1, fourCharCode("pLUU"), QStringLiteral("{b}"));
    MediaParams target;
    QSet<int> changed;
    target.merge(source, false, changed);
    EXPECT_EQ(target.layer(0).name, QStringLiteral("Portrait"));
    EXPECT_FALSE(target.layer(0).autoName);
    EXPECT_TRUE(target.layer(0).uuid.isEmpty()); // never copied into layer 0
    EXPECT_EQ(target.layer(1).uuid, QStringLiteral("{b}"));
    EXPECT_EQ(target.layer(1).name, QStringLiteral("Layer 2"));
}

// With false, merge starts at layer 0 although layer 2 is current. The incoming transform layer
// displaces the old one at index 2, so the count falls from 3 to 2.
TEST(MediaParamsMerge, TransformLayerElsewhereReplacesTheTargets)
{
    MediaParams target = withLayers(3);
    target.setValue(2, CrTx, QStringLiteral("{\"a\":1}"));
    MediaParams source;
    source.setValue(0, CrTx, QStringLiteral("{\"b\":1}"));
    QSet<int> changed;
    target.merge(source, false, changed);
    EXPECT_EQ(target.layerCount(), 2);
    EXPECT_EQ(target.transformLayerIndex(), 0);
}

// setValues replaces rather than adds: EXva is gone, and the two values left are the initial name
// and category.
TEST(MediaParamsMerge, SetValuesWithAnEmptyHashStartsANewPreset)
{
    MediaParams edit;
    edit.setValue(EXva, 3);
    edit.setValues({});
    EXPECT_EQ(edit.layer(0).values.size(), 2);
    EXPECT_EQ(edit.value(fourCharCode("SEna")), QVariant(QStringLiteral("New Preset")));
    EXPECT_EQ(edit.value(fourCharCode("SEca")), QVariant(QStringLiteral("Custom")));
}

// OvIn at 100 and EXva at 0 equal their defaults and go. The unregistered zzzz stays, having no
// default to compare with.
TEST(MediaParamsMerge, RemoveDefaultValues)
{
    MediaParams edit;
    edit.setValue(OvIn, 100);
    edit.setValue(EXva, 0);
    edit.setValue(fourCharCode("CFex"), 0.5);
    edit.setValue(fourCharCode("zzzz"), 1);
    edit.removeDefaultValues();
    EXPECT_TRUE(edit.global().values.isEmpty());
    EXPECT_EQ(edit.layer(0).values.keys().size(), 2);
    EXPECT_TRUE(edit.layer(0).values.contains(fourCharCode("zzzz")));
}

TEST(MediaParamsMerge, AddMissingDefaultsOnTheCurrentLayer)
{
    MediaParams edit = withLayers(2);
    edit.addMissingDefaults(false);
    EXPECT_TRUE(edit.global().values.isEmpty());
    EXPECT_TRUE(edit.layer(0).values.isEmpty());
    const QHash<int, QVariant> &values = edit.layer(1).values;
    EXPECT_TRUE(values.contains(EXva));
    for (const char *key : {"SEus", "PRbr", "SEls", "SEna", "SEde", "BKpm", "OvIn"})
        EXPECT_FALSE(values.contains(MediaParams::stringToKey(QLatin1String(key)))) << key;
}

// Comparing with the negated isDisplayKey checks both ways: no other registered key may be
// missing, and no display key may slip in.
TEST(MediaParamsMerge, WithDefaultsHoldsEveryCodeButTheDisplayKeys)
{
    const MediaParams filled = MediaParams().withDefaults();
    for (int key : ParameterRegistry::instance().parameterIds()) {
        const bool held = filled.layer(0).values.contains(key) || filled.global().values.contains(key);
        EXPECT_EQ(held, !MediaParams::isDisplayKey(key)) << qPrintable(MediaParams::keyToString(key));
    }
}

TEST(MediaParamsMerge, ResetKeepingCropAndSpots)
{
    MediaParams edit = withLayers(3);
    edit.setValue(CrRt, QStringLiteral("{0,0,0,1,1}"));
    edit.setValue(SptF, spots(QJsonArray{1}));
    edit.setValue(OvIn, 50);
    edit.setValue(EXva, 10);
    EXPECT_TRUE(edit.hasCropOrSpotValues());
    edit.resetKeepingCropAndSpots();
    EXPECT_EQ(edit.layerCount(), 1);
    // The two left are CrRt and SptF.
    EXPECT_EQ(edit.global().values.keys().size(), 2);
    EXPECT_FALSE(edit.global().values.contains(OvIn));
    EXPECT_TRUE(edit.layer(0).values.isEmpty());
    edit.reset();
    EXPECT_FALSE(edit.hasCropOrSpotValues());
}

TEST(MediaParamsMerge, CollapseToCurrentLayer)
{
    MediaParams edit = withLayers(3);
    edit.setValue(1, EXva, 7);
    edit.setValue(OvIn, 50);
    // withLayers leaves index 2 current, so the layer to keep must be chosen before the collapse,
    // which moves it to index 0.
    edit.setCurrentLayer(1);
    edit.collapseToCurrentLayer();
    EXPECT_EQ(edit.layerCount(), 1);
    EXPECT_EQ(edit.currentLayerIndex(), 0);
    EXPECT_EQ(edit.layer(0).values.value(EXva), QVariant(7));
    EXPECT_TRUE(edit.global().values.isEmpty());
}
} // namespace

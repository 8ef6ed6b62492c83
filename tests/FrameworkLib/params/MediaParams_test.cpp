/*
 * Pins down the behaviour of MediaParams, an edit made of a list of layers plus one record of
 * edit-wide values and a display state, and of its Layer type. Values are written by
 * four-character key and land in a layer, in the global record or in a layer field such as the
 * name; reading a key that is not stored falls back to its default. The tests also cover how the
 * current layer index follows changes to the list, and the differing strictness of the comparisons
 * between layers and between edits.
 */
#include "FakeEditValues.h"
#include "FourCharCode.h"
#include "EditParameterTable.h"
#include "MediaParams.h"

#include <QDebug>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
const int OvIn = fourCharCode("OvIn");
const int CrRt = fourCharCode("CrRt");
const int CrTx = fourCharCode("CrTx");
const int BKpm = fourCharCode("BKpm");
const int EXva = fourCharCode("EXva");
const int pLNa = fourCharCode("pLNa");
const int pLUU = fourCharCode("pLUU");
const int SEmo = fourCharCode("SEmo");
const int LyVi = fourCharCode("LyVi");
const int Rmkr = fourCharCode("Rmkr");

// appendLayer makes the new layer current, so the result has its last layer selected, and a
// setValue without an index writes there. A count below one still gives one layer.
MediaParams withLayers(int count)
{
    MediaParams edit;
    while (edit.layerCount() < count)
        edit.appendLayer();
    return edit;
}

TEST(MediaParams, NewEditHasOneEmptyLayerReadingDefaults)
{
    const MediaParams edit;
    EXPECT_EQ(edit.layerCount(), 1);
    EXPECT_EQ(edit.layer(0).name, QStringLiteral("Layer 1"));
    EXPECT_TRUE(edit.layer(0).autoName);
    EXPECT_TRUE(edit.layer(0).values.isEmpty());
    // Nothing is stored, so the 100 comes from the key's default. Reading it does not insert the
    // key, and the edit still counts as empty.
    EXPECT_EQ(edit.value(OvIn), QVariant(100));
    EXPECT_EQ(edit.effectiveLayerIntensity(), 100);
    EXPECT_EQ(edit.version(), 20210901u);
    EXPECT_TRUE(edit.isValid());
    EXPECT_TRUE(edit.isEmpty());
    EXPECT_FALSE(edit.hasEdits());
}

// For a global key the layer index does not choose where the value goes, but it must still name a
// layer. Index 1 of two layers writes to the shared record, which then reads the same through
// layer 0, while index 5 writes nothing at all.
TEST(MediaParams, GlobalKeysLiveOncePerEdit)
{
    MediaParams edit = withLayers(2);
    edit.setValue(1, CrRt, QStringLiteral("{0,0,0,0.65,0.65}"));
    EXPECT_TRUE(edit.layer(1).values.isEmpty());
    EXPECT_EQ(edit.global().values.value(CrRt), QVariant(QStringLiteral("{0,0,0,0.65,0.65}")));
    EXPECT_EQ(edit.value(CrRt, 0), QVariant(QStringLiteral("{0,0,0,0.65,0.65}")));

    MediaParams other = withLayers(2);
    other.setValue(5, CrRt, QStringLiteral("x"));
    EXPECT_TRUE(other.global().values.isEmpty());
}

TEST(MediaParams, DisplayKeysAreNeverStored)
{
    MediaParams edit;
    edit.setValue(0, BKpm, fourCharCode("BKpd"));
    EXPECT_TRUE(edit.layer(0).values.isEmpty());
    EXPECT_TRUE(edit.global().values.isEmpty());
    EXPECT_EQ(edit.value(BKpm), QVariant(fourCharCode("BKpp")));
    // setValues, unlike the setValue with a layer index above, does change what value() reads for
    // a display key.
    edit.setValues({{BKpm, fourCharCode("BKpd")}});
    EXPECT_EQ(edit.value(BKpm), QVariant(fourCharCode("BKpd")));
}

TEST(MediaParams, LayerNameWrittenAsValue)
{
    MediaParams edit;
    // With an automatic name these two values would make the layer show as "Warm (modified)". They
    // are set first to prove that reading pLNa returns the layer's own name and not the displayed
    // one.
    edit.setValue(0, SEmo, true);
    edit.setValue(0, fourCharCode("SEna"), QStringLiteral("Warm"));
    edit.setValue(0, pLNa, QStringLiteral("Sky"));
    EXPECT_EQ(edit.layer(0).name, QStringLiteral("Sky"));
    EXPECT_FALSE(edit.layer(0).autoName);
    EXPECT_EQ(edit.value(pLNa, 0), QVariant(QStringLiteral("Sky")));
    edit.setValue(0, pLUU, QStringLiteral("{id}"));
    EXPECT_EQ(edit.value(pLUU, 0), QVariant(QStringLiteral("{id}")));
}

TEST(MediaParams, ModifiedSettingShowsInDisplayName)
{
    MediaParams edit;
    edit.setValue(fourCharCode("SEna"), QStringLiteral("Warm"));
    edit.setValue(SEmo, true);
    EXPECT_EQ(edit.layer(0).displayName(), QStringLiteral("Warm (modified)"));
    // The brush preset outranks the SEmo flag: a "Factory:" preset makes the layer unmodified
    // although SEmo is still true.
    edit.setValue(fourCharCode("PRbr"), QStringLiteral("Factory: x"));
    EXPECT_FALSE(edit.layer(0).isModified());
}

TEST(MediaParams, ReadingALayerThatDoesNotExistReadsTheCurrentLayer)
{
    MediaParams edit = withLayers(2);
    edit.setCurrentLayer(1);
    edit.setValue(EXva, 30);
    // Index 7 names no layer, so the read falls back to the current layer and finds 30. The next
    // key is not stored there either, so its default of 20 comes back.
    EXPECT_EQ(edit.value(EXva, 7), QVariant(30));
    EXPECT_EQ(edit.value(fourCharCode("EXvs"), 7), QVariant(20));
}

// Removal is stricter than reading: a bad index does not fall back to the current layer. This
// holds for a global key too, although its value belongs to no layer, so index 7 leaves it in
// place and index 0 removes it.
TEST(MediaParams, AnIndexThatNamesNoLayerRemovesNothingAlsoForAGlobalKey)
{
    const int global = fourCharCode("Tfvp");
    ASSERT_TRUE(MediaParams::isGlobalKey(global));
    MediaParams edit = withLayers(2);
    edit.setValue(global, 7);
    edit.setValue(EXva, 30);
    EXPECT_FALSE(edit.removeValue(global, 7));
    EXPECT_FALSE(edit.removeValue(EXva, -1));
    EXPECT_EQ(edit.value(global), QVariant(7));
    EXPECT_EQ(edit.value(EXva), QVariant(30));
    EXPECT_TRUE(edit.removeValue(global, 0));
    EXPECT_FALSE(edit.global().values.contains(global));
}

TEST(MediaParams, RemoveLayerKeepsTheLastLayerAndFollowsTheCurrentIndex)
{
    MediaParams single;
    single.removeLayer(0);
    EXPECT_EQ(single.layerCount(), 1);

    MediaParams edit = withLayers(3);
    ASSERT_EQ(edit.currentLayerIndex(), 2);
    // Removing a layer below the current one shifts the index from 2 to 1, so the same layer stays
    // current.
    edit.removeLayer(0);
    EXPECT_EQ(edit.layerCount(), 2);
    EXPECT_EQ(edit.currentLayerIndex(), 1);
}

// After a removal the current layer must not be left on a layer that holds a transform. The index
// moves one up if there is a layer above, otherwise one down.
TEST(MediaParams, RemoveLayerMovesTheCurrentLayerOffTheTransformLayer)
{
    MediaParams edit = withLayers(4);
    edit.setValue(1, CrTx, QStringLiteral("{\"scale\":2}"));
    edit.setCurrentLayer(2);
    edit.removeLayer(2); // current becomes 1, the transform layer: moves to 2
    EXPECT_EQ(edit.currentLayerIndex(), 2);

    MediaParams last = withLayers(3);
    last.setValue(2, CrTx, QStringLiteral("{\"scale\":2}"));
    last.setCurrentLayer(2);
    last.removeLayer(1); // current becomes 1, the transform layer and the last: moves to 0
    EXPECT_EQ(last.currentLayerIndex(), 0);
}

// Copy construction resets the filter name and the validity, whereas assignment carries both over.
// Code that passes an edit by value therefore loses them, yet the copy still compares equal, since
// equality looks at neither.
TEST(MediaParams, CopyDropsTheFilterNameAssignmentKeepsIt)
{
    MediaParams edit;
    edit.setFilterName(QStringLiteral("Lumivane"));
    edit.setValid(false);
    const MediaParams copy(edit);
    EXPECT_TRUE(copy.filterName().isEmpty());
    EXPECT_TRUE(copy.isValid());
    // Declared first and assigned on its own line on purpose: an initialisation in one statement
    // would call the copy constructor instead.
    MediaParams assigned;
    assigned = edit;
    EXPECT_EQ(assigned.filterName(), QStringLiteral("Lumivane"));
    EXPECT_FALSE(assigned.isValid());
    EXPECT_EQ(copy, edit);
    EXPECT_EQ(assigned, edit);
}

TEST(MediaParams, EqualityIgnoresDisplayAndNames)
{
    MediaParams a;
    MediaParams b;
    b.setSetName(QStringLiteral("Other"));
    b.setFilterName(QStringLiteral("Other"));
    b.displayParams().setDisplayMode(32);
    EXPECT_EQ(a, b);
    b.setValue(EXva, 1);
    EXPECT_NE(a, b);
}

TEST(MediaParams, EmptinessAndEdits)
{
    MediaParams marker;
    // The Rmkr value alone does not make an edit non-empty, but an identifier on a layer does.
    marker.setValue(Rmkr, 2);
    EXPECT_TRUE(marker.isEmpty());
    marker.setValue(pLUU, QStringLiteral("{x}"));
    EXPECT_FALSE(marker.isEmpty());

    MediaParams modified;
    // The flag alone is enough for hasEdits, even though a layer without a setting name does not
    // report itself as modified.
    modified.setValue(SEmo, true);
    EXPECT_TRUE(modified.hasEdits());
    EXPECT_TRUE(withLayers(2).hasEdits());

    MediaParams cropped;
    cropped.setValue(CrRt, QStringLiteral("{0,0,0,1,1}"));
    EXPECT_TRUE(cropped.hasEdits());
}

TEST(MediaParams, KeyText)
{
    // The first character takes the highest byte: E, X, v, a are 0x45, 0x58, 0x76, 0x61. Shorter
    // text is padded with zero bytes at the end, so "ab" gives 0x61620000, and keyToString drops
    // that padding again. Text longer than four characters gives 0.
    EXPECT_EQ(MediaParams::stringToKey(QStringLiteral("EXva")), 0x45587661);
    EXPECT_EQ(MediaParams::stringToKey(QStringLiteral("EXva")), 1163425377);
    EXPECT_EQ(MediaParams::keyToString(0x45587661), QStringLiteral("EXva"));
    EXPECT_EQ(MediaParams::stringToKey(QStringLiteral("EXvaX")), 0);
    EXPECT_EQ(MediaParams::stringToKey(QStringLiteral("ab")), 0x61620000);
    EXPECT_EQ(MediaParams::keyToString(0x61620000), QStringLiteral("ab"));
    // Characters beyond Latin-1 are no code.
    EXPECT_EQ(MediaParams::stringToKey(QString::fromUtf8("\xe2\x82\xac" "abc")), 0);
}

TEST(MediaParams, LayerListOperations)
{
    MediaParams edit = withLayers(3);
    edit.setCurrentLayer(1);
    // The new layer goes in before the current one, so the index moves from 1 to 2 and the same
    // layer stays current.
    edit.insertLayer(0, false);
    EXPECT_EQ(edit.currentLayerIndex(), 2);
    EXPECT_EQ(edit.layer(0).name, QStringLiteral("Layer 1"));
    EXPECT_EQ(edit.layer(1).name, QStringLiteral("Layer 1")); // names are never renumbered
    // Grows the list as far as needed and selects the index: four layers become seven so that 6
    // exists. setCurrentLayer does not grow the list, so asking for 9 leaves 6 current.
    edit.ensureCurrentLayer(6);
    EXPECT_EQ(edit.layerCount(), 7);
    EXPECT_EQ(edit.currentLayerIndex(), 6);
    edit.setCurrentLayer(9);
    EXPECT_EQ(edit.currentLayerIndex(), 6);
    // Reading a layer out of range gives a blank record with no name and no automatic-name flag,
    // unlike a real new layer.
    EXPECT_FALSE(edit.layer(9).autoName);
    EXPECT_TRUE(edit.layer(9).name.isEmpty());
}

TEST(MediaParams, FindLayerAndFirstVisibleLayer)
{
    MediaParams edit = withLayers(3);
    edit.setValue(2, EXva, 5);
    EXPECT_EQ(edit.findLayerWithKey(EXva), 2);
    edit.setValue(1, CrRt, QStringLiteral("{}"));
    // A global key belongs to no single layer, so it is found at 0 even though it was written
    // through index 1.
    EXPECT_EQ(edit.findLayerWithKey(CrRt), 0);
    EXPECT_EQ(edit.findLayerWithKey(fourCharCode("none")), -1);
    // The other layers store no visibility value and count as visible, so hiding the first one
    // moves the result to 1.
    edit.setValue(0, LyVi, false);
    EXPECT_EQ(edit.firstVisibleLayer(), 1);
}

TEST(MediaParams, ProcessEngineVersion)
{
    MediaParams edit;
    edit.setValue(fourCharCode("DPve"), 5);
    EXPECT_EQ(edit.processEngineVersion(), 5);
    edit.setValue(fourCharCode("DPbv"), 7);
    // With both keys stored, 5 under DPve and 7 under DPbv, the result is 7.
    EXPECT_EQ(edit.processEngineVersion(), 7);

    MediaParams older;
    older.setValue(fourCharCode("CFch"), 10);
    EXPECT_EQ(older.processEngineVersion(), 1);

    // A fresh layer holds the crop's registered default, which is no crop:
    // the edit takes the latest version and needs no older crop handling;
    // a real crop of the older tool still does.
    registerEditParameters();
    MediaParams fresh;
    fresh.appendLayer();
    EXPECT_EQ(fresh.processEngineVersion(), 4);
    EXPECT_FALSE(fresh.needsLegacyCropHandling());
    fresh.setValue(fourCharCode("CrRt"), QStringLiteral("0.1 0.1 0.9 0.9 0"));
    EXPECT_EQ(fresh.processEngineVersion(), 3);
    EXPECT_TRUE(fresh.needsLegacyCropHandling());
}

TEST(MediaParams, TextureVignetteOrBokeh)
{
    MediaParams edit;
    EXPECT_FALSE(edit.hasTextureVignetteOrBokeh()); // the default overlays are disabled
    // A non-zero EXva alone is enough to turn the result true.
    edit.setValue(EXva, 10);
    EXPECT_TRUE(edit.hasTextureVignetteOrBokeh());

    MediaParams overlay;
    overlay.setValue(fourCharCode("TDLy"),
                     QStringLiteral("dust6_rgb.jpg*^*2*^*0*^*0.2*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"));
    EXPECT_TRUE(overlay.hasTextureVignetteOrBokeh());
}

TEST(MediaParams, TravelsInAVariant)
{
    MediaParams edit;
    edit.setValue(EXva, 3);
    const QVariant carried = QVariant::fromValue(edit);
    // The type must be registered under exactly this name, or the lookup by string would not give
    // the id that the variant carries.
    EXPECT_EQ(QMetaType::type("MediaParams"), carried.userType());
    EXPECT_EQ(carried.value<MediaParams>(), edit);
}
TEST(MediaParams, SameEditsIgnoresIdentifiersAndVersions)
{
    MediaParams a;
    // One edit stores EXva as 0 and the other does not store it at all. They count as the same
    // because 0 is what the missing key reads as, whereas 3 is a real difference.
    a.setValue(fourCharCode("EXva"), 0);
    MediaParams b;
    b.setValue(fourCharCode("pLUU"), QStringLiteral("{x}"));
    b.setVersion(20200101);
    EXPECT_TRUE(a.hasSameEdits(b));
    b.setValue(fourCharCode("EXva"), 3);
    EXPECT_FALSE(a.hasSameEdits(b));
}
TEST(MediaParams, LayersAreEqualWhenTheirNamesAndEffectiveValuesAre)
{
    using Layer = MediaParams::Layer;
    Layer plain;
    plain.name = QStringLiteral("Sky");
    const QVariant exposureDefault = plain.value(EXva);
    // Without a valid default the first case would compare a stored key against one that has none,
    // which is the unequal case at the end of the table.
    ASSERT_TRUE(exposureDefault.isValid());
    struct Case
    {
        const char* name;
        std::function<void(Layer&)> change;
        bool equal;
    };
    const std::vector<Case> cases {
        { "a key at its default against the key missing", [&](Layer& l) { l.values.insert(EXva, exposureDefault); }, true },
        { "another uuid", [](Layer& l) { l.uuid = QStringLiteral("{9}"); }, true },
        { "another automatic name", [](Layer& l) { l.autoName = !l.autoName; }, true },
        { "another name", [](Layer& l) { l.name = QStringLiteral("Ground"); }, false },
        { "a key off its default", [&](Layer& l) { l.values.insert(EXva, exposureDefault.toDouble() + 1.0); }, false },
        { "a key without a default that the other lacks", [](Layer& l) { l.values.insert(fourCharCode("zzzz"), 1); }, false },
    };
    for (const Case& c : cases) {
        Layer changed = plain;
        c.change(changed);
        // Both directions are checked because the extra key sits on the left in one and on the
        // right in the other, so a comparison that walked only one side's keys would fail here.
        EXPECT_EQ(changed == plain, c.equal) << c.name;
        EXPECT_EQ(plain == changed, c.equal) << c.name;
        EXPECT_EQ(changed != plain, !c.equal) << c.name;
        // The strict form tells every one of them apart.
        EXPECT_FALSE(changed.isIdentical(plain)) << c.name;
    }
    // Guards against an isIdentical that returns false for everything, which the loop alone would
    // accept.
    EXPECT_TRUE(plain.isIdentical(plain));
}

// Edits compare every layer field as it is held; only the set and filter
// names, the validity and the display state take no part.
TEST(MediaParams, EditsCompareTheirLayersAsTheyAreHeld)
{
    struct Case
    {
        const char* name;
        std::function<void(MediaParams&)> change;
        bool equal;
    };
    // The first and third changes leave two layers equal when compared directly, yet make the
    // edits differ: edits compare their layers in the strict way, where the identifier and a
    // stored default count.
    const std::vector<Case> cases {
        { "another uuid", [](MediaParams& e) { e.setValue(fourCharCode("pLUU"), QStringLiteral("{c}")); }, false },
        { "another automatic-name flag", [](MediaParams& e) {
              // The automatic-name flag is changed on a local copy of the layer, so it takes
              // effect only once the record is put back.
              MediaParams::Layer layer = e.currentLayer();
              layer.autoName = !layer.autoName;
              e.replaceCurrentLayer(layer);
          }, false },
        { "a default stored against the key missing", [](MediaParams& e) { e.setValue(EXva, e.value(EXva)); }, false },
        { "a global default stored", [](MediaParams& e) { e.setValue(OvIn, e.value(OvIn)); }, false },
        { "a further layer", [](MediaParams& e) { e.appendLayer(); }, false },
        { "another set name", [](MediaParams& e) { e.setSetName(QStringLiteral("Other")); }, true },
        { "another filter name", [](MediaParams& e) { e.setFilterName(QStringLiteral("Other")); }, true },
        { "another display mode", [](MediaParams& e) { e.displayParams().setDisplayMode(3); }, true },
    };
    for (const Case& c : cases) {
        const MediaParams plain;
        MediaParams changed;
        c.change(changed);
        EXPECT_EQ(changed == plain, c.equal) << c.name;
        EXPECT_EQ(plain == changed, c.equal) << c.name;
        EXPECT_EQ(changed != plain, !c.equal) << c.name;
        EXPECT_EQ(changed.isIdentical(plain), c.equal) << c.name;
    }
    // The looser comparison of the items model lets the first three pass.
    MediaParams withDefault;
    withDefault.setValue(EXva, withDefault.value(EXva));
    EXPECT_TRUE(withDefault.hasSameEdits(MediaParams()));
}

TEST(MediaParams, WholeLayerOperations)
{
    MediaParams edit;
    edit.setValue(EXva, 4);
    // Unlike appendLayer, this leaves the current layer where it was, so clearCurrentLayer below
    // empties the original and not the copy.
    edit.appendCopyOfCurrentLayer();
    EXPECT_EQ(edit.layerCount(), 2);
    EXPECT_EQ(edit.currentLayerIndex(), 0);
    EXPECT_EQ(edit.layer(1), edit.layer(0));
    edit.clearCurrentLayer();
    EXPECT_TRUE(edit.layer(0).values.isEmpty());
    EXPECT_EQ(edit.layer(0).name, QStringLiteral("Layer 1"));
    // The constructor takes a zero-based index and names the layer one higher, so 4 gives "Layer
    // 5". setLayer keeps that name although the record goes to index 1.
    MediaParams::Layer record(4);
    record.values.insert(EXva, 9);
    edit.setLayer(1, record);
    EXPECT_EQ(edit.layer(1).name, QStringLiteral("Layer 5"));
    edit.setLayer(6, record); // names no layer: ignored
    EXPECT_EQ(edit.layerCount(), 2);
    // Only layer 1 still holds the key, since layer 0 was cleared. The result tells whether
    // anything was removed, so the second call returns false.
    EXPECT_TRUE(edit.removeValueFromAllLayers(EXva));
    EXPECT_FALSE(edit.removeValueFromAllLayers(EXva));
    EXPECT_FALSE(edit.removeValue(EXva, 5));
}

TEST(MediaParamsLayer, NamesModificationAndAdjustments)
{
    using Layer = MediaParams::Layer;
    const int SEna = fourCharCode("SEna");
    const int PRbr = fourCharCode("PRbr");
    // An automatic name gives way to the setting name in SEna, with "(modified)" added when the
    // layer is modified; a name the user gave is shown as it is, even if the layer is modified.
    // Without SEna the rows show the layer's own name and are not modified, even with SEmo set. A
    // "Custom" preset counts as modified with SEmo false, and a "Factory:" one as unmodified with
    // SEmo true.
    const struct
    {
        bool autoName;
        QHash<int, QVariant> values;
        const char *shown;
        bool modified;
    } cases[] = {
        {true, {{SEna, "Warm"}, {SEmo, true}}, "Warm (modified)", true},
        {false, {{SEna, "Warm"}, {SEmo, true}}, "Mine", true},
        {true, {{SEna, "Warm"}}, "Warm", false},
        // A brush preset decides alone.
        {true, {{PRbr, "Custom 2"}, {SEmo, false}, {SEna, "Soft"}}, "Soft (modified)", true},
        {true, {{PRbr, "Factory: soft"}, {SEmo, true}, {SEna, "Soft"}}, "Soft", false},
        {true, {{PRbr, "custom"}}, "Mine", false},
        {true, {{SEmo, true}}, "Mine", false},
    };
    for (const auto &c : cases) {
        Layer layer;
        layer.name = QStringLiteral("Mine");
        layer.autoName = c.autoName;
        layer.values = c.values;
        EXPECT_EQ(layer.displayName(), QString::fromUtf8(c.shown)) << c.shown;
        EXPECT_EQ(layer.isModified(), c.modified) << c.shown;
    }

    Layer strokes;
    // The modified flag and these two brush keys do not count as adjustments, so a layer with
    // nothing else reports none until EXva is added.
    strokes.values = {{SEmo, true}, {fourCharCode("BRst"), QStringLiteral("[]")}, {fourCharCode("BRls"), 1}};
    EXPECT_FALSE(strokes.hasAdjustments());
    strokes.values.insert(EXva, 0.5);
    EXPECT_TRUE(strokes.hasAdjustments());

    QString text;
    Layer named;
    named.name = QStringLiteral("Sky");
    named.autoName = false;
    named.values.insert(EXva, 1);
    // QDebug built on a string writes into it instead of the message output. Only the start is
    // compared, as the rest is Qt's own rendering of the hash.
    QDebug(&text) << named;
    EXPECT_TRUE(text.startsWith(QStringLiteral("\"Sky\" : QHash("))) << text.toStdString();
}

TEST(MediaParamsLayer, EmptinessEqualityAndJsonFields)
{
    using Layer = MediaParams::Layer;
    Layer global = Layer::emptyRecord();
    EXPECT_TRUE(global.isEmptyGlobal());
    global.values.insert(Rmkr, 2);
    EXPECT_TRUE(global.isEmptyGlobal());
    global.values.insert(EXva, 0.5);
    EXPECT_FALSE(global.isEmptyGlobal());
    Layer named = Layer::emptyRecord();
    // An empty but non-null string already counts as a name, so the record is no longer empty;
    // emptyRecord leaves the name null.
    named.name = QStringLiteral("");
    EXPECT_FALSE(named.isEmptyGlobal());
    Layer automatic = Layer::emptyRecord();
    automatic.autoName = true;
    EXPECT_FALSE(automatic.isEmptyGlobal());

    Layer layer;
    EXPECT_TRUE(layer.isEmptyLayer());
    layer.uuid = QStringLiteral("{a}");
    EXPECT_FALSE(layer.isEmptyLayer());

    // A key at its default and a missing key make the same edit; names
    // count, the automatic name and the uuid do not.
    Layer a;
    Layer b;
    b.values.insert(EXva, a.value(EXva));
    b.uuid = QStringLiteral("{b}");
    b.autoName = false;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(b == a);
    EXPECT_FALSE(a.isIdentical(b));
    b.name = QStringLiteral("Other");
    EXPECT_FALSE(a == b);

    Layer fields;
    fields.name = QStringLiteral("Sky");
    fields.autoName = false;
    fields.uuid = QStringLiteral("{u}");
    QJsonObject object;
    fields.writeJson(object);
    EXPECT_EQ(object.value(QStringLiteral("pLNa")).toString(), QStringLiteral("Sky"));
    EXPECT_EQ(object.value(QStringLiteral("pLNA")), QJsonValue(false));
    EXPECT_EQ(object.value(QStringLiteral("pLUU")).toString(), QStringLiteral("{u}"));
    Layer read;
    EXPECT_TRUE(read.setJsonValue(pLNa, QStringLiteral("Sky")));
    EXPECT_TRUE(read.setJsonValue(fourCharCode("pLNA"), false));
    EXPECT_TRUE(read.setJsonValue(pLUU, QStringLiteral("{u}")));
    // setJsonValue accepts only the layer's own fields. False tells the caller that the key is an
    // ordinary value, which has to be stored some other way.
    EXPECT_FALSE(read.setJsonValue(EXva, 1));
    EXPECT_TRUE(read == fields);
}

} // namespace

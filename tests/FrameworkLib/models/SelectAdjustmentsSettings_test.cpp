/*
 * Builds category selections and checks what they hold, what they write to JSON and what they
 * leave in a copied edit. A selection maps category ids to on or off, once for the base categories
 * and once per layer selection, and the tests watch dataChanged to see which calls count as a
 * change. The setters and fromJson both drop entries of the wrong kind and cut the layer list to
 * one while per-layer mode is off. The last group passes one fixed three-layer edit through
 * selectiveCopy and looks at the stored values, the layer count and the mark under SEmo.
 */
#include "AdjustmentCategory.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "SelectAdjustmentsSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
// Value keys used by the selectiveCopy tests. OvIn and CrAr are set without a layer and read back
// from global(), while CrTx, EXva and CFdg are set on a given layer.
const int CrTx = fourCharCode("CrTx");
const int SEmo = fourCharCode("SEmo");
const int OvIn = fourCharCode("OvIn");
const int CrAr = fourCharCode("CrAr");
const int CFdg = fourCharCode("CFdg"); // sharpening amount
const int EXva = fourCharCode("EXva"); // vignette amount
const int LyIn = fourCharCode("LyIn");

// Unscoped, so the ids convert to the int keys of the selection hashes. The number does not tell
// the kind: 11 is a base category although its neighbours 10 and 12 belong to the layers.
enum Id { OverallIntensity = 0, CropAndRotate = 1, LayerOpacity = 5, CropAndTransform = 6,
          Basic = 9, Sharpening = 10, NoiseReduction = 11, Vignette = 16 };

// Searches the table by id and gives nullptr for an unknown one. Callers dereference the result at
// once, so pass only ids listed in the Table test. Initialising here lets a key test run by
// itself.
const AdjustmentCategory *category(int id)
{
    SelectAdjustmentsSettings::initializeCategories();
    for (const AdjustmentCategory *c : SelectAdjustmentsSettings::categories()) {
        if (c->id() == id)
            return c;
    }
    return nullptr;
}

// Text that does not parse, or is not an object, gives an empty object. A typo in a literal
// therefore shows up as missing values, not as a parse error.
QJsonObject jsonOf(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// An id left out of adjustments is not the same as false: the category then follows its own
// default.
SelectLayerAdjustments layer(bool include, const QHash<int, bool> &adjustments = {})
{
    return SelectLayerAdjustments(include, adjustments);
}

TEST(AdjustmentCategories, Table)
{
    SelectAdjustmentsSettings::initializeCategories();
    const QList<AdjustmentCategory *> all = SelectAdjustmentsSettings::categories();
    QList<int> ids;
    QList<int> baseIds;
    QList<int> selectedByDefault;
    QList<int> panels;
    for (const AdjustmentCategory *c : all) {
        ids << c->id();
        if (c->isBase())
            baseIds << c->id();
        if (c->selectedByDefault())
            selectedByDefault << c->id();
        if (c->panelCategory())
            panels << c->id();
    }
    // The order is checked too, and it is not numeric: 11 follows 3, and 23 follows 8. Positions
    // and ids therefore differ, so at(9) below is id 8 and at(10) is id 23.
    EXPECT_EQ(ids, (QList<int>{0, 1, 2, 3, 11, 4, 5, 6, 7, 8, 23, 9, 10, 12, 13, 14, 15, 16, 17,
                               18, 19, 20, 21, 22}));
    EXPECT_EQ(baseIds, (QList<int>{0, 1, 2, 3, 11, 4}));
    // No base category is on by default, and of the layer categories only 6 and 7 are off.
    EXPECT_EQ(selectedByDefault, (QList<int>{5, 8, 23, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                             21, 22}));
    EXPECT_EQ(panels, (QList<int>{9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}));
    EXPECT_EQ(all.at(9)->name(), QStringLiteral("AdjustmentColorBlackAndWhite"));
    // Qt widgets read a single ampersand as a shortcut marker, so the doubled one is displayed as
    // one.
    EXPECT_EQ(all.at(9)->label(), QStringLiteral("Color / Black && White"));
    EXPECT_EQ(all.at(10)->name(), QStringLiteral("AdjustmentColorWhiteBalance"));
}

TEST(AdjustmentCategories, Keys)
{
    const ParameterRegistry &registry = ParameterRegistry::instance();
    EXPECT_EQ(category(OverallIntensity)->keys(), QList<int>{OvIn});
    EXPECT_EQ(category(LayerOpacity)->keys(), (QList<int>{LyIn, fourCharCode("LyVi")}));
    EXPECT_EQ(category(CropAndTransform)->keys(), QList<int>{CrTx});
    EXPECT_EQ(category(NoiseReduction)->keys(),
              (QList<int>{fourCharCode("CFnp"), fourCharCode("NPlm"), fourCharCode("NPch"),
                          fourCharCode("NPns"), fourCharCode("NPhp"), fourCharCode("NPfg"),
                          fourCharCode("NPfr")}));
    EXPECT_EQ(category(12)->keys(), (QList<int>{fourCharCode("CFds"), fourCharCode("CFdd"),
                                                fourCharCode("CFdc"), fourCharCode("CFdm")}));

    // The expected list comes from the registry, less three keys. removeOne keeps the order of the
    // rest, which matters because the lists are compared element by element.
    QList<int> basic = registry.parametersInCategory(fourCharCode("Basc"));
    for (const char *removed : {"FiMO", "CFte", "CFti"})
        basic.removeOne(MediaParams::stringToKey(QLatin1String(removed)));
    EXPECT_EQ(category(Basic)->keys(), basic);
    EXPECT_EQ(category(13)->keys(), registry.parametersInCategory(fourCharCode("Colr"))
                                        + registry.parametersInCategory(fourCharCode("Strp")));
    EXPECT_EQ(category(Vignette)->keys(),
              registry.parametersInCategory(fourCharCode("Vigt")) + QList<int>{fourCharCode("RndS")});
    EXPECT_EQ(category(2)->keys(), QList<int>{fourCharCode("SptF")});
}

TEST(SelectAdjustmentsSettings, StartsEmpty)
{
    const SelectAdjustmentsSettings settings;
    EXPECT_TRUE(settings.baseAdjustments().isEmpty());
    EXPECT_FALSE(settings.perLayer());
    EXPECT_TRUE(settings.layerAdjustments().isEmpty());
}

TEST(SelectAdjustmentsSettings, TwoLayerSelectionsTurnOnPerLayer)
{
    SelectAdjustmentsSettings settings;
    QSignalSpy changed(&settings, &SelectAdjustmentsSettings::dataChanged);
    // Two entries switch per-layer mode on by themselves. List and flag change together but are
    // announced by one signal.
    settings.setLayerAdjustments({layer(true), layer(false, {{Sharpening, false}})});
    EXPECT_TRUE(settings.perLayer());
    ASSERT_EQ(settings.layerAdjustments().size(), 2);
    EXPECT_FALSE(settings.layerAdjustments().at(1).include());
    EXPECT_EQ(changed.count(), 1);

    // The same list, or the same flag, changes nothing.
    settings.setLayerAdjustments({layer(true), layer(false, {{Sharpening, false}})});
    settings.setPerLayer(true);
    EXPECT_EQ(changed.count(), 1);
}

TEST(SelectAdjustmentsSettings, LeavingPerLayerKeepsTheFirstSelection)
{
    SelectAdjustmentsSettings settings;
    // Set before the spy is attached, so that only the signal of setPerLayer is counted.
    settings.setLayerAdjustments({layer(false, {{Basic, false}}), layer(true), layer(true)});
    QSignalSpy changed(&settings, &SelectAdjustmentsSettings::dataChanged);
    settings.setPerLayer(false);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(settings.layerAdjustments().size(), 1);
    // The survivor keeps its category choices but its include flag goes from false to true: a lone
    // selection cannot leave its layer out.
    EXPECT_EQ(settings.layerAdjustments().first(), layer(true, {{Basic, false}}));
}

TEST(SelectAdjustmentsSettings, KeepsOnlyIdsOfTheRightKind)
{
    SelectAdjustmentsSettings settings;
    QSignalSpy changed(&settings, &SelectAdjustmentsSettings::dataChanged);
    // Only id 1 passes: 9 is a layer category and 99 is not in the table.
    settings.setBaseAdjustments({{CropAndRotate, true}, {Basic, false}, {99, true}});
    EXPECT_EQ(settings.baseAdjustments(), (QHash<int, bool>{{CropAndRotate, true}}));
    EXPECT_EQ(changed.count(), 1);
    settings.setBaseAdjustments({{CropAndRotate, true}});
    EXPECT_EQ(changed.count(), 1);

    // The reverse filter: the base id 1 is dropped, 9 stays, and include is forced to true for the
    // single entry.
    settings.setLayerAdjustments({layer(false, {{CropAndRotate, false}, {Basic, false}})});
    ASSERT_EQ(settings.layerAdjustments().size(), 1);
    EXPECT_EQ(settings.layerAdjustments().first(), layer(true, {{Basic, false}}));
}

TEST(SelectAdjustmentsSettings, CopiesHaveNoParent)
{
    // The owner must be declared before its child. The child is then destroyed first and detaches
    // itself; the other way round the owner would delete an object on the stack.
    QObject owner;
    SelectLayerAdjustments original(&owner);
    original.setInclude(false);
    const SelectLayerAdjustments copy(original);
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copy, original);
    SelectLayerAdjustments assigned;
    assigned = original;
    EXPECT_EQ(assigned, original);
}

TEST(SelectAdjustmentsSettings, JsonRoundTrip)
{
    SelectAdjustmentsSettings settings;
    settings.setBaseAdjustments({{CropAndRotate, true}, {NoiseReduction, false}});
    settings.setLayerAdjustments({layer(true, {{Basic, false}}), layer(false, {{Vignette, true}})});
    QJsonObject json;
    settings.toJson(json);
    // Categories are written by name, not by id. QJsonObject keeps its keys sorted, so the text
    // can be compared exactly whatever the order of the hashes.
    EXPECT_EQ(QJsonDocument(json).toJson(QJsonDocument::Compact),
              QByteArray("{\"baseAdjustments\":{\"AdjustmentCropAndRotate\":true,"
                         "\"AdjustmentNoiseReduction\":false},"
                         "\"layerAdjustments\":[{\"adjustments\":{\"AdjustmentBasic\":false},"
                         "\"include\":true},{\"adjustments\":{\"AdjustmentVignette\":true},"
                         "\"include\":false}],\"perLayer\":true}"));

    SelectAdjustmentsSettings read;
    QSignalSpy changed(&read, &SelectAdjustmentsSettings::dataChanged);
    read.fromJson(json);
    // Reading replaces the whole state here, yet emits nothing, unlike the setters.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(read.baseAdjustments(), settings.baseAdjustments());
    EXPECT_EQ(read.perLayer(), true);
    // Both entries must survive although "layerAdjustments" sorts before "perLayer": cutting the
    // list before the flag is known would lose the second.
    EXPECT_EQ(read.layerAdjustments(), settings.layerAdjustments());
}

TEST(SelectAdjustmentsSettings, JsonReadingSkipsWhatDoesNotFit)
{
    SelectAdjustmentsSettings settings;
    // Each misfit differs: a layer category among the base ones, a number in place of a bool, an
    // unknown name, a base category inside a layer, and a list element that is no object. A
    // missing include counts as true.
    settings.fromJson(jsonOf(R"({
        "baseAdjustments": {"AdjustmentOverallIntensity": true, "AdjustmentBasic": false,
                            "AdjustmentLensCorrection": 1, "NoSuchCategory": true},
        "perLayer": 1,
        "layerAdjustments": [{"adjustments": {"AdjustmentSharpening": false,
                                              "AdjustmentTransform": false}},
                             7, {"include": "no"}],
        "other": true})"));
    EXPECT_EQ(settings.baseAdjustments(), (QHash<int, bool>{{OverallIntensity, true}}));
    EXPECT_FALSE(settings.perLayer());
    // Without per-layer mode only the first read entry stays.
    ASSERT_EQ(settings.layerAdjustments().size(), 1);
    EXPECT_EQ(settings.layerAdjustments().first(), layer(true, {{Sharpening, false}}));
}

TEST(SelectAdjustmentsSettings, JsonMergesBehindWhatIsHeld)
{
    SelectAdjustmentsSettings settings;
    settings.setBaseAdjustments({{CropAndRotate, true}});
    settings.setLayerAdjustments({layer(true, {{Basic, false}})});
    settings.fromJson(jsonOf(R"({"baseAdjustments": {"AdjustmentTransform": true},
                                 "layerAdjustments": [{"include": false}]})"));
    // The read entry joins the held one; 4 is the id of AdjustmentTransform.
    EXPECT_EQ(settings.baseAdjustments(), (QHash<int, bool>{{CropAndRotate, true}, {4, true}}));
    ASSERT_EQ(settings.layerAdjustments().size(), 1);
    // The read layer entry goes behind the held one and is then cut off, as per-layer mode is
    // still off. With the flag in the next object it stays as the second entry.
    EXPECT_EQ(settings.layerAdjustments().first(), layer(true, {{Basic, false}}));

    settings.fromJson(jsonOf(R"({"perLayer": true, "layerAdjustments": [{"include": false}]})"));
    ASSERT_EQ(settings.layerAdjustments().size(), 2);
    EXPECT_FALSE(settings.layerAdjustments().at(1).include());
}

class SelectiveCopy : public ::testing::Test
{
protected:
    // Three layers; layer 1 holds the transform.
    static MediaParams edit()
    {
        // Here setValue takes the layer before the key, while value() takes it after. Both are
        // ints, so a swap still compiles.
        MediaParams e;
        e.setValue(OvIn, 70);
        e.setValue(CrAr, QStringLiteral("3:2"));
        e.setValue(0, CFdg, 40);
        e.appendLayer();
        e.setValue(1, CrTx, QStringLiteral("{\"a\":1}"));
        e.setValue(1, EXva, -30);
        e.appendLayer();
        e.setValue(2, CFdg, 10);
        return e;
    }
    static bool holds(const MediaParams &e, int layer, int key)
    {
        // Looks at the layer's own stored values, so a key filled in with its default counts as
        // held.
        return e.layer(layer).values.contains(key);
    }
    // Marked as modified ("SEmo" true; the filled-in default is 0).
    static bool modified(const MediaParams &e, int layer)
    {
        // The type is checked first because the default is a number; an absent key gives an
        // invalid QVariant and so also false.
        const QVariant value = e.layer(layer).values.value(SEmo);
        return value.userType() == QMetaType::Bool && value.toBool();
    }
};

TEST_F(SelectiveCopy, NewSelectionRemovesOnlyImageWideValues)
{
    const SelectAdjustmentsSettings settings;
    // With no layer selection held, no layer is filtered, and even the one with the transform
    // stays.
    const MediaParams copy = settings.selectiveCopy(edit());
    ASSERT_EQ(copy.layerCount(), 3);
    EXPECT_FALSE(copy.global().values.contains(OvIn));
    EXPECT_FALSE(copy.global().values.contains(CrAr));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(modified(copy, i)) << i;
        // Filled in with defaults.
        EXPECT_TRUE(holds(copy, i, LyIn)) << i;
    }
    EXPECT_EQ(copy.value(CFdg, 2).toInt(), 10);
    EXPECT_EQ(copy.value(CFdg, 1).toInt(), ParameterRegistry::instance().defaultValue(CFdg).toInt());
}

TEST_F(SelectiveCopy, SelectedBaseCategoryKeepsItsValue)
{
    SelectAdjustmentsSettings settings;
    settings.setBaseAdjustments({{OverallIntensity, true}});
    settings.setPerLayer(false); // normalises: one layer selection
    // The loop below takes its bound from the copy, since a selection left at its defaults can
    // drop the transform's layer.
    const MediaParams copy = settings.selectiveCopy(edit());
    EXPECT_EQ(copy.global().values.value(OvIn).toInt(), 70);
    EXPECT_FALSE(copy.global().values.contains(CrAr));
    // Base categories are still deselected, so every layer counts as modified.
    for (int i = 0; i < copy.layerCount(); ++i)
        EXPECT_TRUE(modified(copy, i)) << i;
}

TEST_F(SelectiveCopy, DeselectedLayerCategoryLeavesEveryLayer)
{
    SelectAdjustmentsSettings settings;
    // One selection serves all three layers. Crop and Transform is turned on only to keep layer 1
    // in the copy.
    settings.setLayerAdjustments({layer(true, {{Sharpening, false}, {CropAndTransform, true}})});
    const MediaParams copy = settings.selectiveCopy(edit());
    ASSERT_EQ(copy.layerCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // A deselected key is absent, not reset to its default, whereas EXva is present even in
        // layers 0 and 2, which never set it.
        EXPECT_FALSE(holds(copy, i, CFdg)) << i;
        EXPECT_TRUE(holds(copy, i, EXva)) << i;
    }
    EXPECT_EQ(copy.value(EXva, 1).toInt(), -30);
}

TEST_F(SelectiveCopy, LeavingOutCropAndTransformDropsItsLayer)
{
    SelectAdjustmentsSettings settings;
    settings.setLayerAdjustments({layer(true, {})});
    // Crop and Transform is deselected by default.
    const MediaParams copy = settings.selectiveCopy(edit());
    // Layer 1 goes as a whole, its EXva value included, and the former layer 2 moves down to index
    // 1.
    ASSERT_EQ(copy.layerCount(), 2);
    EXPECT_EQ(copy.value(CFdg, 0).toInt(), 40);
    EXPECT_EQ(copy.value(CFdg, 1).toInt(), 10);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(holds(copy, i, CrTx)) << i;

    settings.setLayerAdjustments({layer(true, {{CropAndTransform, true}})});
    const MediaParams withTransform = settings.selectiveCopy(edit());
    ASSERT_EQ(withTransform.layerCount(), 3);
    EXPECT_EQ(withTransform.value(CrTx, 1).toString(), QStringLiteral("{\"a\":1}"));
}

TEST_F(SelectiveCopy, PerLayerSelections)
{
    SelectAdjustmentsSettings settings;
    // Selections are matched to layers by index, so the second one removes layer 1.
    settings.setLayerAdjustments({layer(true, {{CropAndTransform, true}}),
                                  layer(false, {{CropAndTransform, true}})});
    const MediaParams copy = settings.selectiveCopy(edit());
    // Layer 1 is left out; layer 2 has no selection and is copied unchanged.
    ASSERT_EQ(copy.layerCount(), 2);
    EXPECT_EQ(copy.value(CFdg, 1).toInt(), 10);
    // The mark tells the two apart: index 1 is the former layer 2, which met no selection, while
    // layer 0 passed through one.
    EXPECT_FALSE(modified(copy, 1));
    EXPECT_TRUE(modified(copy, 0));
}

TEST_F(SelectiveCopy, EveryLayerLeftOutKeepsTheFirst)
{
    SelectAdjustmentsSettings settings;
    // The copy never ends up without layers. The first is kept as it was, so CFdg stays 40
    // although its selection turns Sharpening off, and no mark is set.
    settings.setLayerAdjustments({layer(false, {{Sharpening, false}}), layer(false), layer(false)});
    const MediaParams copy = settings.selectiveCopy(edit());
    ASSERT_EQ(copy.layerCount(), 1);
    EXPECT_EQ(copy.value(CFdg, 0).toInt(), 40);
    EXPECT_FALSE(modified(copy, 0));
}
} // namespace

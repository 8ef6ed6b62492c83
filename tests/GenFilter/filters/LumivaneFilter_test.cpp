/*
 * Checks the filter object from its construction to the edits it rewrites. Settings text is read
 * into an edit and brought up to the current version by a chain of dated upgrade steps, which are
 * also called one by one here. A further group gives an item a new crop and checks that whatever
 * is placed on the picture stays over the same spot. The fixture registers the parameter
 * descriptors once in a registry shared by the whole process, and the tests of defaults and
 * categories read that registry.
 */
#include "LumivaneFilter.h"

#include "BrushStroke.h"
#include "BuiltInResources.h"
#include "ColorManager.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "ImageMediaItem.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "MediaParamsServices.h"
#include "MultipleRegions.h"
#include "ParameterRegistry.h"
#include "SingleLayer.h"
#include "SpotFixInfoList.h"
#include "StrokeList.h"


#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// The built-in resources belong to the service that owns the filter: a
// filter made on its own neither registers nor unregisters them.
TEST(LumivaneFilter, LeavesTheBuiltInResourcesToItsService)
{
    // Compared as a difference and not with zero, because other filters or services in the process
    // may hold uses of their own.
    const int before = BuiltInResources::uses();
    {
        LumivaneFilter filter;
        EXPECT_EQ(BuiltInResources::uses(), before);
    }
    // The inner block has destroyed the filter by now, so this line covers the destructor as the
    // one inside covers the constructor.
    EXPECT_EQ(BuiltInResources::uses(), before);
}

// The two input-space transforms are the colour manager's cached float
// transforms with no maximum value and no alpha; the two further places
// stay empty.
TEST(LumivaneFilter, HoldsTheCachedInputSpaceTransforms)
{
    LumivaneFilter filter;
    ColorManager& manager = ColorManager::instance();
    const auto working = manager.standardProfile(ColorManager::kProPhotoRGB);
    struct Case
    {
        int space;
        ColorManager::ColorTransformPtr held;
    };
    const Case cases[] = {{ColorManager::kSRGB, filter.standardToWorking},
                          {ColorManager::kAdobeRGB, filter.adobeToWorking}};
    for (const Case& c : cases) {
        // Checked first because two empty handles would compare equal and let the next check pass
        // without any transform.
        ASSERT_TRUE(c.held) << c.space;
        // The arguments have to be the ones the filter used: the manager hands back the same
        // transform only for the same request, and the test compares the handles, not their
        // effect.
        EXPECT_EQ(manager.getColorTransformSameFormat(manager.standardProfile(c.space), working, 4, -1, false, 0, true),
                  c.held)
            << c.space;
    }
    EXPECT_FALSE(filter.furtherTransforms[0]);
    EXPECT_FALSE(filter.furtherTransforms[1]);
}

class LumivaneFilterTest : public ::testing::Test
{
protected:
    // Registers the descriptors through a static filter that lives until the process ends. The
    // flag matters because GoogleTest calls this again when the tests are repeated, and the
    // registration must run once only.
    static void SetUpTestSuite()
    {
        static LumivaneFilter initialised;
        static bool done = false;
        if (!done)
            initialised.InitializeParameters();
        done = true;
    }

    // GoogleTest builds a fixture object for each test, so this filter is fresh every time while
    // the registry behind it is shared.
    LumivaneFilter filter;
};

// Produces the text by the same toJson that saves an edit, with the version chosen by the caller.
// The name "Lumivane" written here is what ReadSettings hands back as the setting's name.
QString settingsText(unsigned version, double exposure)
{
    MediaParams params;
    params.setVersion(version);
    params.setValue(0, fourCharCode("CFex"), exposure);
    return QString::fromUtf8(params.toJson(QStringLiteral("Lumivane"), true));
}
}  // namespace

TEST_F(LumivaneFilterTest, ReadSettingsRefusesWhatItCannotRead)
{
    MediaParams target;
    target.setValue(0, fourCharCode("CFex"), 0.25);
    // Kept to prove that four refusals in a row leave the target as it was, including the 0.25 set
    // above.
    MediaParams const before = target;
    QString name = QStringLiteral("unchanged");
    QString errors;
    EXPECT_FALSE(filter.ReadSettings(QStringLiteral("{not json"), name, target, errors));
    EXPECT_TRUE(errors.startsWith(QStringLiteral("Could not parse JSON Error:")));
    EXPECT_TRUE(errors.endsWith(QLatin1Char('\n')));

    errors.clear();
    // Valid JSON, but an array: there is no version in it to read, and the message reports it as
    // 0.
    EXPECT_FALSE(filter.ReadSettings(QStringLiteral("[]"), name, target, errors));
    EXPECT_EQ(errors, QStringLiteral("Unsupported version:0\n"));

    errors.clear();
    // One below 20151026, which the next test reads successfully, so the pair pins the lowest
    // accepted version from both sides.
    EXPECT_FALSE(filter.ReadSettings(settingsText(20151025, 1.0), name, target, errors));
    EXPECT_EQ(errors, QStringLiteral("Unsupported version:20151025\n"));

    // A negative version is refused, not read as a huge unsigned number.
    errors.clear();
    // The version is stored as a quoted string, so the quotes are part of the search text. If the
    // replacement found nothing, the settings would be readable and the next check would fail.
    QString negative = settingsText(20151026, 1.0);
    negative.replace(QStringLiteral("\"20151026\""), QStringLiteral("\"-1\""));
    EXPECT_FALSE(filter.ReadSettings(negative, name, target, errors));
    EXPECT_EQ(errors, QStringLiteral("Unsupported version:-1\n"));
    EXPECT_EQ(target, before);
    EXPECT_EQ(name, QStringLiteral("unchanged"));
}

TEST_F(LumivaneFilterTest, ReadSettingsMergesAndUpgrades)
{
    MediaParams target;
    QString name;
    QString errors;
    ASSERT_TRUE(filter.ReadSettings(settingsText(20151026, 0.75), name, target, errors)) << errors.toStdString();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(name, QStringLiteral("Lumivane"));
    EXPECT_DOUBLE_EQ(target.value(fourCharCode("CFex"), 0).toDouble(), 0.75);
    // The text carried 20151026; reading runs the upgrades as well, so the target ends at the
    // current version.
    EXPECT_EQ(target.version(), 20210901u);
}

TEST_F(LumivaneFilterTest, UpgradeRunsEveryLaterStepAndNamesTheProduct)
{
    MediaParams params;
    params.setVersion(20160101);
    params.setValue(0, fourCharCode("CSbr"), 10);
    params.setValue(0, fourCharCode("CSby"), 30);
    ASSERT_TRUE(filter.UpgradeParameters(params));
    EXPECT_EQ(params.version(), 20210901u);
    // The added value comes from both neighbours: 10 and 30 give 15, which isn't their mean of 20.
    EXPECT_EQ(params.intValue(fourCharCode("CSbo"), 0), 15);
    EXPECT_EQ(params.setName(), MediaParamsServices::productDisplayName());

    // The same two values in an edit that already has the current version: no step may run, so
    // CSbo isn't added. Running a step again would overwrite what the user has set since.
    MediaParams current;
    current.setValue(0, fourCharCode("CSbr"), 10);
    current.setValue(0, fourCharCode("CSby"), 30);
    current.setVersion(20210901);
    filter.UpgradeParameters(current);
    EXPECT_FALSE(current.layer(0).values.contains(fourCharCode("CSbo")));
}

TEST_F(LumivaneFilterTest, SaturationBecomesLuminanceIn2017)
{
    MediaParams params;
    // The conversion depends on switches of the edit, so they are turned on here; the second half
    // of the test leaves them unset.
    for (const char* key : {"CFen", "VGen", "BKen", "TXen", "CFs1", "CGeg"})
        params.setValue(0, MediaParams::stringToKey(QLatin1String(key)), true);
    params.setValue(0, fourCharCode("CFsb"), -50);
    filter.UpgradeTo20170901(params);
    // The results differ in sign and in size: -50 becomes -12 for CLur and CLub but 13 for CLuy,
    // so the rounding isn't symmetric about zero.
    EXPECT_EQ(params.intValue(fourCharCode("CLur"), 0), -12);
    EXPECT_EQ(params.intValue(fourCharCode("CLuy"), 0), 13);
    EXPECT_EQ(params.intValue(fourCharCode("CLub"), 0), -12);

    // The same -50 without any of the switches: the luminance values must not be written at all,
    // which is why the test asks for the key and not for a zero.
    MediaParams without;
    without.setValue(0, fourCharCode("CFsb"), -50);
    filter.UpgradeTo20170901(without);
    EXPECT_FALSE(without.layer(0).values.contains(fourCharCode("CLur")));
}

TEST_F(LumivaneFilterTest, EnglishSettingTextsAreFilledFromAnotherLanguage)
{
    MediaParams params;
    // An English text of "Default" counts as not filled in and is replaced. Of the two other
    // languages the German one is taken, which is also first in the map's key order.
    params.setValue(0, EditKey::SettingMultiCategory,
                    QVariantMap{{"en-us", "Default"}, {"de-de", "Farbe"}, {"ja-jp", "x"}});
    // Here the English entry is missing altogether, the other way a text can be unfilled.
    params.setValue(0, EditKey::SettingMultiName, QVariantMap{{"de-de", "Warm"}});
    filter.UpgradeTo20170901(params);
    EXPECT_EQ(params.value(EditKey::SettingMultiCategory, 0).toMap().value("en-us").toString(), "Farbe");
    EXPECT_EQ(params.value(EditKey::SettingMultiName, 0).toMap().value("en-us").toString(), "Warm");
}

TEST_F(LumivaneFilterTest, ColourConverterGetsEightNumbers)
{
    MediaParams params;
    params.appendLayer();
    // Six numbers become eight by adding two zeros at the end; the first six keep their order and
    // text. Layer 1 is used so that a step that handled the first layer alone would fail.
    params.setValue(1, fourCharCode("BWcc"), QStringLiteral("1 2 3 4 5 6"));
    filter.UpgradeTo20180901(params);
    EXPECT_EQ(params.value(fourCharCode("BWcc"), 1).toString(), QStringLiteral("1 2 3 4 5 6 0 0"));
}

// Overlay layers of old edits lose the quarter-turn flag of their 17th field,
// and every upgrade leaves overlay layers in the current text form.
TEST_F(LumivaneFilterTest, UpgradesRewriteOverlayLayers)
{
    // Sets the flag and a file path together, so the test can tell a cleared flag from a layer
    // that was lost or reset as a whole.
    SingleLayer turned;
    turned.filePath = QStringLiteral("paper.jpg");
    turned.quarterTurnFlag = true;
    MediaParams params;
    params.appendLayer();
    params.setValue(1, fourCharCode("TDLy"), turned.toString());
    filter.UpgradeTo20180901(params);
    SingleLayer read;
    read.fromString(params.value(fourCharCode("TDLy"), 1).toString());
    EXPECT_FALSE(read.quarterTurnFlag);
    EXPECT_EQ(read.filePath, QStringLiteral("paper.jpg"));

    // An older, shorter text form comes back whole.
    QStringList fields = turned.toString().split(SingleLayer::separator);
    // Makes sure that cutting to 18 fields really shortens the text; otherwise the check at the
    // end would pass with nothing restored.
    ASSERT_GT(fields.size(), 18);
    QStringList const shorter = fields.mid(0, 18);
    params.setValue(0, fourCharCode("TBLy"), shorter.join(SingleLayer::separator));
    // Reads the short text and writes it again in full, so the number of fields returns to that of
    // a newly written layer.
    filter.FinishUpgrade(params);
    EXPECT_EQ(params.value(fourCharCode("TBLy"), 0).toString().split(SingleLayer::separator).size(), fields.size());
}

TEST_F(LumivaneFilterTest, FirstUpgradeResetsSmoothingAndGlobalValues)
{
    MediaParams params;
    params.setValue(0, fourCharCode("CFdc"), 0);
    params.setValue(0, fourCharCode("CFdm"), 80);
    params.setValue(EditKey::OverallIntensity, 60);
    filter.UpgradeTo20160610(params);
    // With CFdc at 0 the stored 80 is replaced by 25, while the overall intensity still reads 60
    // after the same step.
    EXPECT_EQ(params.intValue(fourCharCode("CFdm"), 0), 25);
    EXPECT_EQ(params.intValue(EditKey::OverallIntensity, 0), 60);
}

TEST_F(LumivaneFilterTest, TextsAndNames)
{
    EXPECT_STREQ(filter.ProductIdentifier(), "Lumivane X7 Brackenfold");
    EXPECT_EQ(filter.FilterName(), QStringLiteral("Lumivane"));
    EXPECT_EQ(filter.FilterNames(), QStringList{"Lumivane"});
    EXPECT_TRUE(filter.ModeIdentifier(fourCharCode("e4bw")).isEmpty());
    EXPECT_EQ(filter.PresetGroupNames().size(), 12);
    EXPECT_EQ(filter.PresetGroupNames().first(), QStringLiteral("BokehLens"));
    EXPECT_EQ(filter.FilterModeName(fourCharCode("e4bw")), QStringLiteral("BlackAndWhite"));
    EXPECT_EQ(filter.FilterModeName(fourCharCode("e4cf")), QStringLiteral("ColorFilm"));
    // An unknown mode code gives an empty text, not an error.
    EXPECT_TRUE(filter.FilterModeName(7).isEmpty());
    EXPECT_EQ(filter.ParameterValueText(fourCharCode("CGff"), fourCharCode("fiF2")), QStringLiteral("120 (56mm tall)"));
    EXPECT_EQ(filter.ParameterValueText(EditKey::FilterMode, fourCharCode("e4bw")), QStringLiteral("Black & White"));
    // The value has to be the integer code: the same four letters passed as a string find no text.
    EXPECT_TRUE(filter.ParameterValueText(fourCharCode("CGff"), QStringLiteral("fiF2")).isEmpty());
    EXPECT_EQ(filter.NewLayerOption(0, MediaParams()), 4);
    EXPECT_EQ(filter.ConstantQueryO(), 1);

    // A preset is written as group and name joined by two underscores, and both parts have to be
    // renamed in one call.
    QString preset = QStringLiteral("Color Fading__Kodak Ektachrome GX 100");
    filter.ApplyPresetRenames(preset);
    EXPECT_EQ(preset, QStringLiteral("Color Films - Aged__Kodak Ektachrome 100 GX"));
    // The match is case-sensitive: the group in lower case isn't recognised and the text stays as
    // it is.
    QString other = QStringLiteral("color fading__x");
    filter.ApplyPresetRenames(other);
    EXPECT_EQ(other, QStringLiteral("color fading__x"));
}

TEST_F(LumivaneFilterTest, PreviousVersionFoldersNewestFirst)
{
    // Version 1 has no predecessor, so the list is empty.
    EXPECT_TRUE(LumivaneFilter::previousVersionFolders("Presets", 1, "/u", "/a").isEmpty());
    QStringList const folders = LumivaneFilter::previousVersionFolders("Presets", 7, "/u", "/a");
    // Six earlier versions times two roots. The roots alternate within each version, the first one
    // leading, so entries 0 and 1 both belong to the newest predecessor.
    ASSERT_EQ(folders.size(), 12);
    EXPECT_TRUE(folders[0].startsWith("/u/")) << folders[0].toStdString();
    EXPECT_TRUE(folders[0].contains("X6")) << folders[0].toStdString();
    EXPECT_TRUE(folders[1].startsWith("/a/"));
    EXPECT_TRUE(folders[11].endsWith("/Presets"));
    // With both roots equal each folder would appear twice; the duplicates are dropped and 12
    // becomes 6.
    EXPECT_EQ(LumivaneFilter::previousVersionFolders("Presets", 7, "/u", "/u").size(), 6);
}

TEST_F(LumivaneFilterTest, InitialisationRegistersTheDescriptors)
{
    ParameterRegistry const& registry = ParameterRegistry::instance();
    EXPECT_EQ(registry.defaultValue(fourCharCode("PRfo")).toString(), QStringLiteral("Factory: -8-Off"));
    EXPECT_EQ(registry.defaultValue(fourCharCode("PRbr")).toString(), QStringLiteral("Factory: -8- Neutral"));
    EXPECT_EQ(registry.defaultValue(fourCharCode("PRcc")).toString(), QStringLiteral("Factory: Default"));
    // The blank at the end is part of the registered text, unlike the next default, and the
    // comparison is exact.
    EXPECT_EQ(registry.defaultValue(fourCharCode("CFd1")).toString(), QStringLiteral("RGB: 255 0 0 "));
    EXPECT_EQ(registry.defaultValue(fourCharCode("CFwc")).toString(), QStringLiteral("RGB: 234 224 184"));
    EXPECT_EQ(registry.defaultValue(fourCharCode("FiMO")).toInt(), fourCharCode("e4cf"));
    EXPECT_EQ(registry.defaultValue(fourCharCode("BKpm")).toInt(), fourCharCode("BKpp"));
    // Size, first and last entry together pin the order of registration: a descriptor added,
    // dropped or moved to an end of the category shows up here.
    QList<int> const colour = registry.parametersInCategory(fourCharCode("Colr"));
    ASSERT_EQ(colour.size(), 41);
    EXPECT_EQ(colour.first(), fourCharCode("CFen"));
    EXPECT_EQ(colour.last(), fourCharCode("BnBW"));
    EXPECT_EQ(registry.parametersInCategory(fourCharCode("TnCr")).size(), 13);
    EXPECT_EQ(registry.parametersInCategory(fourCharCode("Basc")).size(), 32);
    EXPECT_EQ(registry.parametersInCategory(fourCharCode("AllG")).size(), 4);
    // These keys are registered but marked as not to be stored with an edit.
    for (const char* key : {"CrRt", "BKpm", "PDls", "PDli"})
        EXPECT_FALSE(registry.isPersistent(MediaParams::stringToKey(QLatin1String(key)))) << key;
    EXPECT_TRUE(registry.isPresetNameParameter(fourCharCode("PRln")));
    EXPECT_EQ(registry.defaultValue(fourCharCode("NLnl")).toInt(), 1);

    // The filter's own parameters name the default setting.
    EXPECT_EQ(filter.parameters().value(EditKey::SettingName, -1).toString().isEmpty(), false);
}

// Counts the rows of one filter mode in the static table. It needs no fixture, since it reads the
// table itself and not the registry filled from it.
TEST(EditSettingDescriptorsTest, TableHoldsTheDescriptorsByType)
{
    int count = 0;
    EditParameterRow const* rows = editParameterRows(&count);
    std::map<EditParameterRow::Kind, int> kinds;
    int descriptors = 0;
    for (int i = 0; i < count; ++i)
    {
        if (rows[i].filterMode != fourCharCode("FMAF"))
            continue;
        ++descriptors;
        EditParameterRow::Kind kind = rows[i].kind;
        // Code rows are counted with the integers, so the 138 below covers both kinds.
        if (kind == EditParameterRow::Code)
            kind = EditParameterRow::Int;
        ++kinds[kind];
    }
    // The six counts add up to the total (138 + 39 + 29 + 42 + 1 + 1 = 250), so no row can be of a
    // kind that isn't listed. A new descriptor means changing the total and the count of its kind.
    EXPECT_EQ(descriptors, 250);
    EXPECT_EQ(kinds[EditParameterRow::Int], 138);
    EXPECT_EQ(kinds[EditParameterRow::Double], 39);
    EXPECT_EQ(kinds[EditParameterRow::Bool], 29);
    EXPECT_EQ(kinds[EditParameterRow::Text], 42);
    EXPECT_EQ(kinds[EditParameterRow::StrokeList], 1);
    EXPECT_EQ(kinds[EditParameterRow::SpotFixList], 1);
}

TEST_F(LumivaneFilterTest, NewCropMovesTheTextureCentre)
{
    ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(600, 400));
    item.params().setValue(0, fourCharCode("TLcp"), QStringLiteral("0.25 0.5"));
    MediaParams changes;
    // After the leading 0 come left, top, right and bottom as fractions, so this keeps the left
    // half. The centre at x = 0.25 of the old width lies at 0.25 / 0.5 = 0.5 of the new one; y
    // keeps its 0.5 because the height is whole.
    changes.setValue(0, EditKey::CropAndRotation, QStringLiteral("{0,0,0,0.5,1}"));
    MediaParams const moved = filter.RemapForCrop(item, changes);
    QStringList const parts = moved.value(fourCharCode("TLcp"), 0).toString().split(' ');
    ASSERT_EQ(parts.size(), 2);
    EXPECT_NEAR(parts[0].toDouble(), 0.5, 1e-4);
    EXPECT_NEAR(parts[1].toDouble(), 0.5, 1e-4);
    // The remapped values come back in the returned edit; the item keeps its old text.
    EXPECT_EQ(item.params().value(fourCharCode("TLcp"), 0).toString(), QStringLiteral("0.25 0.5"));

    // The same crop, or an item of unknown size, moves nothing.
    MediaParams same;
    same.setValue(0, EditKey::CropAndRotation, item.params().value(EditKey::CropAndRotation, 0));
    EXPECT_FALSE(filter.RemapForCrop(item, same).layer(0).values.contains(fourCharCode("TLcp")));
    // Without a valid size there are no pixel dimensions to convert between the two frames.
    ImageMediaItem unknown(QUuid::createUuid(), 3, 1, QSize(-1, -1));
    unknown.params().setValue(0, fourCharCode("TLcp"), QStringLiteral("0.25 0.5"));
    EXPECT_FALSE(filter.RemapForCrop(unknown, changes).layer(0).values.contains(fourCharCode("TLcp")));
}

// A new crop moves what is drawn on the picture with it: brushed masks, spot
// fixes and blur regions of every layer, not only the texture centre.
TEST_F(LumivaneFilterTest, NewCropMovesStrokesSpotFixesAndBlurRegions)
{
    ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(600, 400));
    MediaParams& edit = item.params();
    // The strokes go on layer 1 and the spot fix and regions on layer 0, so the remapping has to
    // visit both layers.
    edit.appendLayer();
    BrushStroke brush(QPolygonF({QPointF(0.25, 0.5)}));
    brush.setWidth(0.1);
    StrokeList strokes(false);
    strokes.addStroke(brush);
    edit.setValue(1, EditKey::BrushStrokes, QVariant::fromValue(strokes));
    SpotFixInfo fix;
    fix.setStroke(BrushStroke(QPolygonF({QPointF(0.25, 0.5)})), QPointF(0.125, 0.5), QSize(600, 400));
    edit.setValue(0, EditKey::SpotHeal, QVariant::fromValue(SpotFixInfoList(QList<SpotFixInfo>{fix})));
    MultipleRegions regions;
    edit.setValue(0, fourCharCode("BKre"), regions.toString());

    MediaParams changes;
    changes.setValue(0, EditKey::CropAndRotation, QStringLiteral("{0,0,0,0.5,1}"));
    MediaParams const moved = filter.RemapForCrop(item, changes);
    ASSERT_GE(moved.layerCount(), 2);
    // Checks only that the regions are carried into the result, not where they end up.
    EXPECT_FALSE(moved.value(fourCharCode("BKre"), 0).toString().isEmpty());

    StrokeList const movedStrokes = StrokeList::fromVariant(moved.layer(1).values.value(EditKey::BrushStrokes));
    ASSERT_EQ(movedStrokes.count(), 1);
    // The cast is valid because the one stroke in the list was added above as a BrushStroke.
    auto const& movedBrush = static_cast<const BrushStroke&>(*movedStrokes.strokes().first());
    EXPECT_NEAR(movedBrush.points().first().x(), 0.5, 1e-4);
    EXPECT_NEAR(movedBrush.points().first().y(), 0.5, 1e-4);
    // The diagonal shrinks from 721 to 500 pixels: a width of the old frame
    // grows by that ratio.
    EXPECT_NEAR(movedBrush.width(), 0.1 * std::hypot(600.0, 400.0) / 500.0, 1e-4);

    SpotFixInfoList const movedFixes = moved.value(EditKey::SpotHeal, 0).value<SpotFixInfoList>();
    ASSERT_EQ(movedFixes.size(), 1);
    EXPECT_NEAR(movedFixes.first().stroke().points().first().x(), 0.5, 1e-4);
    // The item's own edit is left as it was.
    EXPECT_EQ(StrokeList::fromVariant(edit.layer(1).values.value(EditKey::BrushStrokes)), strokes);
}

TEST_F(LumivaneFilterTest, NewCropKeepsFreelyMovedOverlaysOnThePicture)
{
    // A 600 x 400 picture; the texture sits a quarter of the width left of
    // the centre (x = 150), at half size.
    ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(600, 400));
    SingleLayer texture;
    // This flag separates the two overlays: the texture has its own place on the picture and must
    // be remapped, while the border leaves the flag at its default and follows the frame.
    texture.moveFreely = true;
    // Offsets count in half widths from the centre of the frame: 300 - 0.5 x 300 = 150 pixels.
    texture.loadOffsetX = -0.5f;
    texture.zoom = 0.5f;
    SingleLayer border;
    border.loadOffsetX = -0.5f;
    item.params().setValue(0, fourCharCode("TLLy"), texture.toString());
    item.params().setValue(0, fourCharCode("TBLy"), border.toString());

    struct Case
    {
        const char* crop;
        double x, y, zoom, angle;
    } const cases[] = {
        // The left half (300 x 400): x = 150 is its centre; the diagonal
        // shrinks from 721 to 500 pixels.
        {"{0,0,0,0.5,1}", 0.0, 0.0, 0.5 * std::hypot(600.0, 400.0) / 500.0, 0.0},
        // The right half: x = 150 lies a whole half width left of its frame.
        {"{0,0.5,0,1,1}", -2.0, 0.0, 0.5 * std::hypot(600.0, 400.0) / 500.0, 0.0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.crop);
        MediaParams changes;
        changes.setValue(0, EditKey::CropAndRotation, QString::fromLatin1(c.crop));
        MediaParams const moved = filter.RemapForCrop(item, changes);
        // Asserted before parsing, since a value missing from the result would otherwise be read
        // as an empty text.
        ASSERT_TRUE(moved.layer(0).values.contains(fourCharCode("TLLy")));
        SingleLayer after;
        after.fromString(moved.value(fourCharCode("TLLy"), 0).toString());
        EXPECT_NEAR(after.loadOffsetX, c.x, 1e-4);
        EXPECT_NEAR(after.loadOffsetY, c.y, 1e-4);
        EXPECT_NEAR(after.zoom, c.zoom, 1e-4);
        EXPECT_NEAR(after.angle, c.angle, 1e-4);
        // A border fitted to the frame stays fitted.
        EXPECT_FALSE(moved.layer(0).values.contains(fourCharCode("TBLy")));
    }
}

TEST_F(LumivaneFilterTest, ResetClearsTheCurrentLayerToDefaults)
{
    MediaParams params;
    params.setValue(0, fourCharCode("CFex"), 1.0);
    // One number and one text are set away from their defaults. The text has to return to "None",
    // not to an empty string.
    params.setValue(0, fourCharCode("CrAr"), QStringLiteral("4:3"));
    filter.resetToDefaults(params);
    EXPECT_DOUBLE_EQ(params.value(fourCharCode("CFex"), 0).toDouble(), 0.0);
    EXPECT_EQ(params.value(fourCharCode("CrAr"), 0).toString(), QStringLiteral("None"));
}

/*
 * Checks presets that hold only a chosen set of edit parameters, identified by four-character
 * codes. Each manager supplies its key set from the parameter registry, and a PartialPreset built
 * on that set ignores codes outside it. Values travel two ways: as JSON under decimal codes,
 * converted by the registered type, and to or from MediaParams through capture and apply. Setters
 * and captures signal a change only when a value differs, while reading JSON does not signal.
 */
#include "DefringePresetManager.h"
#include "FourCharCode.h"
#include "LensPresetManager.h"
#include "MediaParams.h"
#include "NoiseReductionPresetManager.h"
#include "ParameterRegistry.h"
#include "PartialPreset.h"
#include "SharedSettings.h"
#include "SharpeningPresetManager.h"
#include "TransformPresetManager.h"

#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "TemporaryHome.h"

namespace {

// The array of five is four characters and the closing null, so a literal of another length does
// not compile. The cast gives the unsigned form in which key sets and values are indexed.
quint32 key(const char (&code)[5])
{
    return quint32(fourCharCode(code));
}

TEST(PartialPreset, KeySetsComeFromTheRegistryCategories)
{
    // The counts pin the registry's categories: a parameter added to one or taken from it changes
    // the number here and the keys saved in that kind of preset.
    EXPECT_EQ(LensPresetManager().keys().size(), 17);
    EXPECT_EQ(SharpeningPresetManager().keys().size(), 6);
    EXPECT_EQ(NoiseReductionPresetManager().keys().size(), 13);
    EXPECT_EQ(DefringePresetManager().keys().size(), 2);
    EXPECT_EQ(TransformPresetManager().keys(), QSet<quint32>{key("CrTx")});
    EXPECT_EQ(LensPresetManager().name(), "LensPreset");
    EXPECT_EQ(NoiseReductionPresetManager().storeFileName(), "NoiseReductionPreset.presets");
}

TEST(PartialPreset, LensDataIsKeyedBySignedDecimalCodes)
{
    TemporaryHome home;
    SharedSettings::updateFilePath();
    LensPresetManager manager;
    manager.load(true, QString(), QString());
    // JSON keys are the code's bytes read as one big-endian number: "LCel" is 0x4C43656C, which is
    // 1279485292.
    const QJsonObject data = manager.defaultPreset()->toJson().value("_data").toObject();
    EXPECT_EQ(data.size(), 17);
    EXPECT_TRUE(data.value("1279485292").isBool()); // LCel
    EXPECT_TRUE(data.value("1279488880").isString()); // LCsp
    EXPECT_EQ(data.value("1279485292").toBool(), ParameterRegistry::instance().defaultValue(fourCharCode("LCel")).toBool());
}

TEST(PartialPreset, ReaderGoesByTheRegisteredType)
{
    SharpeningPresetManager manager;
    PartialPreset preset(manager.keys());
    const QVariant amountDefault = preset.values().value(key("CFda"));
    QSignalSpy changed(&preset, &Preset::dataChanged);
    // The codes are CFdr, CFda and one outside the set. The text "12" for an integer is neither
    // parsed nor replaced by the default: it gives 0.
    preset.readData(QJsonObject{{"1128686706", 1.5}, {"1128686689", "12"}, {"12345", true}});
    EXPECT_EQ(preset.values().value(key("CFdr")).toDouble(), 1.5);
    EXPECT_EQ(preset.values().value(key("CFda")).toInt(), 0); // a string where an int belongs
    EXPECT_FALSE(preset.values().contains(12345));
    EXPECT_EQ(changed.count(), 0);
    // A second read does not build on the first. CFdr goes from 1.5 to 0.0 because text is no
    // number, and CFdh, absent from the data, holds its default.
    preset.readData(QJsonObject{{"1128686706", "1.5"}});
    EXPECT_EQ(preset.values().value(key("CFdr")).toDouble(), 0.0);
    EXPECT_EQ(preset.values().value(key("CFdh")), ParameterRegistry::instance().defaultValue(fourCharCode("CFdh")));
    Q_UNUSED(amountDefault)
}

TEST(PartialPreset, CaptureSignalsOnceAndApplyTouchesOnlyItsKeys)
{
    TransformPresetManager manager;
    PartialPreset preset(manager.keys());
    MediaParams params;
    QSignalSpy changed(&preset, &Preset::dataChanged);
    // Untouched parameters give the values the preset already has, so this capture is silent.
    preset.captureValues(params);
    EXPECT_EQ(changed.count(), 0);
    preset.setValue(key("CrTx"), QStringLiteral("crop text"));
    preset.setValue(key("LCel"), true); // not a key of the set
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(preset.values().contains(key("LCel")));

    // CFdr is outside this preset's set, so applying must leave its 2.0 alone while CrTx is
    // written.
    params.setValue(fourCharCode("CFdr"), 2.0);
    preset.applyValues(params);
    EXPECT_EQ(params.value(fourCharCode("CrTx")).toString(), "crop text");
    EXPECT_EQ(params.value(fourCharCode("CFdr")).toDouble(), 2.0);

    MediaParams other;
    other.setValue(fourCharCode("CrTx"), QStringLiteral("other"));
    preset.captureValues(other);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(preset.values().value(key("CrTx")).toString(), "other");
}

} // namespace

#include "CameraPreset.h"
#include "CameraPresetManager.h"
#include "DefringePresetManager.h"
#include "LensPresetManager.h"
#include "NoiseReductionPresetManager.h"
#include "PartialPreset.h"
#include "SharedSettings.h"
#include "SharpeningPresetManager.h"

#include <QActionGroup>
#include <QJsonDocument>
#include <QMenu>

#include <gtest/gtest.h>

#include "TemporaryHome.h"

namespace {

class CameraPresetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        SharedSettings::updateFilePath();
        manager.load(false, QString(), QString());
    }
    CameraPreset *add(const QString &name, int matchType = CameraPreset::CameraModel,
                      int isoComparison = CameraPreset::AnyIso, int iso = -1, int toIso = -1)
    {
        auto *preset = static_cast<CameraPreset *>(manager.createPreset(true));
        preset->setPresetName(name);
        preset->setMatchType(matchType);
        preset->setIsoComparison(isoComparison);
        preset->setIso(iso);
        preset->setToIso(toIso);
        preset->setApplyType(CameraPreset::ApplyRenderingPreset);
        preset->setRenderingPresetId("</" + name + ".r1o");
        return preset;
    }
    QString found(const QString &camera, const QString &serial, int iso)
    {
        const CameraPreset *preset = manager.findMatchingPreset(camera, serial, QString(), iso);
        if (!preset)
            return "none";
        return preset->presetName() + "/" + QString::number(preset->isoComparison()) + "/" +
               QString::number(preset->iso());
    }

    TemporaryHome home;
    CameraPresetManager manager;
};

TEST_F(CameraPresetTest, SerialAndIsoRulesComeFirst)
{
    add("ILCE-6000");
    EXPECT_EQ(found("ILCE-6000", "123123", 300), "ILCE-6000/0/-1");
    EXPECT_EQ(found("EOS Rebel T7", "123123", 300), "none");
    add("123123", CameraPreset::CameraSerial);
    EXPECT_EQ(found("ILCE-6000", "123123", 300), "123123/0/-1");

    add("ILCE-6000", CameraPreset::CameraModel, CameraPreset::IsoAtMost, 299);
    add("ILCE-6000", CameraPreset::CameraModel, CameraPreset::IsoEqualTo, 300);
    add("ILCE-6000", CameraPreset::CameraModel, CameraPreset::IsoInRange, 301, 1000);
    add("ILCE-6000", CameraPreset::CameraModel, CameraPreset::IsoAtLeast, 1001);
    const struct
    {
        int iso;
        const char *expected;
    } cases[] = {{100, "ILCE-6000/3/299"},  {299, "ILCE-6000/3/299"},  {300, "ILCE-6000/1/300"},
                 {301, "ILCE-6000/4/301"},  {500, "ILCE-6000/4/301"},  {1000, "ILCE-6000/4/301"},
                 {1001, "ILCE-6000/2/1001"}, {2000, "ILCE-6000/2/1001"}};
    for (const auto &c : cases)
        EXPECT_EQ(found("ILCE-6000", "321321", c.iso), c.expected) << c.iso;
    EXPECT_EQ(found("EOS Rebel T7", "321321", 300), "none");
}

TEST_F(CameraPresetTest, CaseAndEmptyRangesAndHiddenRules)
{
    add("ilce");
    add("abc", CameraPreset::CameraSerial);
    EXPECT_EQ(found("Sony ILCE-7", "x", 100), "ilce/0/-1");
    EXPECT_EQ(found("Canon", "ABC", 100), "none");
    manager.presets().at(0)->setPresetName("zzz");
    add("Canon", CameraPreset::CameraModel, CameraPreset::IsoInRange, 800, 400);
    EXPECT_EQ(found("Canon", "x", 600), "none");
    CameraPreset *factoryRule = add("Canon");
    factoryRule->setFactory(true);
    manager.setPresetHidden(factoryRule, true);
    EXPECT_EQ(found("Canon", "x", 600), "none");
}

TEST_F(CameraPresetTest, EqualRulesKeepStoreOrderAndDuplicatesAreNamedOnce)
{
    CameraPreset *first = add("X-T5");
    first->setApplyType(CameraPreset::ApplyDcpProfile);
    first->setDcpPresetId("{b}");
    CameraPreset *second = add("X-T5");
    second->setApplyType(CameraPreset::ApplyLut);
    second->setDcpPresetId("{b}");
    EXPECT_EQ(manager.findMatchingPreset("X-T5", "", "", 100), first);
    add("X-T5");
    QSet<QString> names{"stale"};
    manager.duplicatePresetNames(names);
    EXPECT_EQ(names, QSet<QString>{"X-T5"});
}

TEST_F(CameraPresetTest, ReaderTakesValuesInRangeOnly)
{
    CameraPreset preset(&manager);
    preset.setPartialPreset(CameraPreset::Sharpening, "{x}");
    preset.setIsoComparison(CameraPreset::IsoInRange);
    preset.readData(QJsonDocument::fromJson(R"({"matchType": 2, "partialPresetType": 14, "isoComparison": "4"})").object());
    EXPECT_EQ(preset.matchType(), CameraPreset::CameraModel);
    EXPECT_EQ(preset.partialPresetType(), CameraPreset::Sharpening);
    EXPECT_EQ(preset.isoComparison(), CameraPreset::AnyIso);
    QJsonObject written;
    preset.writeData(written);
    EXPECT_EQ(written.size(), 12);
    preset.setLensComparison(7);
    EXPECT_EQ(preset.lensComparison(), CameraPreset::AnyLens);
}

TEST_F(CameraPresetTest, PartialPresetsThroughTheRegistry)
{
    LensPresetManager lens;
    DefringePresetManager defringe;
    SharpeningPresetManager sharpening;
    NoiseReductionPresetManager noise;
    QMenu menu;
    QHash<int, QActionGroup *> groups;
    manager.addPartialPresetMenus(&menu, groups);
    EXPECT_TRUE(menu.actions().isEmpty());
    manager.registerPartialPresetManagers(&lens, &defringe, &sharpening, &noise);
    Preset *crisp = sharpening.createPreset(true);
    crisp->setPresetName("Crisp");
    crisp->setPresetCategory("Portraits");
    const QString id = crisp->uuid().toString();
    EXPECT_EQ(manager.partialPresetDisplayName(CameraPreset::Sharpening, id), "Sharpening: Portraits > Crisp");
    crisp->setPresetCategory("");
    EXPECT_EQ(manager.partialPresetDisplayName(CameraPreset::Sharpening, id), "Sharpening: Crisp");
    EXPECT_EQ(manager.partialPresetDisplayName(CameraPreset::ColorFilter, id), QString());
    EXPECT_EQ(manager.partialPreset(CameraPreset::Sharpening, id), crisp);
    EXPECT_EQ(manager.partialPreset(CameraPreset::Defringe, id), nullptr);
    CameraPreset *rule = add("X");
    rule->setPartialPreset(CameraPreset::Sharpening, id);
    EXPECT_EQ(rule->partialPresetDisplayName(), "Sharpening: Crisp");

    manager.addPartialPresetMenus(&menu, groups);
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_EQ(menu.actions().at(0)->text(), "Lens Correction");
    EXPECT_EQ(menu.actions().at(3)->text(), "Noise Reduction");
    ASSERT_TRUE(groups.contains(CameraPreset::Sharpening));
    EXPECT_EQ(groups.value(CameraPreset::Sharpening)->property("partialPresetType").toInt(), 12);
    EXPECT_EQ(groups.value(CameraPreset::Sharpening)->actions().size(), 1);
    EXPECT_EQ(CameraPresetManager::partialPresetTypeName(14), QString());
}

} // namespace

namespace {

TEST_F(CameraPresetTest, AnIncompleteRuleMatchesNothing)
{
    const struct
    {
        const char *name;
        int iso, from, to;
        int lensComparison;
        const char *lens;
        int problem;
    } cases[] = {
        {"", CameraPreset::AnyIso, -1, -1, CameraPreset::AnyLens, "", CameraPreset::EmptyName},
        {"  ", CameraPreset::AnyIso, -1, -1, CameraPreset::AnyLens, "", CameraPreset::EmptyName},
        {"Canon", CameraPreset::AnyIso, -1, -1, CameraPreset::LensMatches, "", CameraPreset::EmptyLens},
        {"Canon", CameraPreset::IsoAtLeast, -1, -1, CameraPreset::AnyLens, "", CameraPreset::EmptyIso},
        {"Canon", CameraPreset::IsoAtLeast, 0, -1, CameraPreset::AnyLens, "", CameraPreset::NoProblem},
        {"Canon", CameraPreset::IsoInRange, 100, -1, CameraPreset::AnyLens, "", CameraPreset::EmptyToIso},
        {"Canon", CameraPreset::IsoInRange, 100, 100, CameraPreset::AnyLens, "", CameraPreset::IsoRangeOrder},
        {"Canon", CameraPreset::IsoInRange, 100, 101, CameraPreset::AnyLens, "", CameraPreset::NoProblem},
        {"Canon", CameraPreset::AnyIso, -1, -1, CameraPreset::LensMatches, "EF", CameraPreset::NoProblem},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + std::to_string(c.iso) + "/" + std::to_string(c.to));
        CameraPreset *rule = add(QString::fromUtf8(c.name), CameraPreset::CameraModel, c.iso, c.from, c.to);
        rule->setLensComparison(c.lensComparison);
        rule->setLens(QString::fromUtf8(c.lens));
        EXPECT_EQ(rule->problem(), c.problem);
        // Any camera, lens EF, ISO 100: a valid rule here takes it, an incomplete one never does.
        EXPECT_EQ(rule->matches("Canon EOS R5", "1", "EF 50mm", 100), c.problem == CameraPreset::NoProblem);
        manager.deletePreset(rule);
    }
    CameraPreset *noPreset = add("Canon");
    noPreset->setRenderingPresetId(QString());
    EXPECT_EQ(noPreset->problem(), int(CameraPreset::EmptyRenderingPreset));
    EXPECT_EQ(found("Canon", "1", 100), "none");
    noPreset->setApplyType(CameraPreset::ApplyPartialPreset);
    EXPECT_EQ(noPreset->problem(), int(CameraPreset::EmptyPartialPreset));
    noPreset->setApplyType(CameraPreset::ApplyDcpProfile);
    EXPECT_EQ(found("Canon", "1", 100), "Canon/0/-1");
}

} // namespace

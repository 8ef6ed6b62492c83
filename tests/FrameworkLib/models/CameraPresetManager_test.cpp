/*
 * Checks how camera rules are chosen for a camera, serial, lens and ISO, how they are read and
 * written as JSON, and how they refer to presets held by other managers. The fixture gives each
 * test a temporary home and a loaded manager; add() builds a rule in it and found() turns the rule
 * chosen by findMatchingPreset into a short string. The later tests set two questions side by
 * side: what problem() reports about a rule, and whether the rule matches all the same. The last
 * one uses managers of its own, loaded from store files written by the test.
 */
#include "CameraPreset.h"
#include "CameraPresetManager.h"
#include "DefringePresetManager.h"
#include "LensPresetManager.h"
#include "NoiseReductionPresetManager.h"
#include "PartialPreset.h"
#include "SharedSettings.h"
#include "SharpeningPresetManager.h"

#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TemporaryHome.h"

namespace {

class CameraPresetTest : public ::testing::Test
{
protected:
    // The order matters: the settings path is worked out again once the temporary home exists, and
    // the manager loads after that.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        SharedSettings::updateFilePath();
        manager.load(false, QString(), QString());
    }
    // The defaults give a model rule without an ISO condition, where -1 stands for an ISO that is
    // not set. The target id is built from the name, so problem() has no missing target to report.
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
    // Gives "name/comparison/iso", or "none" without a match. "ILCE-6000/4/301" is the range rule
    // that starts at ISO 301, "ILCE-6000/0/-1" the rule for any ISO. This tells apart rules that
    // share a name.
    QString found(const QString &camera, const QString &serial, int iso)
    {
        const CameraPreset *preset = manager.findMatchingPreset(camera, serial, QString(), iso);
        if (!preset)
            return "none";
        return preset->presetName() + "/" + QString::number(preset->isoComparison()) + "/" +
               QString::number(preset->iso());
    }

    // Declared before the manager, so it is built first and destroyed last.
    TemporaryHome home;
    CameraPresetManager manager;
};

TEST_F(CameraPresetTest, SerialAndIsoRulesComeFirst)
{
    add("ILCE-6000");
    EXPECT_EQ(found("ILCE-6000", "123123", 300), "ILCE-6000/0/-1");
    EXPECT_EQ(found("EOS Rebel T7", "123123", 300), "none");
    // Added after the model rule, yet it wins for this serial: the kind of match counts before the
    // store order.
    add("123123", CameraPreset::CameraSerial);
    EXPECT_EQ(found("ILCE-6000", "123123", 300), "123123/0/-1");

    // These four rules split the ISO scale without a gap: up to 299, exactly 300, 301 to 1000, and
    // from 1001. The plain ILCE-6000 rule still matches each value too, so the cases also show
    // that a rule with an ISO condition goes before one without.
    add("ILCE-6000", CameraPreset::CameraModel, CameraPreset::IsoAtMost, 299);
    add("ILCE-6000", CameraPreset::CameraModel, CameraPreset::IsoEqualTo, 300);
    add("ILCE-6000", CameraPreset::CameraModel, CameraPreset::IsoInRange, 301, 1000);
    add("ILCE-6000", CameraPreset::CameraModel, CameraPreset::IsoAtLeast, 1001);
    // Both ends of a range belong to it: 301 and 1000 give the range rule, 1001 the next one.
    const struct
    {
        int iso;
        const char *expected;
    } cases[] = {{100, "ILCE-6000/3/299"},  {299, "ILCE-6000/3/299"},  {300, "ILCE-6000/1/300"},
                 {301, "ILCE-6000/4/301"},  {500, "ILCE-6000/4/301"},  {1000, "ILCE-6000/4/301"},
                 {1001, "ILCE-6000/2/1001"}, {2000, "ILCE-6000/2/1001"}};
    // A serial other than 123123, or the serial rule would win each time.
    for (const auto &c : cases)
        EXPECT_EQ(found("ILCE-6000", "321321", c.iso), c.expected) << c.iso;
    EXPECT_EQ(found("EOS Rebel T7", "321321", 300), "none");
}

TEST_F(CameraPresetTest, CaseAndEmptyRangesAndHiddenRules)
{
    add("ilce");
    add("abc", CameraPreset::CameraSerial);
    // A model name matches as a part of the camera name, whatever its case: "ilce" is found in
    // "Sony ILCE-7".
    EXPECT_EQ(found("Sony ILCE-7", "x", 100), "ilce/0/-1");
    // A serial is compared with its case, so "abc" does not match "ABC".
    EXPECT_EQ(found("Canon", "ABC", 100), "none");
    manager.presets().at(0)->setPresetName("zzz");
    // No ISO is both at least 800 and at most 400. The bounds are not swapped, so 600 finds
    // nothing.
    add("Canon", CameraPreset::CameraModel, CameraPreset::IsoInRange, 800, 400);
    EXPECT_EQ(found("Canon", "x", 600), "none");
    // Hidden from the menus, a factory rule still applies.
    CameraPreset *factoryRule = add("Canon");
    factoryRule->setFactory(true);
    manager.setPresetHidden(factoryRule, true);
    EXPECT_EQ(found("Canon", "x", 600), "Canon/0/-1");
}

TEST_F(CameraPresetTest, EqualRulesKeepStoreOrderAndDuplicatesAreNamedOnce)
{
    // The two rules differ in what they apply, not in what they match, so the one added first is
    // chosen.
    CameraPreset *first = add("X-T5");
    first->setApplyType(CameraPreset::ApplyDcpProfile);
    first->setDcpPresetId("{b}");
    CameraPreset *second = add("X-T5");
    second->setApplyType(CameraPreset::ApplyLut);
    second->setDcpPresetId("{b}");
    EXPECT_EQ(manager.findMatchingPreset("X-T5", "", "", 100), first);
    add("X-T5");
    // The old entry shows that the set is replaced, not added to. Three rules named X-T5 give one
    // name.
    QSet<QString> names{"stale"};
    manager.duplicatePresetNames(names);
    EXPECT_EQ(names, QSet<QString>{"X-T5"});
}

TEST_F(CameraPresetTest, ReaderTakesValuesInRangeOnly)
{
    CameraPreset preset(&manager);
    // Values set before reading show what the reader does with bad input. The type 14 is out of
    // range and leaves Sharpening in place, while the ISO comparison goes back to AnyIso: the
    // string "4" is not taken for the number 4, which would be IsoInRange.
    preset.setPartialPreset(CameraPreset::Sharpening, "{x}");
    preset.setIsoComparison(CameraPreset::IsoInRange);
    preset.readData(QJsonDocument::fromJson(R"({"matchType": 2, "partialPresetType": 14, "isoComparison": "4"})").object());
    EXPECT_EQ(preset.matchType(), CameraPreset::CameraModel);
    EXPECT_EQ(preset.partialPresetType(), CameraPreset::Sharpening);
    EXPECT_EQ(preset.isoComparison(), CameraPreset::AnyIso);
    QJsonObject written;
    preset.writeData(written);
    // The number of members written for one rule; a member added to or dropped from writeData
    // changes it.
    EXPECT_EQ(written.size(), 12);
    // The setter checks its range as well: 7 ends up as AnyLens.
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
    // Without registered managers there is nothing to offer, and the menu stays empty.
    EXPECT_TRUE(menu.actions().isEmpty());
    manager.registerPartialPresetManagers(&lens, &defringe, &sharpening, &noise);
    Preset *crisp = sharpening.createPreset(true);
    crisp->setPresetName("Crisp");
    crisp->setPresetCategory("Portraits");
    const QString id = crisp->uuid().toString();
    // The text is the type, then the category and the name. With an empty category the " > " goes
    // too, as the next check shows.
    EXPECT_EQ(manager.partialPresetDisplayName(CameraPreset::Sharpening, id), "Sharpening: Portraits > Crisp");
    crisp->setPresetCategory("");
    EXPECT_EQ(manager.partialPresetDisplayName(CameraPreset::Sharpening, id), "Sharpening: Crisp");
    // No manager is registered for ColorFilter, so the text is empty.
    EXPECT_EQ(manager.partialPresetDisplayName(CameraPreset::ColorFilter, id), QString());
    EXPECT_EQ(manager.partialPreset(CameraPreset::Sharpening, id), crisp);
    // The id is looked up just in the manager of the given type; a sharpening id is unknown to
    // Defringe.
    EXPECT_EQ(manager.partialPreset(CameraPreset::Defringe, id), nullptr);
    CameraPreset *rule = add("X");
    rule->setPartialPreset(CameraPreset::Sharpening, id);
    EXPECT_EQ(rule->partialPresetDisplayName(), "Sharpening: Crisp");

    manager.addPartialPresetMenus(&menu, groups);
    // One submenu for each registered manager, from Lens Correction to Noise Reduction.
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_EQ(menu.actions().at(0)->text(), "Lens Correction");
    EXPECT_EQ(menu.actions().at(3)->text(), "Noise Reduction");
    // Groups are keyed by the partial preset type and carry it as a property too. The one action
    // here is for Crisp.
    ASSERT_TRUE(groups.contains(CameraPreset::Sharpening));
    EXPECT_EQ(groups.value(CameraPreset::Sharpening)->property("partialPresetType").toInt(), 12);
    EXPECT_EQ(groups.value(CameraPreset::Sharpening)->actions().size(), 1);
    EXPECT_EQ(CameraPresetManager::partialPresetTypeName(14), QString());
}

} // namespace

namespace {

// A rule the editor would not save (it names its first problem) still
// matches as it stands, when a store holds it.
TEST_F(CameraPresetTest, ARuleTheEditorWouldRefuseMatchesAsItStands)
{
    // The field iso holds the comparison, from and to its bounds. An empty name is part of any
    // camera name and matches; two spaces also count as an empty name for problem(), but "Canon
    // EOS R5" has no two spaces in a row. With a bound of -1, 100 passes "at least" and fails "at
    // most". The range 100 to 100 is reported for its order, yet holds 100.
    const struct
    {
        const char *name;
        int iso, from, to;
        int lensComparison;
        const char *lens;
        int problem;
        bool matches; // "Canon EOS R5", serial "1", lens "EF 50mm", ISO 100
    } cases[] = {
        {"", CameraPreset::AnyIso, -1, -1, CameraPreset::AnyLens, "", CameraPreset::EmptyName, true},
        {"  ", CameraPreset::AnyIso, -1, -1, CameraPreset::AnyLens, "", CameraPreset::EmptyName, false},
        {"Canon", CameraPreset::AnyIso, -1, -1, CameraPreset::LensMatches, "", CameraPreset::EmptyLens, true},
        {"Canon", CameraPreset::IsoAtLeast, -1, -1, CameraPreset::AnyLens, "", CameraPreset::EmptyIso, true},
        {"Canon", CameraPreset::IsoAtMost, -1, -1, CameraPreset::AnyLens, "", CameraPreset::EmptyIso, false},
        {"Canon", CameraPreset::IsoAtLeast, 0, -1, CameraPreset::AnyLens, "", CameraPreset::NoProblem, true},
        {"Canon", CameraPreset::IsoInRange, 100, -1, CameraPreset::AnyLens, "", CameraPreset::EmptyToIso, false},
        {"Canon", CameraPreset::IsoInRange, 100, 100, CameraPreset::AnyLens, "", CameraPreset::IsoRangeOrder, true},
        {"Canon", CameraPreset::IsoInRange, 100, 101, CameraPreset::AnyLens, "", CameraPreset::NoProblem, true},
        {"Canon", CameraPreset::AnyIso, -1, -1, CameraPreset::LensMatches, "EF", CameraPreset::NoProblem, true},
        {"Canon", CameraPreset::AnyIso, -1, -1, CameraPreset::LensMatches, "RF", CameraPreset::NoProblem, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + std::to_string(c.iso) + "/" + std::to_string(c.to));
        CameraPreset *rule = add(QString::fromUtf8(c.name), CameraPreset::CameraModel, c.iso, c.from, c.to);
        rule->setLensComparison(c.lensComparison);
        rule->setLens(QString::fromUtf8(c.lens));
        EXPECT_EQ(rule->problem(), c.problem);
        EXPECT_EQ(rule->matches("Canon EOS R5", "1", "EF 50mm", 100), c.matches);
        // Removed so that the found() calls after the loop see just the rule added there. The rule
        // with the empty name would match Canon as well.
        manager.deletePreset(rule);
    }
    CameraPreset *noPreset = add("Canon");
    // An empty target is a problem for the editor, but findMatchingPreset still returns the rule.
    noPreset->setRenderingPresetId(QString());
    EXPECT_EQ(noPreset->problem(), int(CameraPreset::EmptyRenderingPreset));
    EXPECT_EQ(found("Canon", "1", 100), "Canon/0/-1");
    // The problem follows the apply type: now the partial preset is the one that is not set.
    noPreset->setApplyType(CameraPreset::ApplyPartialPreset);
    EXPECT_EQ(noPreset->problem(), int(CameraPreset::EmptyPartialPreset));
    EXPECT_EQ(found("Canon", "1", 100), "Canon/0/-1");
}

// Rules read from real store files, each beside a plain rule for the same
// camera ("ILCE" with no ISO or lens condition, which comes later in the
// matching order): the stored rule applies as it stands, whether the
// editor would have saved it or a user hid it from the menus.
TEST_F(CameraPresetTest, StoredRulesFromAPresetFileMatchAsTheyStand)
{
    // Each target is a label: the one in expected tells whether the stored rule or the plain one
    // was found. "At least -1" holds for ISO 100 and finds the rule; "equal to -1" does not and
    // falls back to "{plain}".
    const struct
    {
        const char *name;
        const char *rule;  // the "_data" members besides the apply type and target
        const char *extra; // further members of the rule's preset object
        bool factory;      // in the factory store, hidden by the user store
        const char *target;
        int iso;
        const char *expected; // the target of the rule found
    } cases[] = {
        {"a range of one ISO", R"("isoComparison": 4, "iso": 400, "toIso": 400)", "", false, "{range}", 400,
         "{range}"},
        {"the range's other ISO", R"("isoComparison": 4, "iso": 400, "toIso": 400)", "", false, "{range}", 401,
         "{plain}"},
        {"at least an unset ISO", R"("isoComparison": 2, "iso": -1)", "", false, "{least}", 100, "{least}"},
        {"equal to an unset ISO", R"("isoComparison": 1, "iso": -1)", "", false, "{equal}", 100, "{plain}"},
        {"an empty model name", R"("matchType": 0)", R"("name": "",)", false, "{empty}", 100, "{empty}"},
        {"a blank lens", R"("lensComparison": 1, "lens": "")", "", false, "{lens}", 100, "{lens}"},
        {"an empty rendering target", R"("isoComparison": 1, "iso": 100)", "", false, "", 100, ""},
        {"a hidden factory rule", R"("isoComparison": 1, "iso": 100)", "", true, "{hidden}", 100, "{hidden}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir user, factory;
        ASSERT_TRUE(user.isValid() && factory.isValid());
        // A case that brings its own name leaves the usual one out, so the object does not hold
        // the key twice.
        const QString name = QString::fromUtf8(c.extra).isEmpty() ? QStringLiteral(R"("name": "ILCE",)") : QString();
        // The four texts are filled in by a single arg() call, so a percent sign inside one of
        // them is not taken for a place marker.
        const QString rule = QStringLiteral(R"({%1 %2 "category": "Mine", "_data": {"applyType": 1,
                                              "renderingPresetId": "%3", %4}})")
                                 .arg(name, QString::fromUtf8(c.extra), QString::fromUtf8(c.target),
                                      QString::fromUtf8(c.rule));
        const QString plain = QStringLiteral(R"({"name": "ILCE", "_data": {"applyType": 1,
                                               "renderingPresetId": "{plain}"}})");
        // The file closes when the lambda returns, so its content is on disk before a manager
        // loads it.
        const auto write = [](const QString &folder, const QString &body) {
            QFile file(QDir(folder).filePath("CameraPreset.presets"));
            return file.open(QIODevice::WriteOnly) && file.write(body.toUtf8()) > 0;
        };
        const QString store = QStringLiteral(R"({"identifier": "CameraPreset", "schemaVersion": 1, %1})");
        // The rule goes to the factory folder. The user file holds the plain rule and hides the
        // factory one by its name and category, which must equal those in the rule.
        if (c.factory) {
            ASSERT_TRUE(write(factory.path(), store.arg(QStringLiteral(R"("presets": [%1])").arg(rule))));
            ASSERT_TRUE(write(user.path(),
                              store.arg(QStringLiteral(R"("presets": [%1], "hiddenFactoryPresets":
                                                          [{"name": "ILCE", "category": "Mine"}])")
                                            .arg(plain))));
        } else {
            // The plain rule is written first, so the stored rule cannot win by its place in the
            // file.
            ASSERT_TRUE(write(user.path(), store.arg(QStringLiteral(R"("presets": [%1, %2])").arg(plain, rule))));
        }
        CameraPresetManager stored;
        stored.load(false, user.path(), factory.path());
        // A file with a load problem stops the case here, before a wrong match could be blamed on
        // the matching.
        ASSERT_TRUE(stored.loadProblems().isEmpty()) << stored.loadProblems().join("; ").toStdString();
        ASSERT_EQ(stored.presets().size(), 2);
        if (c.factory) {
            ASSERT_TRUE(stored.presets().first()->isFactory());
            ASSERT_TRUE(stored.isPresetHidden(stored.presets().first()));
        }
        const CameraPreset *preset = stored.findMatchingPreset("ILCE-6000", "123123", "FE 35mm", c.iso);
        ASSERT_NE(preset, nullptr);
        // For the empty target the expected text is empty too, which still differs from "{plain}".
        EXPECT_EQ(preset->renderingPresetId(), QString::fromUtf8(c.expected));
    }
}

} // namespace

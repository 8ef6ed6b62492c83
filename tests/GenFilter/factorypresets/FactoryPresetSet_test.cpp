/*
 * Writes the factory presets to a temporary folder, reads them back and holds them against the
 * parameter registry. There are two kinds: partial presets, in a subfolder named after their
 * preset box, and whole looks, which lie at the top as Category__Name.r1o. The registry's default
 * for a preset key must name a file that exists, and the values in that file must be the
 * registered defaults, or a fresh edit would not match the preset it claims to show. A last test
 * looks at the folder filled by the build instead.
 */
#include "FactoryPresetSet.h"

#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "SettingsManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each preset key of the panels with the set of its preset box (the boxes'
// identifiers); its registered default names the set's factory preset.
const struct
{
    const char* key;
    const char* set;
} kPresetKeys[] = {
    {"PRto", "Tone"},         {"PRcz", "SplitToning"},     {"PRfo", "Focus"},
    {"PRgr", "Grain"},        {"PRir", "IR"},              {"PRln", "BokehLens"},
    {"PRvi", "Vignette"},     {"PRcf", "ColorFilter"},     {"PRsa", "ColorSaturation"},
    {"PRcc", "ColorConversion"}, {"PRbr", "BrushEffect"}, {"TEpr", "Test"},
};

int keyOf(const char* code)
{
    return MediaParams::stringToKey(QString::fromLatin1(code));
}

// "Factory: -8-Neutral" of the set Tone: Tone/-8-Neutral.r1o.
QString fileNamedBy(const QString& entry, const QString& set)
{
    const QString prefix = QStringLiteral("Factory: ");
    return entry.startsWith(prefix) ? set + QLatin1Char('/') + entry.mid(prefix.size()) + QStringLiteral(".r1o")
                                    : QString();
}

// Writes the whole set anew for each test. A failed assertion in SetUp keeps the test body from
// running on an incomplete folder.
class FactoryPresetSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QString error;
        ASSERT_TRUE(FactoryPresetSet::write(folder.path(), &error)) << error.toStdString();
    }

    MediaParams read(const QString& file) const
    {
        MediaParams edit;
        // ASSERT_TRUE would need a function returning void. After a failure the edit is returned
        // as it is, and the caller's own checks go on.
        EXPECT_TRUE(MediaParams::loadFromFile(folder.filePath(file), edit, true)) << file.toStdString();
        return edit;
    }

    QTemporaryDir folder;
};

TEST_F(FactoryPresetSetTest, EveryPresetKeysDefaultNamesAPresetOfItsSetAtTheRegisteredDefaults)
{
    const ParameterRegistry& registry = ParameterRegistry::instance();
    for (const auto& c : kPresetKeys) {
        SCOPED_TRACE(c.key);
        const QString set = QString::fromLatin1(c.set);
        const QString file = fileNamedBy(registry.defaultValue(keyOf(c.key)).toString(), set);
        ASSERT_FALSE(file.isEmpty());
        ASSERT_TRUE(QFileInfo::exists(folder.filePath(file))) << file.toStdString();
        const MediaParams preset = read(file);
        // The box lists it under its own set only, and the Presets panel not.
        QString name, category, description;
        EXPECT_TRUE(preset.settingInfo(set, name, category, description));
        EXPECT_FALSE(preset.settingInfo(QStringLiteral("Lumivane"), name, category, description));
        // The path is given relative to the settings folder with a leading slash, as in
        // /Tone/-8-Neutral.r1o.
        EXPECT_TRUE(SettingsManager::isPartialPreset(preset, QLatin1Char('/') + file));
        // Every value it holds is the registered default: the set as it ships.
        const QHash<int, QVariant> values = preset.currentLayer().values;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // These keys describe the preset itself, such as its name and category, and have no
            // default to be compared with.
            if (MediaParams::settingInfoKeys().contains(it.key()))
                continue;
            EXPECT_EQ(it.value(), registry.defaultValue(it.key())) << MediaParams::keyToString(it.key()).toStdString();
        }
    }
}

// The test above compares only what a preset holds and would pass for an empty one. This one asks
// for the keys themselves: a preset lacking one would leave that setting as it was when applied.
TEST_F(FactoryPresetSetTest, TheToneAndColourPresetsHoldEveryValueOfTheirPanelsSections)
{
    const ParameterRegistry& registry = ParameterRegistry::instance();
    const struct
    {
        const char* file;
        std::initializer_list<const char*> keys;
    } cases[] = {
        {"Tone/-8-Neutral.r1o", {"CErg", "CEre", "CEgr", "CEbl"}},
        {"SplitToning/-8-Off.r1o", {"BW1c", "BW1s", "BW1p", "BW2c", "BW2s", "BW2p"}},
        {"ColorSaturation/-8-Neutral.r1o", {"CFsb", "CSsh", "CSbr", "CLum", "CHSm"}},
        {"ColorConversion/Default.r1o", {"BWcc"}},
        {"Vignette/-8-Off.r1o", {"EXva", "EXvs", "EXrn", "EXvf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QHash<int, QVariant> values = read(QString::fromLatin1(c.file)).currentLayer().values;
        for (const char* key : c.keys) {
            // Checked first, since value() gives an invalid QVariant for a key that isn't there.
            ASSERT_TRUE(values.contains(keyOf(key))) << key;
            EXPECT_EQ(values.value(keyOf(key)), registry.defaultValue(keyOf(key))) << key;
        }
    }
}

TEST_F(FactoryPresetSetTest, TheLooksAreWholeEditsInTheirCategories)
{
    const struct
    {
        const char* file;
        const char* category;
        const char* name;
        const char* key;
        // One value typical of the look, enough to show that the file holds its own settings.
        double value;
    } cases[] = {
        {"Basic__Brighten.r1o", "Basic", "Brighten", "CFex", 0.5},
        {"Black & White__Black & White.r1o", "Black & White", "Black & White", "BAsa", -100},
        {"Creative__Dark Corners.r1o", "Creative", "Dark Corners", "EXva", 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const MediaParams look = read(QString::fromUtf8(c.file));
        QString name, category, description;
        ASSERT_TRUE(look.settingInfo(QStringLiteral("Lumivane"), name, category, description));
        EXPECT_EQ(category, QString::fromUtf8(c.category));
        EXPECT_EQ(name, QString::fromUtf8(c.name));
        EXPECT_FALSE(description.isEmpty());
        EXPECT_FALSE(SettingsManager::isPartialPreset(look, QLatin1Char('/') + QString::fromUtf8(c.file)));
        EXPECT_DOUBLE_EQ(look.value(keyOf(c.key)).toDouble(), c.value);
    }
    int looks = 0;
    // Only the partial presets have a slash in their names, so what remains are the looks.
    for (const QString& file : FactoryPresetSet::files())
        looks += file.contains(QLatin1Char('/')) ? 0 : 1;
    EXPECT_GE(looks, 9);
}

// The build writes the set into its data folder, where the program of the
// build tree finds it.
TEST(FactoryPresetSet, TheBuildPutsThePresetsInTheFactorySettingsFolder)
{
    QDir build(QCoreApplication::applicationDirPath());
    // Climbs from the test's folder to the one with the CMake cache, however deep the program
    // lies. At the root cdUp fails and ends the test, so the loop can't run on.
    while (!build.exists(QStringLiteral("CMakeCache.txt")))
        ASSERT_TRUE(build.cdUp()) << "no build folder above the test";
    const QString factory = build.filePath(QStringLiteral("share/Lumivane Software/Lumivane X7/Lumivane"));
    for (const QString& file : FactoryPresetSet::files())
        EXPECT_TRUE(QFileInfo::exists(factory + QLatin1Char('/') + file)) << file.toStdString();
}

} // namespace

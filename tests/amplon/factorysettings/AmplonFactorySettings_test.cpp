// Amplon 3's built-in settings as the build writes them: the neutral
// setting at the filter's defaults, and document sizes that are the print
// and screen sizes they are named after, each a settings file the preset
// box lists.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "AmplonFactorySettings.h"
#include "CreateFilter.h"
#include "FilterParameterRegistry.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "SettingsFile.h"

using namespace amplon;

namespace {

QByteArray Bytes(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The document sizes, by the facts they stand for: inches and ISO 216 A
// sizes at 300 pixels per inch (25.4 mm an inch), stored lying, turning
// with a portrait photograph; screens in pixels, as they stand. "Default"
// is each image's own size ("Width" and "Height" unset).
TEST(AmplonFactorySettings, ThePresetsAreTheSizesTheyAreNamedAfter)
{
    QTemporaryDir base;
    QString error;
    ASSERT_TRUE(AmplonFactorySettings::write(base.path(), &error)) << error.toStdString();
    auto mm = [](double v) { return v / 25.4 * 300.0; };
    struct Preset
    {
        char const* name;
        char const* category;
        int unit;
        double width, height;
        bool turns;
    } const presets[] = {
        {"Default", "", 0, -1, -1, true},
        {"4 x 6 in", "Print", 2, 1800, 1200, true},
        {"5 x 7 in", "Print", 2, 2100, 1500, true},
        {"8 x 10 in", "Print", 2, 3000, 2400, true},
        {"11 x 14 in", "Print", 2, 4200, 3300, true},
        {"16 x 20 in", "Print", 2, 6000, 4800, true},
        {"A5 (148 x 210 mm)", "Print", 4, mm(210), mm(148), true},
        {"A4 (210 x 297 mm)", "Print", 4, mm(297), mm(210), true},
        {"A3 (297 x 420 mm)", "Print", 4, mm(420), mm(297), true},
        {"A2 (420 x 594 mm)", "Print", 4, mm(594), mm(420), true},
        {"HD 1280 x 720", "Screen", 0, 1280, 720, false},
        {"Full HD 1920 x 1080", "Screen", 0, 1920, 1080, false},
        {"QHD 2560 x 1440", "Screen", 0, 2560, 1440, false},
        {"4K UHD 3840 x 2160", "Screen", 0, 3840, 2160, false},
        {"8K UHD 7680 x 4320", "Screen", 0, 7680, 4320, false},
    };
    QDir const folder(base.filePath("Size-Presets"));
    QStringList const files = folder.entryList({"*.r1o"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), int(std::size(presets)));
    QStringList found;
    for (QString const& file : files)
    {
        QString name, category, description;
        // The box lists a file only when it names its folder as its filter.
        ASSERT_TRUE(SettingsFile::readSettingsFileHeader(folder.filePath(file), "Size-Presets", name, category,
                                                         description))
            << file.toStdString();
        FilterParameters p;
        ASSERT_TRUE(SettingsFile::readSettingsFileParameters(folder.filePath(file), p)) << file.toStdString();
        found.append(name);
        auto const preset = std::find_if(std::begin(presets), std::end(presets),
                                         [&](Preset const& s) { return name == QLatin1String(s.name); });
        ASSERT_NE(preset, std::end(presets)) << name.toStdString();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(category, QLatin1String(preset->category));
        EXPECT_EQ(parameterAsInt(p, keys::ResizeUnit), preset->unit);
        EXPECT_NEAR(parameterAsDouble(p, keys::Width), preset->width, 1e-9);
        EXPECT_NEAR(parameterAsDouble(p, keys::Height), preset->height, 1e-9);
        EXPECT_EQ(parameterAsBool(p, keys::AutoRotate), preset->turns);
        EXPECT_DOUBLE_EQ(parameterAsDouble(p, keys::ResizedResolution), 300.0);
        // Beside its texts, only the size panel's values: a preset sets no
        // other control.
        QVector<int> const texts{keys::SettingName,  keys::SettingCategory,   keys::SettingDescription,
                                 keys::SettingNames, keys::SettingCategories, keys::SettingDescriptions};
        QVector<int> const size{keys::Width,      keys::Height,           keys::ResizedResolution,
                                keys::ResizeUnit, keys::WidthLastTouched, keys::AutoRotate,
                                keys::HeightPercentage, keys::WidthPercentage};
        for (int key : p.keys())
        {
            EXPECT_TRUE(texts.contains(key) || size.contains(key)) << key;
        }
    }
    // "Default" first in the menu, then the categories in the order written.
    EXPECT_EQ(found.first(), QStringLiteral("Default"));
    EXPECT_EQ(found.at(1), QStringLiteral("4 x 6 in"));
    EXPECT_EQ(found.last(), QStringLiteral("8K UHD 7680 x 4320"));
}

// "Factory Default", the setting "Reset All Controls" loads: every stored
// value at the filter's registered default, in the filter's own folder.
TEST(AmplonFactorySettings, TheNeutralSettingHoldsTheFiltersDefaults)
{
    QTemporaryDir base;
    ASSERT_TRUE(AmplonFactorySettings::write(base.path()));
    QString const path = base.filePath("Amplon/Factory Default.r1o");
    QString name, category, description;
    ASSERT_TRUE(SettingsFile::readSettingsFileHeader(path, "Amplon", name, category, description));
    EXPECT_EQ(name, QStringLiteral("Factory Default"));
    FilterParameters read;
    ASSERT_TRUE(SettingsFile::readSettingsFileParameters(path, read));
    std::shared_ptr<Filter> const filter = CreateFilter();
    ASSERT_TRUE(filter);
    FilterParameters defaults;
    filter->setDefaultParameters(defaults);
    FilterParameters const stored = FilterParameterRegistry::Instance().FilteredCopy(defaults);
    EXPECT_GT(stored.size(), 20);
    // Its texts and state are its own.
    QVector<int> const own{keys::SettingName,  keys::SettingCategory,   keys::SettingDescription,
                           keys::SettingNames, keys::SettingCategories, keys::SettingDescriptions,
                           keys::SettingModified, keys::SettingUserMade};
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
    {
        if (!own.contains(it.key()))
        {
            EXPECT_EQ(read.value(it.key()).toString(), it.value().toString()) << it.key();
        }
    }
}

// The build writes the set beside its program (<build>/amplon/share/amplon3,
// where the program of the build tree looks), as a fresh write makes it.
TEST(AmplonFactorySettings, TheBuildPutsThemBesideTheProgram)
{
    QDir build(QCoreApplication::applicationDirPath());
    while (!build.exists(QStringLiteral("CMakeCache.txt")))
        ASSERT_TRUE(build.cdUp()) << "no build folder above the test";
    QString const shipped = build.filePath(QStringLiteral("amplon/share/amplon3"));
    QTemporaryDir fresh;
    ASSERT_TRUE(AmplonFactorySettings::write(fresh.path()));
    QStringList const files = AmplonFactorySettings::files();
    EXPECT_EQ(files.size(), 16);
    for (QString const& file : files)
    {
        EXPECT_TRUE(QFile::exists(fresh.filePath(file))) << file.toStdString();
        EXPECT_EQ(Bytes(shipped + QLatin1Char('/') + file), Bytes(fresh.filePath(file))) << file.toStdString();
    }
}

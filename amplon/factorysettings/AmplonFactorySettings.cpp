/*
 * Writes the preset files that ship with the program and lists their names. write takes the
 * filter's defaults and saves them whole as the neutral preset, then cuts them down to the size
 * panel's keys for the Default size preset, and builds each print or screen size on a copy of
 * that. files names the same set in the same order without writing anything. Both go through
 * SizePresets and FileOf, so a row added to the table is written and listed alike.
 */
#include "AmplonFactorySettings.h"

#include <QDir>
#include <QVariantMap>
#include <QVector>

#include <memory>

#include "CreateFilter.h"
#include "ParameterKeys.h"
#include "ProductIdentity.h"
#include "SettingFiles.h"
#include "SettingsFile.h"

namespace amplon {

namespace {

// The folder of the document-size presets, also the filter their files name.
QString const kSizePresets = QStringLiteral("Size-Presets");

// A document-size preset: the side panel's values, stored in pixels at the
// resolution and shown in the unit.
struct SizePreset
{
    // The stem of the file name, which FileOf completes; the name shown to the user is a separate
    // field.
    QString file;
    QString category;
    QString name;
    // The unit the panel shows; it does not change how width and height are stored.
    int unit;
    // Always pixels, whatever the unit, and not rounded.
    double width;
    double height;
    // Goes into AutoRotate: true for the prints, false for the screens.
    bool turns;
};

// Used twice, to turn paper sizes into pixels and as the resolution stored in each size preset.
// The two must stay equal, or a print would no longer come out at its named size.
constexpr double kPrintResolution = 300.0;
constexpr int kInches = 2;
constexpr int kMillimetres = 4;

double Inches(double value)
{
    // 6 inches give 1800 pixels.
    return value * kPrintResolution;
}

double Millimetres(double value)
{
    // 25.4 mm make an inch, so 210 mm give about 2480.3 pixels; the fraction is kept, so that
    // converting back gives 210 mm again.
    return value / 25.4 * kPrintResolution;
}

// Prints lie landscape and turn with a portrait photograph; a screen keeps
// its own orientation. The files sort in the menus' order.
QVector<SizePreset> SizePresets()
{
    // Names put the short side first, as paper sizes are usually written, while the values put the
    // long side first as the width: "4 x 6 in" is stored as 1800 x 1200. Screen rows give their
    // pixels directly, with unit 0. Two-digit numbers in the stems keep the order right when
    // sorted as text.
    QString const print = QStringLiteral("Print"), screen = QStringLiteral("Screen");
    return {
        {QStringLiteral("Print 01"), print, QStringLiteral("4 x 6 in"), kInches, Inches(6), Inches(4), true},
        {QStringLiteral("Print 02"), print, QStringLiteral("5 x 7 in"), kInches, Inches(7), Inches(5), true},
        {QStringLiteral("Print 03"), print, QStringLiteral("8 x 10 in"), kInches, Inches(10), Inches(8), true},
        {QStringLiteral("Print 04"), print, QStringLiteral("11 x 14 in"), kInches, Inches(14), Inches(11), true},
        {QStringLiteral("Print 05"), print, QStringLiteral("16 x 20 in"), kInches, Inches(20), Inches(16), true},
        {QStringLiteral("Print 06"), print, QStringLiteral("A5 (148 x 210 mm)"), kMillimetres, Millimetres(210),
         Millimetres(148), true},
        {QStringLiteral("Print 07"), print, QStringLiteral("A4 (210 x 297 mm)"), kMillimetres, Millimetres(297),
         Millimetres(210), true},
        {QStringLiteral("Print 08"), print, QStringLiteral("A3 (297 x 420 mm)"), kMillimetres, Millimetres(420),
         Millimetres(297), true},
        {QStringLiteral("Print 09"), print, QStringLiteral("A2 (420 x 594 mm)"), kMillimetres, Millimetres(594),
         Millimetres(420), true},
        {QStringLiteral("Screen 01"), screen, QStringLiteral("HD 1280 x 720"), 0, 1280, 720, false},
        {QStringLiteral("Screen 02"), screen, QStringLiteral("Full HD 1920 x 1080"), 0, 1920, 1080, false},
        {QStringLiteral("Screen 03"), screen, QStringLiteral("QHD 2560 x 1440"), 0, 2560, 1440, false},
        {QStringLiteral("Screen 04"), screen, QStringLiteral("4K UHD 3840 x 2160"), 0, 3840, 2160, false},
        {QStringLiteral("Screen 05"), screen, QStringLiteral("8K UHD 7680 x 4320"), 0, 7680, 4320, false},
    };
}

// The keys of the size panel, the one control of the document-size box: a
// preset holds these and no others.
QVector<int> const kSizeKeys = {keys::Width,       keys::Height,         keys::ResizedResolution,
                                keys::ResizeUnit,  keys::WidthLastTouched, keys::AutoRotate,
                                keys::HeightPercentage, keys::WidthPercentage};

// The texts of a setting in English, the language a build writes.
void SetTexts(FilterParameters& p, QString const& name, QString const& category, QString const& description)
{
    // Each text is a map from locale to string, so further languages would be further entries in
    // the same maps.
    QString const locale = QStringLiteral("en_US");
    p.insert(keys::SettingNames, QVariantMap{{locale, name}});
    p.insert(keys::SettingCategories, QVariantMap{{locale, category}});
    p.insert(keys::SettingDescriptions, QVariantMap{{locale, description}});
}

bool WriteFile(QString const& base, QString const& folder, QString const& file, FilterParameters const& p,
               QString const& filterName, QString* error)
{
    QString const path = base + QLatin1Char('/') + folder + QLatin1Char('/') + file;
    // mkpath also succeeds when the folder is already there, so writing into an existing base
    // works. If the folder cannot be made, the file is not attempted, and both failures give the
    // same message.
    if (!QDir().mkpath(base + QLatin1Char('/') + folder) || !SettingsFile::writeSettingsFile(path, p, filterName))
    {
        // error may be null when the caller wants only the result.
        if (error)
            *error = QStringLiteral("%1 could not be written").arg(path);
        return false;
    }
    return true;
}

QString FileOf(QString const& stem)
{
    return SettingFiles::settingFileName(QString(), stem);
}

} // namespace

bool AmplonFactorySettings::write(QString const& base, QString* error)
{
    // The defaults come from a live filter and not from a table here, so the presets follow any
    // change of the filter's own defaults.
    std::shared_ptr<Filter> const filter = CreateFilter();
    if (!filter)
    {
        if (error)
            *error = QStringLiteral("the enlargement filter could not be made");
        return false;
    }
    FilterParameters defaults;
    filter->setDefaultParameters(defaults);

    FilterParameters neutral = defaults;
    SetTexts(neutral, ProductIdentity::factoryDefaultPresetName(), QString(),
             QStringLiteral("Every control at its default"));
    // The first failure ends the whole run; files written before it stay on disk.
    if (!WriteFile(base, filter->filterName(), FileOf(ProductIdentity::factoryDefaultPresetName()), neutral,
                   filter->filterName(), error))
        return false;

    // Holds only the size keys, so choosing a size preset carries no values for the other
    // controls.
    FilterParameters own;
    for (int key : kSizeKeys)
        own.insert(key, defaults.value(key));
    SetTexts(own, QStringLiteral("Default"), QString(), QStringLiteral("Each image at its own size"));
    if (!WriteFile(base, kSizePresets, FileOf(QStringLiteral("Default")), own, kSizePresets, error))
        return false;

    for (SizePreset const& s : SizePresets())
    {
        // A size of its own: no share of an image's.
        FilterParameters p = own;
        // The percentages copied from own are taken out, leaving the fixed width and height as the
        // only statement of size. Default keeps them.
        p.remove(keys::WidthPercentage);
        p.remove(keys::HeightPercentage);
        p.insert(keys::ResizeUnit, s.unit);
        p.insert(keys::Width, s.width);
        p.insert(keys::Height, s.height);
        // Screen sizes get the 300 as well, though their pixel counts were not derived from it.
        p.insert(keys::ResizedResolution, kPrintResolution);
        p.insert(keys::AutoRotate, s.turns);
        // own already carries the texts of Default; they are replaced here by those of this
        // preset.
        SetTexts(p, s.name, s.category, QString());
        if (!WriteFile(base, kSizePresets, FileOf(s.file), p, kSizePresets, error))
            return false;
    }
    return true;
}

QStringList AmplonFactorySettings::files()
{
    // The filter's folder is spelled out here, while write takes it from filterName(), so the two
    // have to agree. Paths are relative to the base given to write.
    QStringList out{QStringLiteral("Amplon/") + FileOf(ProductIdentity::factoryDefaultPresetName()),
                    kSizePresets + QLatin1Char('/') + FileOf(QStringLiteral("Default"))};
    for (SizePreset const& s : SizePresets())
        out.append(kSizePresets + QLatin1Char('/') + FileOf(s.file));
    return out;
}

} // namespace amplon

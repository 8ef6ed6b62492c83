#include "FactoryPresetSet.h"

#include "EditParameterTable.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "SettingsManager.h"
#include "TestParameters.h"

#include <QCoreApplication>
#include <QDir>

#include <initializer_list>
#include <utility>

namespace {

// The whole-edit filter's folder name, the "filter" of a look's header.
const QString kWholeEditFilter = QStringLiteral("Lumivane");

struct Value
{
    const char* key;
    double number;
};

struct Look
{
    const char* category;
    const char* name;
    const char* description;
    std::initializer_list<Value> values;
};

// A few values each, within the sliders' ranges: exposure in EV, the rest
// in the sliders' -100 to 100.
const Look kLooks[] = {
    {"Basic", "Brighten", "Half a stop brighter", {{"CFex", 0.5}}},
    {"Basic", "Darken", "Half a stop darker", {{"CFex", -0.5}}},
    {"Basic", "More Contrast", "Deeper shadows and brighter highlights", {{"CFbc", 25}, {"CFcl", 10}}},
    {"Basic", "Soft Contrast", "Gentler light and shade", {{"CFbc", -20}}},
    {"Basic", "Vivid", "Richer colours without clipping them", {{"CFvb", 35}, {"BAsa", 5}}},
    {"Basic", "Muted", "Quieter colours", {{"CFvb", -30}, {"BAsa", -10}}},
    {"Black & White", "Black & White", "The colours taken out", {{"BAsa", -100}}},
    {"Black & White", "High Contrast", "Black and white with deep blacks and crisp midtones",
     {{"BAsa", -100}, {"CFbc", 35}, {"CFcl", 20}}},
    {"Black & White", "Soft Grey", "Black and white in soft tones", {{"BAsa", -100}, {"CFbc", -20}, {"CFbb", 15}}},
    {"Creative", "Warm", "Warmer light", {{"CFte", 12}}},
    {"Creative", "Cool", "Cooler light", {{"CFte", -12}}},
    {"Creative", "Dark Corners", "A vignette that darkens the corners", {{"EXva", 45}}},
    {"Creative", "Faded Film", "Lifted blacks and quieter colours", {{"CFbb", 25}, {"CFbc", -15}, {"CFvb", -20}}},
};

// A set of partial presets: its folder (the preset box's identifier), the
// registry categories its controls' parameters come from (a box applies
// only its own controls' keys, so the set may hold more), and the name of
// its one factory preset, the default its preset key names.
struct PartialSet
{
    const char* set;
    const char* preset;
    std::initializer_list<const char*> categories;
};

// A layer's preset holds no values: a new layer starts neutral.
const PartialSet kPartialSets[] = {
    {"Tone", "*Neutral", {"TnCr"}},
    {"SplitToning", "*Off", {"TnCr"}},
    {"Focus", "*Off", {"Focu"}},
    {"Grain", "*Off", {"Gran"}},
    {"IR", "*Off", {"IRGr"}},
    {"BokehLens", "*Off", {"Bokh"}},
    {"Vignette", "*Off", {"Vigt"}},
    {"ColorFilter", "*Off", {"Colr"}},
    {"ColorSaturation", "*Neutral", {"Colr"}},
    {"ColorConversion", "Default", {"Colr"}},
    {"BrushEffect", "* Neutral", {}},
    {"Test", "*Off", {"TEgr"}},
};

int keyOf(const char* code)
{
    return MediaParams::stringToKey(QString::fromLatin1(code));
}

QString lookFile(const Look& look)
{
    return SettingsManager::presetFileName(QString::fromUtf8(look.category), QString::fromUtf8(look.name));
}

QString partialFile(const PartialSet& set)
{
    return QString::fromLatin1(set.set) + QLatin1Char('/')
           + SettingsManager::escapeFileName(QString::fromUtf8(set.preset)) + QStringLiteral(".r1o");
}

void registerParameters()
{
    registerEditParameters();
    // The developer test panel's parameters, with its preset box.
    TestParameters::create();
}

bool save(const MediaParams& edit, const QString& folder, const QString& file, const QString& filter,
          QString* error)
{
    const QString path = QDir(folder).filePath(file);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot make the folder of %1").arg(path);
        return false;
    }
    QString reason;
    if (!edit.saveToFile(path, filter, &reason)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, reason);
        return false;
    }
    return true;
}

} // namespace

bool FactoryPresetSet::write(const QString& folder, QString* error)
{
    registerParameters();
    for (const Look& look : kLooks) {
        MediaParams edit;
        for (const Value& value : look.values) {
            const int key = keyOf(value.key);
            // Typed as registered: whole numbers for the integer sliders.
            QVariant typed(value.number);
            typed.convert(ParameterRegistry::instance().defaultValue(key).userType());
            edit.setValue(key, typed);
        }
        edit.setSettingInfo(QString::fromUtf8(look.name), QString::fromUtf8(look.category),
                            QString::fromUtf8(look.description));
        if (!save(edit, folder, lookFile(look), kWholeEditFilter, error))
            return false;
    }
    const ParameterRegistry& registry = ParameterRegistry::instance();
    for (const PartialSet& set : kPartialSets) {
        MediaParams edit;
        for (const char* category : set.categories) {
            for (const int key : registry.parametersInCategory(keyOf(category))) {
                if (registry.isPersistent(key) && !registry.isPresetNameParameter(key))
                    edit.setValue(key, registry.defaultValue(key));
            }
        }
        edit.setSettingInfo(QString::fromUtf8(set.preset), QString(), QString());
        if (!save(edit, folder, partialFile(set), QString::fromLatin1(set.set), error))
            return false;
    }
    return true;
}

QStringList FactoryPresetSet::files()
{
    QStringList names;
    for (const Look& look : kLooks)
        names << lookFile(look);
    for (const PartialSet& set : kPartialSets)
        names << partialFile(set);
    return names;
}

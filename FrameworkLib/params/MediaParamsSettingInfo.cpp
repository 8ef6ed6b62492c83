// The setting (preset) information of an edit's layers and its localisation.
#include "MediaParams.h"

#include "AppEnvironment.h"
#include "EditParameterKeys.h"
#include "MediaParamsServices.h"

#include <QVariantMap>

namespace {
// Language code under which setSettingInfo files its texts, and the second choice of
// localiseSettingInfo after the program's language.
const QLatin1String kFallbackLanguage("en-us");
}

// Gives all layers the same texts. Each language map is read, changed in its "en-us" entry and
// stored again, so translations in other languages stay. An edit without layers is left as it is.
void MediaParams::setSettingInfo(const QString &name, const QString &category,
                                 const QString &description)
{
    for (int i = 0; i < m_layers.size(); ++i) {
        setValue(i, EditKey::SettingName, name);
        setValue(i, EditKey::SettingCategory, category);
        setValue(i, EditKey::SettingDescription, description);
        QVariantMap names = value(EditKey::SettingMultiName, i).toMap();
        names.insert(kFallbackLanguage, name);
        setValue(i, EditKey::SettingMultiName, names);
        QVariantMap categories = value(EditKey::SettingMultiCategory, i).toMap();
        categories.insert(kFallbackLanguage, category);
        setValue(i, EditKey::SettingMultiCategory, categories);
        // "emptydesc" is still stored as the plain description, but it never enters the language
        // map, so an "en-us" description already there survives.
        if (description != QLatin1String("emptydesc")) {
            QVariantMap descriptions = value(EditKey::SettingMultiDescription, i).toMap();
            descriptions.insert(kFallbackLanguage, description);
            setValue(i, EditKey::SettingMultiDescription, descriptions);
        }
    }
}

void MediaParams::clearSettingInfo(int layer)
{
    removeValue(EditKey::SettingName, layer);
    removeValue(EditKey::SettingCategory, layer);
    removeValue(EditKey::UserSetting, layer);
    if (!isValidLayerIndex(layer))
        return;
    Layer &record = m_layers[layer];
    record.values.remove(EditKey::SettingMultiName);
    record.values.remove(EditKey::SettingMultiCategory);
    record.values.remove(EditKey::SettingMultiDescription);
    record.resetName(layer);
}

// Succeeds only for a valid edit of this product whose three language maps are all filled. On
// false, name and category are empty while description keeps what the caller had in it. An empty
// filterName matches any filter.
bool MediaParams::settingInfo(const QString &filterName, QString &name, QString &category,
                              QString &description) const
{
    name.clear();
    category.clear();
    if (!m_valid || m_setName != MediaParamsServices::productDisplayName())
        return false;
    if (!filterName.isEmpty() && filterName != m_filterName)
        return false;
    const Layer current = currentLayer();
    for (int key : {EditKey::SettingMultiName, EditKey::SettingMultiCategory,
                    EditKey::SettingMultiDescription}) {
        // The layer's own entry wins even when it is empty: an empty map in the layer fails the
        // call although the global one is filled.
        const QVariant map = current.values.contains(key) ? current.values.value(key)
                                                          : m_global.values.value(key);
        if (map.toMap().isEmpty())
            return false;
    }
    name = value(EditKey::SettingName).toString();
    category = value(EditKey::SettingCategory).toString();
    description = value(EditKey::SettingDescription).toString();
    return true;
}

// Returns false when a layer has an empty name map, yet still works through the remaining layers.
bool MediaParams::localiseSettingInfo(bool forceEnglish)
{
    bool result = true;
    // The program's language, as the environment names it ("de-de").
    const QString language = AppEnvironment::instance().localeName();
    for (int i = 0; i < m_layers.size(); ++i) {
        const QHash<int, QVariant> &values = m_layers.at(i).values;
        if (!values.contains(EditKey::SettingMultiName))
            continue;
        setValue(i, EditKey::SettingName, QString());
        setValue(i, EditKey::SettingCategory, QString());
        const QVariantMap names = values.value(EditKey::SettingMultiName).toMap();
        QString code;
        if (!forceEnglish && names.contains(language))
            code = language;
        else if (names.contains(kFallbackLanguage))
            code = kFallbackLanguage;
        else if (names.isEmpty()) {
            result = false;
            continue;
        } else
            code = names.firstKey();
        // With "de-de" as the language, names in "en-us" and "fr-fr" give the "en-us" text; names
        // in "fr-fr" and "ja-jp" give "fr-fr", the first key in sorted order.
        setValue(i, EditKey::SettingName, names.value(code).toString());
        const QVariantMap categories = m_layers.at(i).values.value(EditKey::SettingMultiCategory).toMap();
        // The code picked from the names rules here too, so a category without that language
        // becomes empty; a description without it keeps its former text.
        setValue(i, EditKey::SettingCategory, categories.value(code).toString());
        const bool holdsDescriptions = m_layers.at(i).values.contains(EditKey::SettingMultiDescription)
            || m_global.values.contains(EditKey::SettingMultiDescription);
        if (holdsDescriptions) {
            const QVariantMap descriptions = value(EditKey::SettingMultiDescription, i).toMap();
            if (descriptions.contains(code))
                setValue(i, EditKey::SettingDescription, descriptions.value(code).toString());
        }
    }
    return result;
}

void MediaParams::migrateSettingInfo(const SettingTexts &plain, const SettingTexts &firstLanguage,
                                     bool layerEntries)
{
    // Texts read from the layers themselves must not be overwritten by those of the base layer.
    if (layerEntries)
        return;
    const bool plainComplete = !plain.name.isEmpty() && !plain.category.isEmpty();
    const bool firstComplete = !firstLanguage.name.isEmpty() && !firstLanguage.category.isEmpty();
    if (!plainComplete && !firstComplete)
        return;
    // "New Preset" and "Custom" count as placeholders. Plain "New Preset"/"Custom" gives way to a
    // complete "Warm"/"Portrait"; plain "Mine"/"Custom" stays, because its name is a real one.
    const bool useFirst = firstComplete
        && (plain.name.isEmpty() || plain.name == QLatin1String("New Preset"))
        && (plain.category.isEmpty() || plain.category == QLatin1String("Custom"));
    const SettingTexts &chosen = useFirst ? firstLanguage : plain;
    setSettingInfo(chosen.name, chosen.category, chosen.description);
}

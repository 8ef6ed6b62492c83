/*
 * Supplies what filters have in common: their own parameter set, the texts that name a setting,
 * and the registration of the shared parameters. The setters write through the virtual parameters
 * method, so an override of it redirects them all. Titles are built by settingTitle, which takes
 * the name from the first visible layer or, without one, from the localized setting texts.
 * resetToDefaults depends on the registry, so parameters have to be registered before it is
 * called.
 */
#include "Filter.h"

#include "AppEnvironment.h"
#include "EditParameterKeys.h"
#include "FilterHost.h"
#include "FourCharCode.h"
#include "ParameterRegistry.h"
#include "ProductFolders.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace {

const QString kDefaultLocale = QStringLiteral("en-us");

QString modifiedSuffix()
{
    return QCoreApplication::translate("QObject", " (modified)");
}

// One of the three keys is enough to show that the layer carries a setting of its own.
bool holdsSettingKeys(const MediaParams::Layer &layer)
{
    return layer.values.contains(EditKey::SettingName)
           || layer.values.contains(EditKey::SettingCategory)
           || layer.values.contains(EditKey::UserSetting);
}

} // namespace

Filter::Filter(int creatorValue)
    : m_creatorValue(creatorValue)
{
}

Filter::~Filter() = default;

MediaParams &Filter::parameters(int layer)
{
    Q_UNUSED(layer);
    return m_parameters;
}

void Filter::SetSettingCategory(const QString &text, int layer)
{
    parameters(layer).setValue(EditKey::SettingCategory, QVariant(text));
}

void Filter::SetSettingName(const QString &text, int layer)
{
    parameters(layer).setValue(EditKey::SettingName, QVariant(text));
}

// Differs from SetSettingCategory only in the case of its first letter, but takes a filter mode
// where that one takes a layer. Both write the same value here.
void Filter::setSettingCategory(const QString &category, int filterMode)
{
    Q_UNUSED(filterMode)
    SetSettingCategory(category, -1);
}

void Filter::setSettingName(const QString &name, int filterMode)
{
    Q_UNUSED(filterMode)
    SetSettingName(name, -1);
}

void Filter::SetSettingModified(int flag, int layer)
{
    parameters(layer).setValue(EditKey::SettingModified, QVariant(flag));
}

void Filter::SetUserSetting(int flag, int layer)
{
    parameters(layer).setValue(EditKey::UserSetting, QVariant(flag));
}

QString Filter::localizedSettingText(const MediaParams &params, int mapKey, int plainKey) const
{
    const QVariantMap texts = params.value(mapKey).toMap();
    const QString locale = AppEnvironment::instance().localeName();
    // Only a missing locale leads to the "en-us" entry. With the locale "de-de" and a map holding
    // just "en-us", that entry is used; a "de-de" entry that is present but empty goes straight on
    // to the plain text.
    const QString text = texts.contains(locale) ? texts.value(locale).toString()
                                                : texts.value(kDefaultLocale).toString();
    if (!text.isEmpty())
        return text;
    return params.value(plainKey).toString();
}

QString Filter::localizedSettingCategory(const MediaParams &params, int filterMode) const
{
    Q_UNUSED(filterMode);
    return localizedSettingText(params, EditKey::SettingMultiCategory, EditKey::SettingCategory);
}

QString Filter::localizedSettingName(const MediaParams &params, int filterMode) const
{
    Q_UNUSED(filterMode);
    return localizedSettingText(params, EditKey::SettingMultiName, EditKey::SettingName);
}

bool Filter::isSettingModified(const MediaParams &params, int filterMode) const
{
    Q_UNUSED(filterMode);
    return params.value(EditKey::SettingModified).toBool();
}

bool Filter::isUserSetting(const MediaParams &params, int filterMode) const
{
    Q_UNUSED(filterMode);
    return params.value(EditKey::UserSetting).toBool();
}

QString Filter::currentSettingTitle(const QString &separator) const
{
    // Without a main window there is no current edit to name.
    const std::shared_ptr<const MediaParams> current = FilterHost::currentMainWindowParameters();
    if (!current)
        return QString();
    const MediaParams copy = *current;
    return settingTitle(separator, copy);
}

// With the separator "-", the category "Custom" and the modified name "New Preset", the result is
// the product name followed by " - Custom - New Preset (modified)".
QString Filter::settingTitle(const QString &separator, const MediaParams &params) const
{
    const QString product = productNameForVersion(-1);
    QString text;
    const int visible = params.firstVisibleLayer();
    if (visible >= 0) {
        const MediaParams::Layer layer = params.layer(visible);
        // A layer with setting information is titled by its setting name, another by its display
        // name. The category is left out in both cases.
        if (holdsSettingKeys(layer)) {
            text = layer.value(EditKey::SettingName).toString();
            if (layer.value(EditKey::SettingModified).toBool())
                text += modifiedSuffix();
        } else {
            text = layer.displayName();
        }
    } else {
        // The mode stays -1 unless the current layer or the global values really hold one. The
        // base texts ignore it, but overrides receive it.
        int filterMode = -1;
        const bool held = params.currentLayer().values.contains(EditKey::FilterMode)
                          || params.global().values.contains(EditKey::FilterMode);
        if (held)
            filterMode = params.value(EditKey::FilterMode).toInt();
        text = localizedSettingCategory(params, filterMode);
        // The separator follows only a category that exists, so a name alone does not start with a
        // dash.
        if (!text.isEmpty())
            text += QLatin1Char(' ') + separator + QLatin1Char(' ');
        text += localizedSettingName(params, filterMode);
        if (isSettingModified(params, filterMode))
            text += modifiedSuffix();
    }
    // Leaves the title empty instead of showing a product name with a dangling separator.
    if (text.isEmpty())
        return QString();
    // Each text is filled into its own pattern, so a "%1" inside the product name is not taken as
    // the place for the setting text.
    return QStringLiteral("%1 ").arg(product) + separator + QStringLiteral(" %1").arg(text);
}

int Filter::NewLayerOption(int value, const MediaParams &params) const
{
    Q_UNUSED(value);
    Q_UNUSED(params);
    return 0;
}

void Filter::resetToDefaults(MediaParams &params)
{
    // Only registered keys are overwritten; a value under any other key stays in the parameters.
    const ParameterRegistry &registry = ParameterRegistry::instance();
    for (int key : registry.parameterIds())
        params.setValue(key, registry.defaultValue(key));
}

MediaParams Filter::RemapForCrop(const ImageMediaItem &item, const MediaParams &changes)
{
    Q_UNUSED(item);
    Q_UNUSED(changes);
    MediaParams empty;
    return empty;
}

QString Filter::windowTitle(const MediaParams &params) const
{
    return settingTitle(QStringLiteral("-"), params);
}

bool Filter::ReadPreviousVersionSettings(const QString &json, QString &name, MediaParams &target,
                                         QString &errors)
{
    Q_UNUSED(json);
    Q_UNUSED(name);
    Q_UNUSED(target);
    Q_UNUSED(errors);
    return false;
}

int Filter::filterModeCode(int filterMode, const MediaParams &params) const
{
    Q_UNUSED(filterMode);
    Q_UNUSED(params);
    return 0;
}

// Asks the virtual NewLayerOption and OutputIntensityOption, so a call from a constructor would
// not reach the overrides of a class derived further.
void Filter::registerBaseParameters()
{
    ParameterRegistry &registry = ParameterRegistry::instance();
    const int misc = fourCharCode("Misc");
    const int none = 0;
    // Saved edits keep the intensity, the setting's user and modified flags,
    // the seed and the current layer; the setting texts travel as setting
    // information, and the other values belong to one run only.
    const QList<int> persistent{fourCharCode("Intn"), fourCharCode("SEus"), fourCharCode("SEmo"),
                                fourCharCode("RndS"), fourCharCode("CUla")};
    // The array of five characters admits only codes of four letters plus the ending zero; a code
    // of another length does not compile. Whether a parameter is persistent comes from the list
    // above: "SEmo" is in it, "SEna" is not.
    auto add = [&](const char (&code)[5], int type, const QVariant &value, const char *name,
                   int filterMode) {
        const int key = fourCharCode(code);
        registry.registerParameter(key, type, value, QString::fromLatin1(name), filterMode, misc,
                                   persistent.contains(key), false);
    };
    const QString newPreset = QCoreApplication::translate("QObject", "New Preset");
    const QString custom = QCoreApplication::translate("QObject", "Custom");
    // NewLayerOption is asked with a freshly built parameter set, so an override must not count on
    // the values of a real edit here.
    const MediaParams defaults;

    // The output intensity is a setting of the new layer: without new
    // layers there is none.
    if (NewLayerOption(0, defaults) != 0) {
        add("NLnl", QMetaType::Int, QVariant(1), "Create New Layer", none);
        if (OutputIntensityOption() != 0)
            add("Intn", QMetaType::Int, QVariant(100), "Output Intensity", EditKey::AllFilterModes);
    }
    add("BFsf", QMetaType::Bool, QVariant(false), "Suppress final rendering", none);
    add("SEna", QMetaType::QString, QVariant(newPreset), "Setting Name", none);
    add("SEca", QMetaType::QString, QVariant(custom), "Setting Category", none);
    add("SEde", QMetaType::QString, QVariant(QString()), "Setting Description", none);
    add("SEus", QMetaType::Bool, QVariant(false), "Is a User Setting", none);
    add("SEmo", QMetaType::Bool, QVariant(false), "Setting has been modified", none);
    // The default maps hold a single "en-us" entry, which serves as the fallback of
    // localizedSettingText for other locales. Its text is translated once, at registration, so it
    // may be in another language than its key says.
    add("SEls", QMetaType::QVariantMap, QVariant(QVariantMap{{kDefaultLocale, newPreset}}),
        "Multi-language Setting Name", none);
    add("SElc", QMetaType::QVariantMap, QVariant(QVariantMap{{kDefaultLocale, custom}}),
        "Multi-language Category Name", none);
    add("SEld", QMetaType::QVariantMap, QVariant(QVariantMap{{kDefaultLocale, QString()}}),
        "Multi-language Description", none);
    add("RndS", QMetaType::Int, QVariant(1), "Random Seed", none);
    add("InOr", QMetaType::Int, QVariant(0), "Input Orientation", none);
    add("CUla", QMetaType::Int, QVariant(0), "Current Layer", none);
}

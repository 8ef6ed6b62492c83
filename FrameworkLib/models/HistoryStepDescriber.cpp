/*
 * Builds the text of a history step from the parameters before and after it. describeChange passes
 * a ready text through; for an integer key it joins a name, an amount and a value, each made by
 * its own method. Name and value are read from the later state, the amount from both. The type
 * registered for the key decides how numbers are formatted, and the key tables and tests on single
 * keys override that.
 */
#include "HistoryStepDescriber.h"

#include "EditParameterKeys.h"
#include "Filter.h"
#include "FourCharCode.h"
#include "IGeneralFilter.h"
#include "MediaParams.h"
#include "MediaParamsHistory.h"
#include "ParameterRegistry.h"
#include "ParameterShownNames.h"
#include "SettingsManager.h"

#include <QCoreApplication>
#include <QObject>

#include <utility>

namespace {
// Uses the context of QObject::tr, but looks the text up at each call, so it follows the language
// installed at that moment.
QString translated(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// Built when the program is loaded, so the names are those of the source
// language.
QMap<int, QString> buildDisplayNames()
{
    return {
        {fourCharCode("CSsh"), QObject::tr("Color Saturation Shadows")},
        {fourCharCode("CSmi"), QObject::tr("Color Saturation Midtones")},
        {fourCharCode("CShi"), QObject::tr("Color Saturation Highlights")},
        {fourCharCode("CGsh"), QObject::tr("Grain in Shadows")},
        {fourCharCode("CGmi"), QObject::tr("Grain in Midtones")},
        {fourCharCode("CGhi"), QObject::tr("Grain in Highlights")},
        {fourCharCode("CGgo"), QObject::tr("Grain Roughness")},
        {fourCharCode("BWpu"), QObject::tr("Grain Push Processing")},
        {fourCharCode("CGsr"), QObject::tr("Grain Relative Size")},
        {fourCharCode("CGgc"), QObject::tr("Grain Color Variation")},
        {fourCharCode("IRco"), QObject::tr("IR Color Contrast")},
        {fourCharCode("IRho"), QObject::tr("IR Halation Opacity")},
        {fourCharCode("IRhg"), QObject::tr("IR Halation Spread")},
        {fourCharCode("CFfc"), QObject::tr("Filter Color Change")},
        {fourCharCode("BKro"), QObject::tr("Bokeh Aperture Rotation")},
        {fourCharCode("EXce"), QObject::tr("Vignette Location")},
        {fourCharCode("BnBW"), QObject::tr("Blend Base")},
    };
}

const QMap<int, QString> g_displayNames = buildDisplayNames();

// Parameters whose change is not shown as an amount.
const QSet<int> &keysWithoutChangeText()
{
    static const QSet<int> keys = {
        fourCharCode("TEpr"), fourCharCode("PRvi"), fourCharCode("CGff"),
        fourCharCode("EXce"), fourCharCode("FiMO"), fourCharCode("LCep"),
        fourCharCode("LCev"), fourCharCode("LCec"), EditKey::LayerName,
    };
    return keys;
}

const int kBasicCategory = fourCharCode("Basc");
const int kRandomSeed = fourCharCode("RndS");

int registeredType(int key)
{
    return ParameterRegistry::instance().parameterAttribute(key);
}

// The whole-edit filter in use names the values; empty without one.
QString currentFilterValueText(int key, const QVariant &value)
{
    const IGeneralFilter *general = IGeneralFilter::current();
    const std::shared_ptr<Filter> filter = general ? general->filter() : nullptr;
    return filter ? filter->ParameterValueText(key, value) : QString();
}
} // namespace

// An empty function is replaced by the query of the filter in use, so m_valueDisplayName can be
// called without a test; calling an empty std::function would throw.
HistoryStepDescriber::HistoryStepDescriber(ValueDisplayName valueDisplayName)
    : m_valueDisplayName(valueDisplayName ? std::move(valueDisplayName) : ValueDisplayName(&currentFilterValueText))
{
}

const QMap<int, QString> &HistoryStepDescriber::parameterDisplayNames()
{
    return g_displayNames;
}

const QSet<int> &HistoryStepDescriber::presetNameKeys()
{
    static const QSet<int> keys = {
        fourCharCode("PRbr"), fourCharCode("PRcc"), fourCharCode("PRcf"), fourCharCode("PRcz"),
        fourCharCode("PRfo"), fourCharCode("PRgr"), fourCharCode("PRir"), fourCharCode("PRln"),
        fourCharCode("PRsa"), fourCharCode("PRto"), fourCharCode("PRvi"), fourCharCode("TEpr"),
    };
    return keys;
}

QString HistoryStepDescriber::describeChange(const QVariant &change,
                                             const MediaParamsHistory &history) const
{
    if (change.userType() == QMetaType::QString)
        return change.toString();
    // The type must be exactly int. A double or a 64-bit integer could be converted, but is not
    // taken for a key and gives an empty description.
    if (change.userType() != QMetaType::Int)
        return QString();
    const int key = change.toInt();
    const MediaParams &after = history.params();
    const MediaParams before = history.entryParams();
    // The three-argument arg fills all places in one pass, so a "%2" inside a preset name is not
    // taken for a place marker. A double going from 0.50 to 0.75 ends the text with ";+0.25;0.75".
    return QStringLiteral("%1;%2;%3")
        .arg(parameterDisplayName(key, after), valueChangeText(key, before, after),
             valueText(key, after));
}

QString HistoryStepDescriber::parameterDisplayName(int key, const MediaParams &after) const
{
    if (key == EditKey::LayerName)
        return translated("Changed Layer Name");
    // The chosen preset's own name serves as the step's name. valueText returns nothing for these
    // keys, so the name does not appear twice in the row.
    if (registeredType(key) == QMetaType::QString && presetNameKeys().contains(key))
        return SettingsManager::unescapeFileName(after.value(key).toString());
    // One name for one step: the name its control shows in the panel.
    const QString shown = ParameterShownNames::of(key);
    if (!shown.isEmpty())
        return shown;
    const auto named = g_displayNames.constFind(key);
    if (named != g_displayNames.constEnd())
        return named.value();
    const ParameterRegistry &registry = ParameterRegistry::instance();
    const QString name = registry.parameterName(key);
    // Names in this category are translated in the context "BasicPanel". Without a translation,
    // translate returns the source text, so the registered name is still shown.
    if (registry.parametersInCategory(kBasicCategory).contains(key)) {
        const QByteArray source = name.toUtf8();
        return QCoreApplication::translate("BasicPanel", source.constData());
    }
    return name;
}

QString HistoryStepDescriber::valueChangeText(int key, const MediaParams &before,
                                              const MediaParams &after) const
{
    if (keysWithoutChangeText().contains(key))
        return QString();
    // Unless the earlier parameters are empty, the old value is read at the layer index that is
    // current after the change, so both sides of the difference use the same index.
    const int layer = before.isEmpty() ? before.currentLayerIndex() : after.currentLayerIndex();
    const int type = registeredType(key);
    if (type == QMetaType::Int) {
        // For the seed this field holds the value before the change instead of a difference;
        // valueText supplies the new one.
        if (key == kRandomSeed)
            return QStringLiteral("%1").arg(before.value(key, layer).toInt());
        const int difference = after.value(key, after.currentLayerIndex()).toInt()
            - before.value(key, layer).toInt();
        // Only the plus has to be added, as a negative number brings its own sign: 5 to 8 gives
        // "+3", 8 to 5 gives "-3", no change gives "0".
        return (difference > 0 ? QStringLiteral("+%1") : QStringLiteral("%1")).arg(difference);
    }
    if (type == QMetaType::Double) {
        const double newValue = after.value(key, after.currentLayerIndex()).toDouble();
        const double oldValue = before.value(key, layer).toDouble();
        // The sign comes from the unrounded values, so a rise of 0.004 reads "+0.00" and not
        // "0.00".
        return QStringLiteral("%1")
            .arg(newValue - oldValue, 0, 'f', 2)
            .prepend(newValue > oldValue ? QStringLiteral("+") : QString());
    }
    return QString();
}

// Works in two stages: the switch makes a text from the registered type, then the tests on single
// keys replace or drop it. A key of another type without such a test ends with an empty text.
QString HistoryStepDescriber::valueText(int key, const MediaParams &after) const
{
    if (key == EditKey::LayerName)
        return QString();
    const QVariant value = after.value(key, after.currentLayerIndex());
    QString text;
    switch (registeredType(key)) {
    case QMetaType::Int:
        text = QStringLiteral("%1").arg(value.toInt());
        break;
    case QMetaType::Double:
        text = QStringLiteral("%1").arg(value.toDouble(), 0, 'f', 2);
        break;
    case QMetaType::QString:
        text = value.toString();
        break;
    case QMetaType::Bool:
        text = value.toBool() ? translated("On") : translated("Off");
        break;
    default:
        break;
    }

    if (presetNameKeys().contains(key))
        return QString();
    if (key == fourCharCode("BKas")) {
        const QString internal = translated("Internal&");
        if (text.startsWith(internal))
            text.remove(internal);
        return text;
    }
    if (key == fourCharCode("BW1c") || key == fourCharCode("BW2c"))
        return translated("Changed");
    if (key == fourCharCode("BnBW"))
        return value.toBool() ? translated("Black & White") : translated("Color");
    // The value is wrapped again as an int, so the display function receives that type whatever
    // the parameter holds.
    if (key == fourCharCode("CGff") || key == EditKey::FilterMode)
        return m_valueDisplayName(key, QVariant(value.toInt()));
    if (key == fourCharCode("EXce"))
        return translated("Moved");
    if (key == fourCharCode("LCec") || key == fourCharCode("LCep") || key == fourCharCode("LCev")) {
        bool ok = false;
        const int mode = value.toInt(&ok);
        // An unset value cannot be converted and reads the same as mode 0. A number outside 0 to 3
        // falls back to the text made from the registered type, so an int 7 shows as "7".
        if (!ok)
            return translated("Auto");
        switch (mode) {
        case 0:
            return translated("Auto");
        case 1:
            return translated("Profile");
        case 2:
            return translated("Off");
        case 3:
            return translated("Manual");
        default:
            return text;
        }
    }
    return text;
}

// The tooltip text of a layer: its setting and the adjustments it holds.
#include "LayersTableModel.h"

#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "ParameterRegistry.h"
#include "SettingsManager.h"
#include "ToneCurveChannel.h"

#include <QRegularExpression>
#include <QStringList>
#include <QtNumeric>

namespace {
// Pairs a registry category with its heading. The name stays untranslated source text until
// tr(category.name) runs while the tooltip is built.
struct SummaryCategory
{
    const char *name;
    int key;
};

// The order here is the order of the blocks in the tooltip. A parameter whose category is not in
// this table is never listed. The translation context has to match the class whose tr() looks the
// headings up.
const SummaryCategory kCategories[] = {
    {QT_TRANSLATE_NOOP("LayersTableModel", "Basic"), fourCharCode("Basc")},
    {QT_TRANSLATE_NOOP("LayersTableModel", "Sharpening"), fourCharCode("Shrp")},
    {QT_TRANSLATE_NOOP("LayersTableModel", "Noise Reduction"), fourCharCode("NsRd")},
    {QT_TRANSLATE_NOOP("LayersTableModel", "Color"), fourCharCode("Colr")},
    {QT_TRANSLATE_NOOP("LayersTableModel", "Tone Curve"), fourCharCode("TnCr")},
    {QT_TRANSLATE_NOOP("LayersTableModel", "LUT"), fourCharCode("LUTG")},
    {QT_TRANSLATE_NOOP("LayersTableModel", "Vignette"), fourCharCode("Vigt")},
    {QT_TRANSLATE_NOOP("LayersTableModel", "Overlays"), fourCharCode("Ovly")},
    {QT_TRANSLATE_NOOP("LayersTableModel", "Focus"), fourCharCode("Focu")},
    {QT_TRANSLATE_NOOP("LayersTableModel", "Grain"), fourCharCode("Gran")},
    {QT_TRANSLATE_NOOP("LayersTableModel", "IR"), fourCharCode("IRGr")},
    {QT_TRANSLATE_NOOP("LayersTableModel", "Bokeh"), fourCharCode("Bokh")},
    {QT_TRANSLATE_NOOP("LayersTableModel", "Defringe"), fourCharCode("DFGr")},
};

// Any key that is not one of the four curves gives -1, which lets curveSummary() be called for a
// parameter of any kind.
int curveChannel(int key)
{
    switch (key) {
    case fourCharCode("CErg"): return 0;
    case fourCharCode("CEre"): return 1;
    case fourCharCode("CEgr"): return 2;
    case fourCharCode("CEbl"): return 3;
    default: return -1;
    }
}

// An amount that is not a number counts as set.
bool isSet(double amount)
{
    return qIsNaN(amount) || amount != 0.0;
}

// Returns an empty string when the key is no curve, when its text cannot be read, or when the
// curve has nothing to report.
QString curveSummary(int key, const QVariant &value)
{
    const int channel = curveChannel(key);
    ToneCurveChannel curve;
    if (channel < 0 || !readToneCurveChannel(curve, channel, value.toString()))
        return QString();
    QStringList parts;
    // Two points are left out of the count: 2 points add nothing, 3 give "1 control point" and 5
    // give "3 control points".
    if (curve.pointCount >= 3) {
        QString points = QString::number(curve.pointCount - 2) + QStringLiteral(" control point");
        if (curve.pointCount >= 4)
            points += QLatin1Char('s');
        parts << points;
    }
    if (isSet(curve.contrast))
        parts << LayersTableModel::tr("Contrast");
    if (isSet(curve.shadows))
        parts << LayersTableModel::tr("Shadows");
    if (isSet(curve.midtones))
        parts << LayersTableModel::tr("Midtones");
    if (isSet(curve.highlights))
        parts << LayersTableModel::tr("Highlights");
    return parts.join(QStringLiteral(", "));
}

// Returns an empty string when the preset is the default. A leading "Custom_" is cut before the
// comparison, so "Custom_X" counts as default where the default is "X". Unescaping comes last and
// affects the shown text alone.
QString presetLine(int key, const QVariant &value)
{
    const ParameterRegistry &registry = ParameterRegistry::instance();
    static const QRegularExpression custom(QStringLiteral("^Custom_"));
    QString text = value.toString();
    text.remove(custom);
    if (text == registry.defaultValue(key).toString())
        return QString();
    return registry.parameterName(key) + QStringLiteral(": ")
        + SettingsManager::unescapeFileName(text);
}
} // namespace

QString LayersTableModel::renderParametersDescription(int layer) const
{
    if (layer < 0 || layer >= m_rows.size())
        return QString();
    MediaParams edit = currentEdit();
    edit.removeDefaultValues();
    const MediaParams::Layer values = edit.layer(layer);
    const ParameterRegistry &registry = ParameterRegistry::instance();

    const QString settingName = values.values.contains(EditKey::SettingName)
        ? values.values.value(EditKey::SettingName).toString()
        : QString();

    bool settingFound = false;
    MediaParams::Layer reference;
    {
        SettingsManager *settings = SettingsManager::instance();
        const QString key = settings->findSettingKey(values.value(EditKey::SettingCategory).toString(),
                                                     values.value(EditKey::SettingName).toString(),
                                                     values.value(EditKey::UserSetting).toBool());
        // A setting that is not found or fails to load leaves settingFound false, and then no
        // value is held back below.
        if (!key.isEmpty()) {
            MediaParams setting;
            if (settings->loadSetting(key, setting)) {
                settingFound = true;
                // Layer 0 of the setting is the reference, whichever layer is being described.
                reference = setting.layer(0);
            }
        }
    }
    const bool userSetting = values.value(EditKey::UserSetting).toBool();

    QStringList blocks;
    for (const SummaryCategory &category : kCategories) {
        QStringList lines;
        for (int k : registry.parametersInCategory(category.key)) {
            if (!values.values.contains(k))
                continue;
            const QVariant value = values.values.value(k);
            // A value equal to the setting's is no adjustment: with 20 in both it is skipped, with
            // 25 against 20 it is listed. Values of a user setting are listed even when they
            // match.
            if (settingFound && !userSetting && reference.values.contains(k)
                && reference.values.value(k) == value)
                continue;
            if (registry.isPresetNameParameter(k)) {
                const QString line = presetLine(k, value);
                // An empty preset line drops the parameter, while an empty curve summary further
                // down still leaves the parameter's bare name.
                if (!line.isEmpty())
                    lines << line;
                continue;
            }
            QString line = registry.parameterName(k);
            const QString curve = curveSummary(k, value);
            if (!curve.isEmpty())
                line += QStringLiteral(": ") + curve;
            lines << line;
        }
        // The leading line break puts the first heading on the line after "Adjustments:"; together
        // with the join below it leaves a blank line between blocks.
        if (!lines.isEmpty())
            blocks << QStringLiteral("\n[") + tr(category.name) + QStringLiteral("]\n")
                    + lines.join(QLatin1Char('\n'));
    }

    QString text = settingName;
    if (!blocks.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += tr("Adjustments:") + blocks.join(QLatin1Char('\n'));
    } else if (text.isEmpty()) {
        // Reached only when there is neither a setting name nor a block; a name without blocks is
        // shown alone.
        text = tr("No Adjustments");
    }
    return text;
}

/*
 * Decides whether a preset read from a file can be used, before the caller's own object is
 * touched. read() loads the file into a local preset, through loadOwnFile() for the user's presets
 * and MediaParams::loadFromFile() for others, and hands it to problem(). That tests the length of
 * the resulting file name first, then the global values, then the layers one after another. The
 * first fault found ends the check and its sentence becomes the reason; an empty string means no
 * fault.
 */
#include "PresetCheck.h"

#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "OwnFile.h"
#include "ParameterRegistry.h"
#include "SafeFileName.h"
#include "SettingsManager.h"

#include <QFile>
#include <QVariant>

#include <cmath>

namespace PresetCheck {

namespace {

// The span a slider covers, both bounds included, under the four-character key by which a layer
// stores the value.
struct Range
{
    int key;
    double lowest;
    double highest;
};

// The basic panel's sliders: their values drive gains and exponents, so a
// value far outside what a slider sets makes no picture at all.
const Range kRanges[] = {
    {fourCharCode("CFex"), -5, 5},     {fourCharCode("CFte"), -100, 100}, {fourCharCode("CFti"), -100, 100},
    {fourCharCode("CFbc"), -100, 100}, {fourCharCode("CFch"), -100, 100}, {fourCharCode("DPhb"), -100, 100},
    {fourCharCode("20hi"), -100, 100}, {fourCharCode("CFcs"), -100, 100}, {fourCharCode("DPsb"), -100, 100},
    {fourCharCode("20sh"), -100, 100}, {fourCharCode("CFbw"), -100, 100}, {fourCharCode("20wh"), -100, 100},
    {fourCharCode("CFbb"), -100, 100}, {fourCharCode("20bl"), -100, 100}, {fourCharCode("DynC"), -100, 100},
    {fourCharCode("Cdhz"), -100, 100}, {fourCharCode("CFcl"), -100, 100}, {fourCharCode("CFvb"), -100, 100},
    {fourCharCode("BAsa"), -100, 100},
};

// Null means that the key has no listed range; valueProblem() then asks only that the number be
// finite.
const Range* rangeOf(int key)
{
    for (const Range& range : kRanges) {
        if (range.key == key)
            return &range;
    }
    return nullptr;
}

// Goes by the stored type, not by whether the value could be converted: a text such as "12"
// converts to a number but is not one here, so valueProblem() passes over it.
bool isNumber(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Falls back to the key's own characters, so that a message still names a value the registry does
// not know.
QString nameOf(int key)
{
    const QString name = ParameterRegistry::instance().parameterName(key);
    return name.isEmpty() ? MediaParams::keyToString(key) : name;
}

QString valueProblem(const MediaParams::Layer& layer)
{
    for (auto it = layer.values.cbegin(); it != layer.values.cend(); ++it) {
        if (!isNumber(it.value()))
            continue;
        const double number = it.value().toDouble();
        const Range* range = rangeOf(it.key());
        // NaN and infinity fail for every key, listed or not. For the key CFex, 5 passes because
        // the bounds are included, while 7 is reported as outside -5 to 5.
        if (std::isfinite(number) && (!range || (number >= range->lowest && number <= range->highest)))
            continue;
        const QString shown = QString::number(number, 'g', 6);
        if (!range)
            return QStringLiteral("its %1 is %2, not a number a setting can have").arg(nameOf(it.key()), shown);
        return QStringLiteral("its %1 is %2, outside the %3 to %4 its slider sets")
            .arg(nameOf(it.key()), shown, QString::number(range->lowest), QString::number(range->highest));
    }
    return QString();
}

} // namespace

// Name length comes before values, so a preset with both faults is reported for its name.
QString problem(const MediaParams& preset)
{
    const QString name = preset.value(EditKey::SettingName).toString();
    const QString category = preset.value(EditKey::SettingCategory).toString();
    // The file a preset is saved to, and every output a batch names after
    // it, carry its category and name.
    const int bytes = SettingsManager::presetFileName(category, name).toUtf8().size();
    // The limit is in bytes, not characters: 100 characters of three UTF-8 bytes each need 300. In
    // the message a category of more than 40 characters is cut to 40, to keep it readable.
    if (bytes > SafeFileName::kMaxNameBytes)
        return QStringLiteral("its name of %1 characters (in category \"%2\") is longer than a file name can hold "
                              "(%3 of %4 bytes)")
            .arg(QString::number(name.size()),
                 category.size() > 40 ? category.left(40) + QStringLiteral("...") : category,
                 QString::number(bytes), QString::number(SafeFileName::kMaxNameBytes));
    const QString global = valueProblem(preset.global());
    if (!global.isEmpty())
        return global;
    for (const MediaParams::Layer& layer : preset.layers()) {
        const QString found = valueProblem(layer);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

bool loadOwnFile(const QString& path, MediaParams& preset, bool forceEnglish, QString* why)
{
    QFile file(path);
    QString problem;
    if (!OwnFile::open(file, QIODevice::ReadOnly, &problem)) {
        if (why)
            *why = OwnFile::refusal(path, problem);
        return false;
    }
    return MediaParams::fromBytes(file.readAll(), preset, MediaParams::DetectText, forceEnglish, why);
}

bool read(const QString& path, MediaParams& preset, bool forceEnglish, QString* why, bool own)
{
    // Loading into a local object keeps the caller's preset as it was when loading or checking
    // fails; it is assigned once both have passed.
    MediaParams read;
    QString error;
    const bool loaded = own ? loadOwnFile(path, read, forceEnglish, &error)
                            : MediaParams::loadFromFile(path, read, forceEnglish, &error);
    if (!loaded) {
        if (why)
            *why = error;
        return false;
    }
    const QString found = problem(read);
    if (!found.isEmpty()) {
        if (why)
            *why = found;
        return false;
    }
    preset = read;
    return true;
}

} // namespace PresetCheck

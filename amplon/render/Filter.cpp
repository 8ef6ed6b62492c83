/*
 * Supplies the behaviour a filter has unless it overrides it: default values, areas and sizes
 * passed through unchanged, and the reading of settings from XML text. Registration and defaults
 * meet in the shared FilterParameterRegistry, so a key must be registered before
 * setDefaultParameters can hand it out. The reader accepts a parameter only if its key is already
 * in the map it is given, and converts the text to the type found there; the working order is
 * therefore registration, defaults, then reading. Problems are appended to an error text: some end
 * the reading, others only skip an entry.
 */
#include "Filter.h"

#include <QLocale>
#include <QMetaType>
#include <QVariantMap>
#include <QXmlStreamReader>

#include <cmath>

#include "FilterParameterRegistry.h"
#include "FourCharCode.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"

namespace amplon {

namespace {

// The new layer's output intensity, in percent.
constexpr int kOutputIntensity = FourCharCode("Intn");

// A settings text's value by the type of the value it replaces. Bools are
// read leniently here (anything but "", "0" or "false" is true), where the
// file readers take only "true": the host's stored texts were written that
// way.
bool ConvertByPresentType(QVariant const& present, QString const& text, int key, QVariant& out, QString& errors)
{
    switch (int(present.type()))
    {
    case QMetaType::Bool:
        out = !(text.isEmpty() || text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
        return true;
    case QMetaType::Int:
    {
        bool ok = false;
        int const i = QLocale::c().toInt(text, &ok);
        if (ok)
        {
            out = i;
            return true;
        }
        // Texts that are no whole number get a second try as a double, cut towards zero: "12.7"
        // gives 12 and "-3.9" gives -3.
        double const d = QLocale::c().toDouble(text, &ok);
        // The range is tested before the cast, because converting a double beyond the int range is
        // undefined; "1e10" is reported as an error instead.
        if (ok && std::isfinite(d) && std::fabs(d) < 2147483648.0)
        {
            out = int(std::trunc(d));
            return true;
        }
        errors += QStringLiteral("could not convert \"%1\" to int for key %2\n").arg(text).arg(key);
        return false;
    }
    case QMetaType::Double:
    {
        bool ok = false;
        double const d = QLocale::c().toDouble(text, &ok);
        if (ok && std::isfinite(d))
        {
            out = d;
            return true;
        }
        errors += QStringLiteral("could not convert \"%1\" to double for key %2\n").arg(text).arg(key);
        return false;
    }
    case QMetaType::QString:
        out = text;
        return true;
    // Other types, such as the language maps, keep their present value; the text is dropped
    // without an error.
    default:
        out = present;
        return true;
    }
}

void AddToLanguageMap(FilterParameters& values, int key, QString const& locale, QString const& text)
{
    // toMap gives a copy, empty when the key has no map yet, so the changed map has to be inserted
    // again. A second text for the same locale replaces the first.
    QVariantMap map = values.value(key).toMap();
    map.insert(locale, text);
    values.insert(key, map);
}

} // namespace

int Filter::Answer(int slot) const
{
    // The first entry belongs to slot 2, so slot 12 reads base[10], which is 3. Slots outside 2 ..
    // 15 answer 0.
    static int const base[] = {0, 0, 1, 0, 1, 1, 1, 0, 0, 1, 3, 0, 0, 0};
    if (slot >= 2 && slot <= 15)
        return base[slot - 2];
    return 0;
}

void Filter::setDefaultParameters(FilterParameters& parameters) const
{
    FilterParameters const defaults = FilterParameterRegistry::Instance().Defaults();
    // Registered keys are overwritten with their defaults; other keys already in the map stay as
    // they are.
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        parameters.insert(it.key(), it.value());
}

void Filter::requiredInputArea(IntRect const& area, FilterParameters const&, IntRect& out) const
{
    out = area;
}

void Filter::outputSize(int, FilterParameters const&, Vector2<int> const& sourceSize, Vector2<int>& out) const
{
    out = sourceSize;
}

QString Filter::newLayerName(FilterParameters const& current) const
{
    // The two-argument form fills both markers in one pass, so a layer name that itself contains
    // "%2" is not altered by the setting name.
    return QStringLiteral("%1 - %2").arg(parameterAsString(current, keys::LayerName),
                                         parameterAsString(current, keys::SettingName));
}

// Walks the start elements in document order and writes each value as soon as it is read. When a
// later element makes it return false, the earlier values have already been changed, so false does
// not mean that the map is untouched.
bool Filter::readSettingsText(QString const& text, FilterParameters& values, QString& errors)
{
    QXmlStreamReader xml(text);
    while (!xml.atEnd())
    {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        QXmlStreamAttributes const attributes = xml.attributes();
        if (xml.name() == QLatin1String("setting"))
        {
            bool ok = false;
            double version = attributes.value(QLatin1String("bfxml_version")).toDouble(&ok);
            // A missing or unreadable version counts as 0. Such a text carries a single name and
            // category, which are filed under the current default locale; with another version
            // they come from the "lang" elements alone.
            if (!ok)
                version = 0;
            if (version == 0)
            {
                QString const locale = QLocale().name();
                AddToLanguageMap(values, keys::SettingNames, locale, attributes.value(QLatin1String("name")).toString());
                AddToLanguageMap(values, keys::SettingCategories, locale,
                                 attributes.value(QLatin1String("category")).toString());
            }
        }
        else if (xml.name() == QLatin1String("lang"))
        {
            QString const locale = attributes.value(QLatin1String("locale")).toString();
            QString const name = attributes.value(QLatin1String("name")).toString();
            // An entry without a locale or name is skipped silently, while an empty category or
            // description is still stored.
            if (locale.isEmpty() || name.isEmpty())
                continue;
            AddToLanguageMap(values, keys::SettingNames, locale, name);
            AddToLanguageMap(values, keys::SettingCategories, locale, attributes.value(QLatin1String("category")).toString());
            AddToLanguageMap(values, keys::SettingDescriptions, locale, attributes.value(QLatin1String("desc")).toString());
        }
        else if (xml.name() == QLatin1String("param"))
        {
            QString const keyText = attributes.value(QLatin1String("keyid")).toString();
            bool ok = false;
            uint const unsignedKey = keyText.toUInt(&ok);
            if (!ok)
            {
                errors += QStringLiteral("keyid \"%1\" was not a number\n").arg(keyText);
                return false;
            }
            // Key ids are written unsigned but kept as int, so ids above 2147483647 stand for
            // negative keys: 4294967295 is key -1.
            int const key = int(unsignedKey);
            if (!values.contains(key))
            {
                // An unknown key is noted and skipped, so the rest of the text still loads and the
                // result can be true with errors noted.
                errors += QStringLiteral("keyid %1 does not exist in the new settings\n").arg(unsignedKey);
                continue;
            }
            // The value has to follow the start tag directly as text; an element without any fails
            // the whole read.
            if (xml.readNext() != QXmlStreamReader::Characters)
            {
                // Malformed XML leaves the loop here, so that the test after it reports the error.
                if (xml.hasError())
                    break;
                errors += QStringLiteral("There were no characters for keyid \"%1\" \n").arg(keyText);
                return false;
            }
            QVariant converted;
            if (!ConvertByPresentType(values.value(key), xml.text().toString(), int(unsignedKey), converted, errors))
                return false;
            values.insert(key, converted);
        }
    }
    // atEnd is also true after a parse error, so the end of the loop alone does not show that the
    // text was read to its end.
    if (xml.hasError())
    {
        errors += QStringLiteral("Error found while trying to read setting\n");
        return false;
    }
    return true;
}

void Filter::upgradeImportedSettings(FilterParameters&, QString const&) {}

void Filter::registerCommonParameters() const
{
    FilterParameterRegistry& r = FilterParameterRegistry::Instance();
    // The output intensity depends on both tests: a filter whose newLayerMode is 0 gets neither
    // parameter, even if it supports an intensity.
    if (newLayerMode() != 0)
    {
        r.defineParameter(keys::CreateNewLayer, QMetaType::Bool, true, QStringLiteral("Create New Layer"));
        r.addParameterAttribute(keys::CreateNewLayer, keys::DoNotStore);
        if (supportsOutputIntensity())
            r.defineParameter(kOutputIntensity, QMetaType::Int, 100, QStringLiteral("Output Intensity"));
    }
    r.defineParameter(keys::SuppressFinalRendering, QMetaType::Bool, false, QStringLiteral("Suppress final rendering"));
    r.addParameterAttribute(keys::SuppressFinalRendering, keys::DoNotStore);
    r.defineParameter(keys::SettingName, QMetaType::QString, QString(), QStringLiteral("Setting Name"));
    r.defineParameter(keys::SettingCategory, QMetaType::QString, QString(), QStringLiteral("Setting Category"));
    r.defineParameter(keys::SettingDescription, QMetaType::QString, QString(), QStringLiteral("Setting Description"));
    r.defineParameter(keys::SettingUserMade, QMetaType::Bool, false, QStringLiteral("Is a User Setting"));
    r.defineParameter(keys::SettingModified, QMetaType::Bool, false, QStringLiteral("Setting has been modified"));
    r.defineParameter(keys::SettingNames, QMetaType::QVariantMap, QVariantMap(), QStringLiteral("Multi-language Setting Name"));
    r.defineParameter(keys::SettingCategories, QMetaType::QVariantMap, QVariantMap(),
          QStringLiteral("Multi-language Category Name"));
    r.defineParameter(keys::SettingDescriptions, QMetaType::QVariantMap, QVariantMap(),
          QStringLiteral("Multi-language Description"));
    // The crop edges are fractions of the source, and these defaults span all of it, so the crop
    // method cuts nothing until they are changed.
    r.defineParameter(keys::CropLeft, QMetaType::Double, 0.0, QStringLiteral("Crop Left"));
    r.defineParameter(keys::CropTop, QMetaType::Double, 0.0, QStringLiteral("Crop Top"));
    r.defineParameter(keys::CropRight, QMetaType::Double, 1.0, QStringLiteral("Crop Right"));
    r.defineParameter(keys::CropBottom, QMetaType::Double, 1.0, QStringLiteral("Crop Bottom"));
}

} // namespace amplon

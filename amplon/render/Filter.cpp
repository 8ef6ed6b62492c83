#include "Filter.h"

#include <QMetaType>
#include <QVariantMap>
#include <QXmlStreamReader>

#include <cmath>

#include "FilterParameterRegistry.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"

namespace amplon {

namespace {

// The value of a settings text's parameter by the key's registered type;
// keys the registry does not know keep whole numbers as int, other numbers as
// double and the rest as text.
bool ValueFromText(int type, QString const& text, QVariant& value)
{
    bool ok = true;
    switch (type)
    {
    case QMetaType::Bool:
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            value = true;
        else if (text == QLatin1String("false") || text == QLatin1String("0"))
            value = false;
        else
            ok = false;
        return ok;
    case QMetaType::Int:
        value = text.toInt(&ok);
        return ok;
    case QMetaType::Double:
        value = text.toDouble(&ok);
        return ok && std::isfinite(value.toDouble());
    case QMetaType::QString:
        value = text;
        return true;
    case 0:
    {
        int const i = text.toInt(&ok);
        if (ok)
        {
            value = i;
            return true;
        }
        double const d = text.toDouble(&ok);
        if (ok && std::isfinite(d))
            value = d;
        else
            value = text;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

int Filter::Answer(int slot) const
{
    static int const base[] = {0, 0, 1, 0, 1, 1, 1, 0, 0, 1, 3, 0, 0, 0};
    if (slot >= 2 && slot <= 15)
        return base[slot - 2];
    return 0;
}

void Filter::DefaultParameters(ParameterMap& parameters) const
{
    ParameterMap const defaults = FilterParameterRegistry::Instance().Defaults();
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        parameters.insert(it.key(), it.value());
}

void Filter::OutputAreaForRequest(IntRect const& area, ParameterMap const&, IntRect& out) const
{
    out = area;
}

void Filter::OutputSize(int, ParameterMap const&, Vector2<int> const& sourceSize, Vector2<int>& out) const
{
    out = sourceSize;
}

QString Filter::SettingTitle(ParameterMap const& current) const
{
    return QStringLiteral("%1 - %2").arg(parameterAsString(current, keys::LayerName),
                                         parameterAsString(current, keys::SettingName));
}

bool Filter::ReadSettings(QString const& text, ParameterMap& parameters, QString& errors)
{
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("setting"))
    {
        errors += QStringLiteral("The text is no settings file.\n");
        return false;
    }
    if (xml.attributes().value(QLatin1String("bfxml_version")) != QLatin1String("1"))
    {
        errors += QStringLiteral("The settings file has an unknown format version.\n");
        return false;
    }
    QStringRef const filter = xml.attributes().value(QLatin1String("filter"));
    if (!filter.isEmpty() && filter != FilterName())
    {
        errors += QStringLiteral("The settings file is for another filter.\n");
        return false;
    }
    FilterParameterRegistry const& registry = FilterParameterRegistry::Instance();
    while (xml.readNextStartElement())
    {
        if (xml.name() != QLatin1String("parameters"))
        {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement())
        {
            if (xml.name() != QLatin1String("param"))
            {
                xml.skipCurrentElement();
                continue;
            }
            bool keyOk = false;
            int const key = xml.attributes().value(QLatin1String("keyid")).toInt(&keyOk);
            QString const value = xml.readElementText();
            QVariant parsed;
            if (!keyOk || !ValueFromText(registry.TypeOf(key), value, parsed))
            {
                errors += QStringLiteral("A parameter value was not understood and is left out.\n");
                continue;
            }
            parameters.insert(key, parsed);
        }
    }
    if (xml.hasError())
    {
        errors += QStringLiteral("The settings file is damaged: %1\n").arg(xml.errorString());
        return false;
    }
    return true;
}

void Filter::RegisterBaseParameters()
{
    FilterParameterRegistry& r = FilterParameterRegistry::Instance();
    r.Add(keys::CreateNewLayer, QMetaType::Bool, false, QStringLiteral("Create New Layer"));
    r.Add(keys::LayerName, QMetaType::QString, QString(), QStringLiteral("Layer Name"));
    r.Add(keys::SettingName, QMetaType::QString, QString(), QStringLiteral("Setting Name"));
    r.Add(keys::SettingCategory, QMetaType::QString, QString(), QStringLiteral("Setting Category"));
    r.Add(keys::SettingDescription, QMetaType::QString, QString(), QStringLiteral("Setting Description"));
    r.Add(keys::SettingNames, QMetaType::QVariantMap, QVariantMap(), QStringLiteral("Multi-language Setting Name"));
    r.Add(keys::SettingCategories, QMetaType::QVariantMap, QVariantMap(),
          QStringLiteral("Multi-language Category Name"));
    r.Add(keys::SettingDescriptions, QMetaType::QVariantMap, QVariantMap(),
          QStringLiteral("Multi-language Description"));
    r.Add(keys::FilterMode, QMetaType::Int, 0, QStringLiteral("Filter Mode"));
    r.Tag(keys::FilterMode, keys::DoNotStore);
    r.Add(keys::CropLeft, QMetaType::Double, 0.0, QStringLiteral("Crop Left"));
    r.Add(keys::CropTop, QMetaType::Double, 0.0, QStringLiteral("Crop Top"));
    r.Add(keys::CropRight, QMetaType::Double, 1.0, QStringLiteral("Crop Right"));
    r.Add(keys::CropBottom, QMetaType::Double, 1.0, QStringLiteral("Crop Bottom"));
}

} // namespace amplon

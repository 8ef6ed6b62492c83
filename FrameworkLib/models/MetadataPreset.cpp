/*
 * Holds the values of a metadata preset and converts them to and from JSON. Setters pass through
 * one helper that signals real changes, while reading fills the fields directly; readData and
 * writeData must use the same keys.
 */
#include "MetadataPreset.h"

#include "PresetPathsJson.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {
// An absent key leaves the field as it was, whereas a present value that is not a string empties
// it.
void readText(const QJsonObject &data, const char *key, QString &field)
{
    if (data.contains(QLatin1String(key)))
        field = data.value(QLatin1String(key)).toString();
}
} // namespace

MetadataPreset::MetadataPreset(QObject *parent) : Preset(parent) {}

// Returning early on an equal value keeps listeners from being told of a change that did not
// happen. The field is updated before the signal, so they can read the new value.
template <typename T> void MetadataPreset::assign(T &field, const T &value)
{
    if (value == field)
        return;
    field = value;
    emit dataChanged();
}

void MetadataPreset::setCopyright(const QString &text) { assign(m_copyright, text); }
void MetadataPreset::setCreatorName(const QString &text) { assign(m_creatorName, text); }
void MetadataPreset::setAddress(const QString &text) { assign(m_address, text); }
void MetadataPreset::setEmail(const QString &text) { assign(m_email, text); }
void MetadataPreset::setTitle(const QString &text) { assign(m_title, text); }
void MetadataPreset::setCaption(const QString &text) { assign(m_caption, text); }
void MetadataPreset::setKeywords(const QSet<VirtualPath> &paths) { assign(m_keywords, paths); }
void MetadataPreset::setCollections(const QSet<VirtualPath> &paths) { assign(m_collections, paths); }
void MetadataPreset::setPresets(const QSet<QString> &keys) { assign(m_presets, keys); }

void MetadataPreset::readData(const QJsonObject &data)
{
    readText(data, "copyright", m_copyright);
    // The creator's name is stored under "name", not under the name of its field.
    readText(data, "name", m_creatorName);
    readText(data, "address", m_address);
    readText(data, "email", m_email);
    readText(data, "title", m_title);
    readText(data, "caption", m_caption);
    readPresetPaths(data.value(QStringLiteral("keywords")), VirtualPath::KeywordScheme, m_keywords);
    readPresetPaths(data.value(QStringLiteral("collections")), VirtualPath::CollectionScheme, m_collections);
    // A missing or non-array value gives an empty array, so the loop then adds nothing.
    const QJsonArray presets = data.value(QStringLiteral("presets")).toArray();
    for (const QJsonValue &key : presets)
        m_presets.insert(key.toString());
}

void MetadataPreset::writeData(QJsonObject &data) const
{
    data.insert(QStringLiteral("copyright"), m_copyright);
    data.insert(QStringLiteral("name"), m_creatorName);
    data.insert(QStringLiteral("address"), m_address);
    data.insert(QStringLiteral("email"), m_email);
    data.insert(QStringLiteral("title"), m_title);
    data.insert(QStringLiteral("caption"), m_caption);
    data.insert(QStringLiteral("keywords"), presetPathsJson(m_keywords));
    data.insert(QStringLiteral("collections"), presetPathsJson(m_collections));
    // The set goes through a string list because that is what the JSON array is built from; the
    // order of the keys carries no meaning.
    data.insert(QStringLiteral("presets"), QJsonArray::fromStringList(QStringList(m_presets.cbegin(), m_presets.cend())));
}

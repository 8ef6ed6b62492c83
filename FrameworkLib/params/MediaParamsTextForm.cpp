// The text form of an edit: the JSON document written for the catalog,
// sidecars, history and presets, and the readers of it and of the two older
// forms (XML and the flat JSON object).
#include "MediaParams.h"

#include "CheckedSaveFile.h"
#include "EditParameterKeys.h"
#include "LogToConsole.h"
#include "MediaParamsServices.h"
#include "ParameterRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>

namespace {
// finishJson upgrades versions up to and including this one, and converts foreign settings only
// above it.
const unsigned kLastLegacyVersion = 20210900;

// Plain literals: usable from static initialisers of other files too.
const QLatin1String kHeader("header");
const QLatin1String kBaseLayer("baseLayer");

QString layerKey(int index)
{
    return QStringLiteral("layer%1").arg(index);
}

const ParameterRegistry &registry()
{
    return ParameterRegistry::instance();
}

QString textKey(int key)
{
    return MediaParams::keyToString(key);
}

// Logs in any case; the caller's error pointer may be null.
void fail(QString *error, const QString &where, const QString &message)
{
    const QString text = QStringLiteral("MediaParams::%1: %2").arg(where, message);
    LogToConsole(text);
    if (error)
        *error = text;
}

// The codec that owns the values of a key, if any.
const MediaParamsServices::ValueCodec *codecForKey(int key)
{
    // Null means that the key has no codec or that none is installed; reading and writing then use
    // the general JSON conversion.
    if (key == EditKey::BrushStrokes)
        return MediaParamsServices::strokeListCodec();
    if (key == EditKey::SpotHeal)
        return MediaParamsServices::spotFixListCodec();
    return nullptr;
}

QJsonValue toJsonValue(int key, const QVariant &value, bool forFile)
{
    if (const MediaParamsServices::ValueCodec *codec = codecForKey(key)) {
        // A value of another type, such as a stroke list kept as text because it was read before
        // the codec came, skips the codec, which handles its own type only.
        if (value.userType() == codec->type)
            return codec->toJson(value, forFile);
    }
    const QJsonValue json = QJsonValue::fromVariant(value);
    // A value whose type has no text form here would be stored empty: said
    // once per key.
    if (json.isNull() && value.isValid() && !value.isNull()) {
        // Shared by all edits and threads, hence the lock; a key is reported once per run of the
        // program.
        static QMutex mutex;
        static QSet<int> reported;
        QMutexLocker lock(&mutex);
        if (!reported.contains(key)) {
            reported.insert(key);
            LogToConsole(QStringLiteral("[Warning] - MediaParams: \"%1\" holds a %2, which has no text form; it is "
                                        "written empty")
                             .arg(textKey(key), QLatin1String(value.typeName())));
        }
    }
    return json;
}

// The trailing space keeps the label apart from the value: "CrTx " sits beside "CrTx", and
// codeForTextKey turns it away on reading.
void insertLabel(QJsonObject &object, int key)
{
    object.insert(textKey(key) + QLatin1Char(' '),
                  QStringLiteral("--- %1 ---").arg(registry().parameterName(key)));
}

// A code from a text key, 0 for keys that are not parameter keys (labels,
// longer keys).
int codeForTextKey(const QString &key)
{
    if (key.endsWith(QLatin1Char(' ')) || key.size() > 4)
        return 0;
    return MediaParams::stringToKey(key);
}

// Fractions are cut towards zero: 2.9 gives 2, the text "-3.7" gives -3, true gives 1, and null,
// arrays and objects give 0. False is returned only for a number that does not fit, such as 3e9,
// and *result is then left untouched.
bool toInt(const QJsonValue &json, int *result)
{
    double number = 0;
    if (json.isDouble()) {
        number = json.toDouble();
    } else if (json.isString()) {
        bool ok = false;
        number = json.toString().toDouble(&ok);
        if (!ok) {
            *result = 0; // a text that is not a number reads as 0
            return true;
        }
    } else if (json.isBool()) {
        number = json.toBool() ? 1 : 0;
    } else {
        *result = 0;
        return true;
    }
    number = std::trunc(number);
    // Tested while still a double, because casting an out-of-range double to int is undefined.
    if (!std::isfinite(number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return false;
    *result = static_cast<int>(number);
    return true;
}

// An unsigned version number from a text or a number; 0 when it is neither
// or out of range.
unsigned toVersion(const QJsonValue &json)
{
    if (json.isString())
        return json.toString().toUInt();
    const double number = std::trunc(json.toDouble());
    // Written as !(number >= 0) so that NaN is refused along with negative numbers; -1 and 5e9
    // both give 0.
    if (!json.isDouble() || !(number >= 0) || number > std::numeric_limits<unsigned>::max())
        return 0;
    return static_cast<unsigned>(number);
}

bool toDouble(const QJsonValue &json, double *result)
{
    if (json.isDouble())
        *result = json.toDouble();
    else if (json.isString())
        *result = json.toString().toDouble();
    else if (json.isBool())
        *result = json.toBool() ? 1 : 0;
    else
        *result = 0;
    // A text can yield infinity or NaN, for instance "inf"; neither may enter an edit.
    return std::isfinite(*result);
}
} // namespace

// Reading state shared by the JSON readers.
class MediaParams::TextReader
{
public:
    // Filled while reading and copied to the caller's edit only after success, so a failed read
    // changes nothing there.
    MediaParams edit;
    QString error;
    // Stays -1 when the text names no usable current layer; finishJson then leaves the index
    // alone.
    int currentFromText = -1;
    // Setting texts noted from the base layer: the plain ones, and the first language of each map.
    // migrateSettingInfo chooses between them.
    SettingTexts plain;
    SettingTexts firstLanguage;
    // Set once a layer brings its own language entries, which stops the migration from the base
    // layer.
    bool layerEntries = false;
    QStringList unknownKeys; // dropped; reported once the text is read

    bool readJson(const QByteArray &bytes);
    bool readXml(const QString &text);
    void finishJson();

private:
    // Layered is the array document that toJson writes, Flat the single object; convert treats
    // text parameters differently in the two.
    enum Form { Layered, Flat };
    bool convert(int code, const QJsonValue &json, Form form, QVariant *value);
    bool readDocumentArray(const QJsonArray &document);
    bool readFlatObject(const QJsonObject &object);
    bool readLayerElement(int index, const QJsonValue &element);
    bool readBaseLayer(const QJsonObject &object);
    bool readXmlParam(QXmlStreamReader &xml);
    void noteSettingTexts(int code, const QVariant &value);
};

// Turns one JSON value into the variant for a key: the codec decides if there is one, otherwise
// the registered type. On false, error holds the reason, and the layer and base-layer readers put
// their place in front of it.
bool MediaParams::TextReader::convert(int code, const QJsonValue &json, Form form, QVariant *value)
{
    if (const MediaParamsServices::ValueCodec *codec = codecForKey(code)) {
        if (!codec->fromJson(json, value)) {
            error = QStringLiteral("the value of \"%1\" could not be read").arg(textKey(code));
            return false;
        }
        return true;
    }
    const int type = registry().parameterAttribute(code);
    // Values of other JSON types are converted as far as sensible; a
    // container where a plain value belongs, or the reverse, is refused.
    bool wrongType = false;
    // Only the container shape is checked here. A text "5" for an integer passes and is read as 5,
    // while [5] is refused. Registered types from QMetaType::User upwards are not checked.
    if (type == QMetaType::QVariantMap)
        wrongType = !json.isObject();
    else if (type == QMetaType::QVariantList)
        wrongType = !json.isArray();
    else if (type < QMetaType::User)
        wrongType = json.isArray() || json.isObject();
    if (wrongType) {
        error = QStringLiteral("the value of \"%1\" has the wrong type").arg(textKey(code));
        return false;
    }
    switch (type) {
    case QMetaType::Int: {
        int number = 0;
        if (!toInt(json, &number)) {
            error = QStringLiteral("the value of \"%1\" is out of range").arg(textKey(code));
            return false;
        }
        *value = number;
        return true;
    }
    case QMetaType::Double: {
        double number = 0;
        if (!toDouble(json, &number)) {
            error = QStringLiteral("the value of \"%1\" is out of range").arg(textKey(code));
            return false;
        }
        *value = number;
        return true;
    }
    case QMetaType::QString:
        // A number 5 under a text key becomes the text "5" in a layered document, but is passed on
        // as a number from a flat one.
        if (form == Layered) {
            *value = json.toVariant().toString();
            return true;
        }
        break;
    default:
        break;
    }
    *value = json.toVariant();
    return true;
}

bool MediaParams::TextReader::readJson(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (document.isNull()) {
        error = QStringLiteral("the text is not JSON (%1 at offset %2)")
                    .arg(parseError.errorString())
                    .arg(parseError.offset);
        return false;
    }
    if (document.isArray())
        return readDocumentArray(document.array());
    return readFlatObject(document.object());
}

// Walks the elements once and may meet the header and the base layer at any position. Layers are
// counted and only the next expected key is read: after "layer0", an element with "layer2" is
// skipped without an error, because "layer1" is awaited.
bool MediaParams::TextReader::readDocumentArray(const QJsonArray &document)
{
    int layerCount = 0;
    bool hasHeader = false;
    for (const QJsonValue &element : document) {
        const QJsonObject object = element.toObject();
        if (object.contains(kHeader)) {
            if (!object.value(kHeader).isObject()) {
                error = QStringLiteral("the header is not an object");
                return false;
            }
            hasHeader = true;
            const QJsonObject header = object.value(kHeader).toObject();
            edit.m_setName = header.value(QStringLiteral("set")).toString();
            edit.m_filterName = header.value(QStringLiteral("filter")).toString();
            bool ok = false;
            const unsigned version
                = header.value(QStringLiteral("bfxml_version")).toString().toUInt(&ok);
            // A missing or unreadable version becomes 0, which finishJson takes for a legacy edit.
            // toJson writes the version as text, and only text is accepted here.
            edit.m_version = ok ? version : 0;
        }
        const QString key = layerKey(layerCount);
        if (object.contains(key)) {
            if (!readLayerElement(layerCount, object.value(key)))
                return false;
            ++layerCount;
        }
        if (object.contains(kBaseLayer) && !readBaseLayer(object.value(kBaseLayer).toObject()))
            return false;
    }
    if (!hasHeader) {
        error = QStringLiteral("the document has no header");
        return false;
    }
    return true;
}

// A layer is an array of two parts: the setting texts by language, then an object of values. The
// second part may be missing, but the array itself may not be empty.
bool MediaParams::TextReader::readLayerElement(int index, const QJsonValue &element)
{
    // The layer must exist before the calls below store into it by index.
    edit.ensureCurrentLayer(index);
    const QJsonArray parts = element.toArray();
    if (!element.isArray() || parts.isEmpty()) {
        error = QStringLiteral("layer %1 is not a non-empty array").arg(index);
        return false;
    }

    bool settingFailed = false;
    for (const QJsonValue &entry : parts.at(0).toArray()) {
        const QJsonObject language = entry.toObject();
        if (!entry.isObject() || language.size() != 1 || !language.begin().value().isArray()
            || language.begin().value().toArray().size() != 3) {
            // The failure is only noted, and the values are still read; if one of them is bad as
            // well, its error is the one reported.
            settingFailed = true;
            break;
        }
        const QJsonArray texts = language.begin().value().toArray();
        const QString code = language.begin().key();
        const int keys[] = {EditKey::SettingMultiName, EditKey::SettingMultiCategory,
                            EditKey::SettingMultiDescription};
        // The entry {"de-de": ["Warm", "Portrait", "Soft light"]} puts one text into each of the
        // three maps under "de-de"; languages read before stay in the maps.
        for (int k = 0; k < 3; ++k) {
            QVariantMap map = edit.value(keys[k], index).toMap();
            map.insert(code, texts.at(k).toString());
            edit.setValue(index, keys[k], map);
        }
        layerEntries = true;
    }

    const QJsonObject values = parts.size() > 1 ? parts.at(1).toObject() : QJsonObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int code = codeForTextKey(it.key());
        if (code == 0)
            continue;
        // Registered keys become values; the others are offered to the layer's own fields, and
        // what the layer refuses is listed as unknown without failing the read.
        if (registry().contains(code)) {
            QVariant value;
            if (!convert(code, it.value(), Layered, &value)) {
                error = QStringLiteral("layer %1: %2").arg(index).arg(error);
                return false;
            }
            edit.setValue(index, code, value);
        } else if (!edit.m_layers[index].setJsonValue(code, it.value().toVariant())) {
            unknownKeys.append(it.key());
        }
    }
    if (settingFailed) {
        error = QStringLiteral("layer %1 has a malformed setting entry").arg(index);
        return false;
    }
    return true;
}

void MediaParams::TextReader::noteSettingTexts(int code, const QVariant &value)
{
    // QVariantMap is sorted by key, so the first entry belongs to the lowest language code: of
    // "de-de" and "en-us" it is the "de-de" text.
    const auto firstEntry = [&value]() {
        const QVariantMap map = value.toMap();
        return map.isEmpty() ? QString() : map.first().toString();
    };
    if (code == EditKey::SettingName)
        plain.name = value.toString();
    else if (code == EditKey::SettingCategory)
        plain.category = value.toString();
    else if (code == EditKey::SettingDescription)
        plain.description = value.toString();
    else if (code == EditKey::SettingMultiName)
        firstLanguage.name = firstEntry();
    else if (code == EditKey::SettingMultiCategory)
        firstLanguage.category = firstEntry();
    else if (code == EditKey::SettingMultiDescription)
        firstLanguage.description = firstEntry();
}

// Stores its values through the setValue that takes no layer index. Unknown keys are collected and
// skipped, but a value that cannot be converted fails the whole read.
bool MediaParams::TextReader::readBaseLayer(const QJsonObject &object)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const int code = codeForTextKey(it.key());
        if (code == 0)
            continue;
        if (code == EditKey::CurrentLayer) {
            // Written from the current index; the index is restored from it
            // and the value is not kept, so a written edit reads back equal.
            int index = -1;
            currentFromText = toInt(it.value(), &index) ? index : -1;
            continue;
        }
        if (!registry().contains(code)) {
            unknownKeys.append(it.key());
            continue;
        }
        // Held back until the loop is done, so that the spot-heal list is stored after the other
        // base values whatever its place in the object.
        if (code == EditKey::SpotHeal)
            continue;
        QVariant value;
        if (!convert(code, it.value(), Layered, &value)) {
            error = QStringLiteral("base layer: %1").arg(error);
            return false;
        }
        noteSettingTexts(code, value);
        edit.setValue(code, value);
    }
    const QString spotKey = textKey(EditKey::SpotHeal);
    if (object.contains(spotKey)) {
        QVariant value;
        if (!convert(EditKey::SpotHeal, object.value(spotKey), Layered, &value)) {
            error = QStringLiteral("base layer: %1").arg(error);
            return false;
        }
        edit.setValue(EditKey::SpotHeal, value);
    }
    return true;
}

// Reads the older form: parameters directly under their keys, with the version and names in a
// "setting" record. Labels are passed over in silence, other unknown keys are collected for the
// log.
bool MediaParams::TextReader::readFlatObject(const QJsonObject &object)
{
    bool hasSetting = false;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == QLatin1String("setting")) {
            const QJsonObject setting = it.value().toObject();
            const QString set = QStringLiteral("set");
            const QString filter = QStringLiteral("filter");
            const QString version = QStringLiteral("bfxml_version");
            // An incomplete record is ignored as a whole, and the read then fails at the end.
            if (setting.contains(set) && setting.contains(filter) && setting.contains(version)) {
                edit.m_setName = setting.value(set).toString();
                edit.m_filterName = setting.value(filter).toString();
                edit.m_version = toVersion(setting.value(version));
                hasSetting = true;
            }
            continue;
        }
        const int code = codeForTextKey(it.key());
        if (code == 0 || !registry().contains(code)) {
            if (!it.key().endsWith(QLatin1Char(' ')))
                unknownKeys.append(it.key());
            continue;
        }
        QVariant value;
        if (!convert(code, it.value(), Flat, &value))
            return false;
        edit.setValue(code, value);
    }
    // An object without its setting record is not an edit (any JSON object
    // would otherwise replace the edit with an empty one).
    if (!hasSetting) {
        error = QStringLiteral("the settings object has no complete \"setting\" record");
        return false;
    }
    return true;
}

// To be called once after a successful readJson. The order counts: the texts are migrated before a
// conversion sees the edit, and the current layer is set last, on the finished layers.
void MediaParams::TextReader::finishJson()
{
    if (!unknownKeys.isEmpty()) {
        unknownKeys.removeDuplicates();
        LogToConsole(QStringLiteral("MediaParams::readJson: unknown parameters ignored: %1")
                         .arg(unknownKeys.join(QStringLiteral(", "))));
    }
    // A flat object leaves both text sets empty, since only readBaseLayer fills them, so nothing
    // is migrated for it.
    edit.migrateSettingInfo(plain, firstLanguage, layerEntries);

    const QString product = MediaParamsServices::productDisplayName();
    // Version 20210901 with another set name is converted and takes the product's name even if no
    // conversion is installed; settingInfo compares against that name. Version 20210900 goes to
    // the legacy upgrade whatever its set name.
    if (edit.m_version > kLastLegacyVersion && edit.m_setName != product) {
        MediaParamsServices::convertForeignSettings(edit);
        edit.m_setName = product;
    } else if (edit.m_version <= kLastLegacyVersion) {
        MediaParamsServices::upgradeLegacySettings(edit);
    }
    edit.m_displayParams = DisplayParams();
    if (currentFromText != -1)
        edit.setCurrentLayer(currentFromText);
}

// False means a missing keyid or a number out of range and ends the read. An element without text,
// or with text that is no number where one is needed, is skipped and gives true.
bool MediaParams::TextReader::readXmlParam(QXmlStreamReader &xml)
{
    bool ok = false;
    const unsigned keyId = xml.attributes().value(QLatin1String("keyid")).toUInt(&ok);
    if (!ok) {
        error = QStringLiteral("a param element has no valid keyid (line %1)").arg(xml.lineNumber());
        return false;
    }
    const int code = static_cast<int>(keyId);
    // A param that is closed at once has no characters and stores nothing.
    if (xml.readNext() != QXmlStreamReader::Characters)
        return true;
    const QString text = xml.text().toString();
    switch (registry().parameterAttribute(code)) {
    case QMetaType::Bool:
        // The match is exact: "1" and "True" read as false.
        edit.setValue(code, text == QLatin1String("true"));
        return true;
    case QMetaType::Int:
    case QMetaType::Double: {
        const double number = text.toDouble(&ok);
        if (!ok)
            return true; // stored only when the text is a number
        const bool isInt = registry().parameterAttribute(code) == QMetaType::Int;
        const double value = isInt ? std::trunc(number) : number;
        // Checked after truncation, so 2147483647.9 still fits as 2147483647, while 2147483648 is
        // refused.
        if (!std::isfinite(value)
            || (isInt
                && (value < std::numeric_limits<int>::min()
                    || value > std::numeric_limits<int>::max()))) {
            error = QStringLiteral("the value of \"%1\" is out of range").arg(textKey(code));
            return false;
        }
        edit.setValue(code, isInt ? QVariant(static_cast<int>(value)) : QVariant(value));
        return true;
    }
    case QMetaType::QString:
        edit.setValue(code, text);
        return true;
    // Lists, maps and the remaining types have no XML reading here and are passed over.
    default:
        return true;
    }
}

// Handles elements as they stream by, wherever they are nested. Unlike JSON, the result does not
// pass through finishJson, so neither migration nor version conversion takes place.
bool MediaParams::TextReader::readXml(const QString &text)
{
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = xml.name();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (name == QLatin1String("setting")) {
            edit.m_setName = attributes.value(QLatin1String("set")).toString();
            edit.m_filterName = attributes.value(QLatin1String("filter")).toString();
            edit.m_version = attributes.value(QLatin1String("bfxml_version")).toUInt();
        } else if (name == QLatin1String("lang")) {
            // "de_DE" becomes "de-de", the spelling in which localiseSettingInfo looks languages
            // up.
            const QString code = attributes.value(QLatin1String("locale"))
                                     .toString()
                                     .toLower()
                                     .replace(QLatin1Char('_'), QLatin1Char('-'));
            const QString settingName = attributes.value(QLatin1String("name")).toString();
            if (code.isEmpty() || settingName.isEmpty())
                continue;
            const std::pair<int, QString> entries[] = {
                {EditKey::SettingMultiName, settingName},
                {EditKey::SettingMultiCategory, attributes.value(QLatin1String("category")).toString()},
                {EditKey::SettingMultiDescription, attributes.value(QLatin1String("desc")).toString()},
            };
            for (const auto &entry : entries) {
                QVariantMap map = edit.value(entry.first).toMap();
                map.insert(code, entry.second);
                edit.setValue(entry.first, map);
            }
        } else if (name == QLatin1String("param")) {
            if (!readXmlParam(xml))
                return false;
        }
    }
    // An error also ends the loop, so it has to be told apart from a normal end here.
    if (xml.hasError()) {
        error = QStringLiteral("XML error at line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- writing

MediaParams MediaParams::strippedCopy(bool forFile) const
{
    MediaParams copy(*this);
    if (forFile) {
        copy.removeValue(EditKey::UserSetting);
        copy.removeValue(EditKey::SettingModified);
        for (int key : {EditKey::CurrentLayer, EditKey::CreateNewLayer, EditKey::DisplayMode,
                        EditKey::LayerToShow, EditKey::ItemToShow})
            copy.removeValue(key);
    }

    // Whether a key is persistent can depend on the filter mode, so the mode is looked up before
    // the layers are thinned out.
    const bool hasMode = copy.currentLayer().values.contains(EditKey::FilterMode)
        || copy.m_global.values.contains(EditKey::FilterMode);
    const int mode = hasMode ? copy.value(EditKey::FilterMode).toInt() : 0;
    const QList<int> &settingKeys = settingInfoKeys();
    // Only the values stored in layers are thinned out; the global values
    // (the crop among them) are kept.
    for (int i = 0; i < copy.m_layers.size(); ++i) {
        // keys() returns a separate list, so removing from the hash during the loop does not
        // disturb it.
        const QList<int> keys = copy.m_layers.at(i).values.keys();
        for (int key : keys) {
            const bool persistent
                = hasMode ? registry().isPersistent(key, mode) : registry().isPersistent(key);
            // Setting keys are kept even if not persistent, because toJson builds the setting
            // texts from them.
            if (!persistent && !settingKeys.contains(key))
                copy.removeValue(key, i);
        }
    }
    return copy;
}

// Writes the header, the base layer and then the layers in index order, as readDocumentArray
// expects them. The header takes the filter from the caller and the set from the installed product
// name, not from m_setName.
QByteArray MediaParams::toJson(const QString &filterName, bool forFile) const
{
    QJsonArray document;

    QJsonObject header;
    header.insert(QStringLiteral("bfxml_version"), QString::number(m_version));
    header.insert(QStringLiteral("filter"), filterName);
    header.insert(QStringLiteral("set"), MediaParamsServices::productDisplayName());
    document.append(QJsonObject{{QString(kHeader), header}});

    QJsonObject base;
    for (auto it = m_global.values.constBegin(); it != m_global.values.constEnd(); ++it) {
        base.insert(textKey(it.key()), toJsonValue(it.key(), it.value(), forFile));
        if (forFile)
            insertLabel(base, it.key());
    }
    // Inserted after the loop so that the real index replaces a value stored under the same key.
    base.insert(textKey(EditKey::CurrentLayer), m_currentLayer);
    document.append(QJsonObject{{QString(kBaseLayer), base}});

    const QList<int> &settingKeys = settingInfoKeys();
    for (int i = 0; i < m_layers.size(); ++i) {
        const Layer &layer = m_layers.at(i);
        QJsonArray settings;
        const QVariantMap names = layer.values.value(EditKey::SettingMultiName).toMap();
        const QVariantMap categories = layer.values.value(EditKey::SettingMultiCategory).toMap();
        const QVariantMap descriptions = layer.values.value(EditKey::SettingMultiDescription).toMap();
        // The names decide which languages are written: one with a category but no name is left
        // out, one with a name only gets empty texts for the rest.
        for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
            const QJsonArray texts{it.value().toString(), categories.value(it.key()).toString(),
                                   descriptions.value(it.key()).toString()};
            settings.append(QJsonObject{{it.key(), texts}});
        }
        QJsonObject values;
        // A hash has no fixed order, but QJsonObject sorts its keys, so the order of the written
        // values does not vary.
        for (auto it = layer.values.constBegin(); it != layer.values.constEnd(); ++it) {
            if (settingKeys.contains(it.key()))
                continue;
            values.insert(textKey(it.key()), toJsonValue(it.key(), it.value(), forFile));
            if (forFile)
                insertLabel(values, it.key());
        }
        layer.writeJson(values);
        document.append(QJsonObject{{layerKey(i), QJsonArray{settings, values}}});
    }
    return QJsonDocument(document).toJson(forFile ? QJsonDocument::Indented : QJsonDocument::Compact);
}

// Returns JSON despite its name. With raw the edit is written whole, without the thinning of
// strippedCopy.
QString MediaParams::toXmlString(bool forFile, const QString &filterName, bool raw) const
{
    const QByteArray bytes = raw ? toJson(filterName, forFile)
                                 : strippedCopy(forFile).toJson(filterName, forFile);
    return QString::fromUtf8(bytes);
}

bool MediaParams::saveToFile(const QString &path, const QString &filterName, QString *error) const
{
    const QFileInfo info(path);
    // A folder that cannot be made shows up as a failed open below.
    QDir().mkpath(info.absolutePath());
    // Written beside the target and renamed over it, so a failed write never
    // leaves a truncated file.
    CheckedSaveFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly)) {
        fail(error, QStringLiteral("saveToFile"),
             QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = toXmlString(true, filterName, false).toUtf8();
    // A short write counts as a failure and is never committed, so the target keeps its former
    // content.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        fail(error, QStringLiteral("saveToFile"),
             QStringLiteral("writing %1 failed: %2").arg(path, file.errorString()));
        file.cancelWriting();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- reading

bool MediaParams::readJson(const QByteArray &bytes, MediaParams &edit, QString *error)
{
    TextReader reader;
    if (!reader.readJson(bytes)) {
        fail(error, QStringLiteral("readJson"), reader.error);
        return false;
    }
    reader.finishJson();
    // Assigned last, so a failed read leaves the caller's edit as it was. Setting texts are not
    // localised here, as they are in fromBytes.
    edit = reader.edit;
    return true;
}

bool MediaParams::readXml(const QString &text, MediaParams &edit, QString *error)
{
    // Read into a fresh edit: values of the former edit must not survive in
    // the result, and a failed read leaves the edit as it was.
    TextReader reader;
    if (!reader.readXml(text)) {
        fail(error, QStringLiteral("readXml"), reader.error);
        return false;
    }
    edit = reader.edit;
    return true;
}

// Reads JSON or XML, JSON with its conversions, then puts the setting texts into one language. The
// caller's edit changes only when all steps have succeeded.
bool MediaParams::fromBytes(const QByteArray &bytes, MediaParams &edit, int kind, bool forceEnglish,
                            QString *error)
{
    const QString where = QStringLiteral("fromBytes");
    TextReader reader;
    bool json = kind == JsonText;
    if (kind == DetectText) {
        // Only the first byte counts: a bracket or brace means JSON, an opening angle bracket XML.
        // Empty text or a leading space is refused.
        const QChar first = bytes.isEmpty() ? QChar() : QChar(QLatin1Char(bytes.at(0)));
        if (first == QLatin1Char('<')) {
            json = false;
        } else if (first == QLatin1Char('[') || first == QLatin1Char('{')) {
            json = true;
        } else {
            fail(error, where, QStringLiteral("the text is neither JSON nor XML"));
            return false;
        }
    } else if (kind != JsonText && kind != XmlText) {
        fail(error, where, QStringLiteral("unknown kind of text %1").arg(kind));
        return false;
    }

    if (json) {
        if (!reader.readJson(bytes)) {
            fail(error, where, reader.error);
            return false;
        }
        reader.finishJson();
    } else if (!reader.readXml(QString::fromUtf8(bytes))) {
        fail(error, where, reader.error);
        return false;
    }

    // An empty name map in one layer refuses the whole text, even though the parsing went well.
    if (!reader.edit.localiseSettingInfo(forceEnglish)) {
        fail(error, where, QStringLiteral("a layer has an empty multi-language setting name"));
        return false;
    }
    edit = reader.edit;
    return true;
}

bool MediaParams::fromXmlString(const QString &text, MediaParams &edit, int kind, QString *error)
{
    return fromBytes(text.toUtf8(), edit, kind, false, error);
}

bool MediaParams::loadFromFile(const QString &path, MediaParams &edit, bool forceEnglish,
                               QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("loadFromFile"),
             QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return false;
    }
    // The kind is found from the content, not from the file name; an empty file therefore fails.
    return fromBytes(file.readAll(), edit, DetectText, forceEnglish, error);
}

/*
 * Keeps a file naming template as one JSON object and composes file names from its components. A
 * template given to setJson passes through normalize, which repairs or drops what the readers
 * can't use, while the component editors write into the JSON as they are told. createName splits
 * the original name, joins the texts of the components, makes the result a plain name and puts the
 * converted extension back. uniqueName is a separate step, run against a set of paths the caller
 * keeps. Choice lists, known date formats and forbidden characters come from one table shared by
 * the process.
 */
#include "FileNamingSettings.h"

#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaItemPropertyID.h"
#include "SafeFileName.h"
#include "SequenceGenerator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QMessageBox>
#include <QRegularExpression>

#include <atomic>
#include <limits>
#include <mutex>

namespace {

// A JSON number as an int, held to [low, high] first: a double out of int's
// range has no int conversion.
int boundedInt(double value, int low, int high)
{
    // The cast drops a fraction: with limits 1 and 6, 2.9 gives 2 and 40 gives 6.
    return int(qBound(double(low), value, double(high)));
}

// These spellings are the stored form of a template. After a change, normalize finds nothing under
// the new key in JSON saved earlier and puts the default there.
const QString kComponents = QStringLiteral("components");
const QString kUpperCase = QStringLiteral("upperCaseExtensions");
const QString kLong = QStringLiteral("longExtensions");
const QString kConflict = QStringLiteral("conflictOption");
const QString kType = QStringLiteral("componentType");
const QString kCustomText = QStringLiteral("customText");
const QString kPrompt = QStringLiteral("prompt");
// The answer to a prompt lives in memory only: toJson strips this key, and normalize rebuilds a
// custom text without it.
const QString kPromptedText = QStringLiteral("promptedText");
const QString kDigits = QStringLiteral("digits");
const QString kSequenceId = QStringLiteral("sequenceId");
const QString kDateTimeFormat = QStringLiteral("dateTimeFormat");
const QString kCustomDateTimeFormat = QStringLiteral("customDateTimeFormat");
const QString kMetadataField = QStringLiteral("metadataField");
// A marker, not a date pattern: it tells formatDateTime to use the component's
// customDateTimeFormat instead.
const QString kCustomFormat = QStringLiteral("%CUSTOM%");

// Not among the metadataFields of the table, so normalize doesn't let a metadata component select
// it; the copy name component asks roleText for it directly.
constexpr int kCopyNameRole = 263;

// Order matters in two lists: the first entry of knownFormats and of metadataFields is the
// fallback for a value that isn't listed. knownFormats repeats the keys of dateTimeFormats, so
// that a format can be looked up without its label.
struct Tables
{
    QList<int> componentTypes;
    QList<QPair<int, QString>> conflictOptions;
    QList<QPair<QString, QString>> dateTimeFormats;
    QStringList knownFormats;
    QList<int> metadataFields;
    QStringList illegalCharacters;
};

// The context is part of the lookup: a text translated only under "FileNamingSettings" comes back
// untranslated from here, so moving a text between trQ and trF needs the translations moved too.
QString trQ(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

QString trF(const char* text)
{
    return QCoreApplication::translate("FileNamingSettings", text);
}

// Built once for the process, by whichever thread asks first.
const Tables& tables()
{
    // Labels are translated during the first call and then kept, so a translator installed later
    // doesn't change them.
    static Tables t;
    static std::once_flag built;
    std::call_once(built, [] {
        t.componentTypes = {0, 7, 6, 1, 2, 3, 5, 4};
        // The values 0 to 3 are also the range normalize accepts; another option needs both places
        // changed.
        t.conflictOptions = {{0, trQ("Ask What to Do")}, {1, trQ("Keep Both")}, {2, trQ("Replace")}, {3, trQ("Skip")}};
        const bool japanese = QLocale().language() == QLocale::Japanese;
        // "yyyyMMdd" must stay first as the fallback format. Entries between percent signs are
        // markers that formatDateTime resolves by name; the others are Qt date patterns.
        const QList<QPair<QString, QString>> formats = {
            {"yyyyMMdd", trQ("Date")},
            {"yyyy", trQ("Year")},
            {"MM", trQ("Month")},
            {"MMM", trQ("Month abbreviation")},
            {"MMMM", trQ("Month name")},
            {"dd", trQ("Day")},
            {"%LONGDATE%", trQ("Locale long date")},
            {"%SHORTDATE%", trQ("Locale short date")},
            {"HHmmss", trQ("Time")},
            {"HH", trQ("Hour")},
            {"mm", trQ("Minute")},
            {"ss", trQ("Second")},
            {"%TIME%", trQ("Locale time")},
            {"yyyyMMddHHmmss", trQ("Date time")},
            {"%LONGDATETIME%", trQ("Locale long date time")},
            {"%SHORTDATETIME%", trQ("Locale short date time")},
            {kCustomFormat, trQ("Custom...")},
        };
        for (const auto& format : formats) {
            // Left out of both lists, so under a Japanese default locale normalize also takes a
            // stored "MMM" as unknown and puts "yyyyMMdd" in its place.
            if (japanese && format.first == QLatin1String("MMM"))
                continue;
            t.dateTimeFormats.append(format);
            t.knownFormats.append(format.first);
        }
        // 267 comes first as the fallback field. A role added here needs a case in roleText as
        // well, or its text is "Unknown".
        t.metadataFields = {267, 283, 285, 284, 272, 268, 269, 286, 270, 274, 275, 277, 276, 264, 265, 280, 278, 279};
        t.illegalCharacters = QStringList{QStringLiteral("\\"), QStringLiteral("/"), QStringLiteral(":"),
                                          QStringLiteral("*"), QStringLiteral("?"), QStringLiteral("\""),
                                          QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("|")};
    });
    return t;
}

// Atomic, so that one thread may set it while another is in warn. Null selects the message box.
std::atomic<FileNamingSettings::Warner> warner{nullptr};

// The log line is written in every case. A set warner is called even with a null parent, but the
// message box needs a parent, so validate can run without a window.
void warn(QWidget* parent, const QString& title, const QString& text)
{
    LogToConsole(QStringLiteral("%1: %2").arg(title, text));
    // Loaded once into w, so the pointer tested is the pointer called even if setWarner runs in
    // between.
    if (FileNamingSettings::Warner w = warner.load())
        w(parent, title, text);
    else if (parent)
        QMessageBox::warning(parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

// An unlisted format loses its custom pattern too: "dd.MM" becomes "yyyyMMdd" with an empty
// pattern. A pattern of the user's own has to come as "%CUSTOM%" with the pattern in customFormat.
QJsonObject dateComponent(int type, const QString& format, const QString& customFormat)
{
    const bool known = tables().knownFormats.contains(format);
    return {{kType, type},
            {kDateTimeFormat, known ? format : tables().knownFormats.first()},
            {kCustomDateTimeFormat, known ? customFormat : QString()}};
}

// Splits at the last dot: "a.tar.gz" gives "a.tar" and "gz", ".cfg" an empty base and "cfg".
// hasDot tells "name." from "name", which both have an empty extension.
void splitName(const QString& name, QString& base, QString& extension, bool& hasDot)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    hasDot = dot >= 0;
    base = hasDot ? name.left(dot) : name;
    extension = hasDot ? name.mid(dot + 1) : QString();
}

// An empty result means the item has no usable value; each caller decides what that becomes. Texts
// may still hold characters forbidden in names, which componentText replaces afterwards.
QString roleText(int role, const ImageMediaItem& item)
{
    const ImageMediaItemMetadata& m = item.metadata();
    switch (role) {
    case 267:
        return item.pixelWidth() < 1 || item.pixelHeight() < 1
            ? QString()
            : QStringLiteral("%1x%2").arg(item.pixelWidth()).arg(item.pixelHeight());
    case 283: {
        QString text = m.exposureTime;
        // "1/180 s" becomes "1/180" here and "1-180" once componentText has replaced the slash.
        static const QRegularExpression unit(QStringLiteral(" (s|sec)$"));
        return text.remove(unit);
    }
    case 285:
        // Six significant digits hide the float's rounding: 2.8f prints as "2.8", 10.0f as "10".
        // Values up to 1e-7 count as not given.
        return m.fNumber > 1e-7f ? QString::number(double(m.fNumber), 'g', 6) : QString();
    case 284:
        return m.iso >= 1 ? QString::number(m.iso) : QString();
    case 272: {
        // Written as a negated comparison, so NaN also ends here.
        if (!(m.focalLength > 1e-7f))
            return QString();
        // The five decimals guarantee a point in the text, which keeps the zeros of the whole part
        // out of the match: "50.00000" becomes "50", "10.50000" becomes "10.5".
        static const QRegularExpression zeros(QStringLiteral("\\.?0+$"));
        return QString::number(double(m.focalLength), 'f', 5).remove(zeros);
    }
    case 268:
        return m.cameraMake;
    case 269:
        return m.cameraModel;
    case 286:
        return m.cameraSerial;
    case 270:
        return m.lensName;
    case 274:
        return m.copyright.trimmed();
    case 275:
        return m.contactName.trimmed();
    case 277:
        return m.contactEmail.trimmed();
    case 276:
        return m.contactAddress.trimmed();
    case 264:
        return m.title.trimmed();
    case 265:
        return m.description.trimmed();
    case 280: {
        const int flag = item.property(MPR_PickFlag).toInt();
        // A value outside 0 to 2 gives an empty text, which a metadata component shows as
        // "Unknown" rather than "Unset".
        return flag == 0 ? QStringLiteral("Unset") : flag == 1 ? QStringLiteral("Pick")
                                                   : flag == 2 ? QStringLiteral("Reject") : QString();
    }
    case 278:
        // A rating of zero is written as "0", so this field is never "Unknown".
        return QString::number(item.property(MPR_StarRating).toInt());
    case 279: {
        const QString label = item.property(MPR_ColorLabel).toString();
        return label.isEmpty() ? QStringLiteral("Unset") : label;
    }
    case kCopyNameRole:
        return m.name;
    default:
        return QString();
    }
}

} // namespace

FileNamingSettings::FileNamingSettings(QObject* parent)
    : QObject(parent)
{
    tables();
    // On the still empty json_ this sets the defaults: no components, both extension flags false,
    // conflict option 0.
    normalize();
}

// A copy is a value of its own: it takes no parent, which may live in
// another thread (an export copies its options on a worker).
FileNamingSettings::FileNamingSettings(const FileNamingSettings& other)
    : QObject(nullptr)
    , locale_(other.locale_)
    , json_(other.json_)
    , generator_(other.generator_)
{
}

FileNamingSettings& FileNamingSettings::operator=(const FileNamingSettings& other)
{
    if (this == &other)
        return *this;
    // Listeners get this signal while the old template is still readable and reset() when the new
    // one is in place. Self-assignment returns earlier and emits nothing.
    emit aboutToBeReset();
    json_ = other.json_;
    generator_ = other.generator_;
    emit reset();
    emit dataChanged();
    return *this;
}

FileNamingSettings::~FileNamingSettings() = default;

// Null brings the message box back.
void FileNamingSettings::setWarner(Warner w)
{
    warner.store(w);
}

// Any object may be passed, since normalize repairs it before anyone reads it. Prompted texts
// inside it are dropped, and no signal is emitted.
void FileNamingSettings::setJson(const QJsonObject& json)
{
    json_ = json;
    normalize();
}

// Works on a copy: the prompted texts leave the result but stay in json_, so saving a template in
// the middle of a job doesn't lose the answers.
QJsonObject FileNamingSettings::toJson() const
{
    QJsonObject result = json_;
    QJsonArray components = result.value(kComponents).toArray();
    for (int i = 0; i < components.size(); ++i) {
        QJsonObject c = components.at(i).toObject();
        if (c.contains(kPromptedText)) {
            c.remove(kPromptedText);
            components[i] = c;
        }
    }
    result.insert(kComponents, components);
    return result;
}

// Runs in two passes, first over the top-level values and then over the components. Both build new
// objects from known keys with values of the right type, so unknown keys vanish. The readers count
// on this and check little themselves.
void FileNamingSettings::normalize()
{
    QJsonObject repaired;
    if (json_.value(kComponents).isArray())
        repaired.insert(kComponents, json_.value(kComponents));
    for (const QString& key : {kUpperCase, kLong}) {
        if (json_.value(key).isBool())
            repaired.insert(key, json_.value(key));
    }
    const QJsonValue conflict = json_.value(kConflict);
    // toInt(-1) yields -1 for anything that isn't a whole int, so 2.5 fails the range test as 7
    // does; both end as 0 through the default below.
    if (conflict.isDouble() && conflict.toInt(-1) >= 0 && conflict.toInt(-1) <= 3
        && conflict.toDouble() == double(conflict.toInt()))
        repaired.insert(kConflict, conflict.toInt());
    if (!repaired.contains(kComponents))
        repaired.insert(kComponents, QJsonArray());
    if (!repaired.contains(kUpperCase))
        repaired.insert(kUpperCase, false);
    if (!repaired.contains(kLong))
        repaired.insert(kLong, false);
    if (!repaired.contains(kConflict))
        repaired.insert(kConflict, 0);

    const Tables& t = tables();
    QJsonArray rebuilt;
    for (const QJsonValue& value : repaired.value(kComponents).toArray()) {
        // Becomes an empty object rather than being dropped, so it keeps its place in the list;
        // componentType reads it as 0.
        if (!value.isObject()) {
            rebuilt.append(QJsonObject());
            continue;
        }
        const QJsonObject c = value.toObject();
        // A missing or non-numeric type counts as 0.
        const int type = c.value(kType).toInt(0);
        switch (type) {
        case OriginalNameComponent:
        case CopyNameComponent:
        case NumberSuffixComponent:
            // Only the type stays; an object without one stays empty.
            rebuilt.append(c.contains(kType) ? QJsonObject{{kType, type}} : QJsonObject());
            break;
        case CustomTextComponent:
            // Only these three keys are carried over. Text that isn't a string becomes empty, and
            // a prompt that isn't a bool becomes false.
            rebuilt.append(QJsonObject{{kType, type},
                                       {kCustomText, c.value(kCustomText).isString() ? c.value(kCustomText) : QString()},
                                       {kPrompt, c.value(kPrompt).isBool() ? c.value(kPrompt).toBool() : false}});
            break;
        case SequenceComponent: {
            const QJsonValue digits = c.value(kDigits);
            // A stored 12 becomes 6 and 0 becomes 1; a value that isn't a number gives 1.
            const int d = digits.isDouble() ? boundedInt(digits.toDouble(), 1, 6) : 1;
            rebuilt.append(QJsonObject{{kType, type},
                                       {kDigits, d},
                                       {kSequenceId, c.value(kSequenceId).isString() ? c.value(kSequenceId) : QString()}});
            break;
        }
        case CaptureTimeComponent:
        case CurrentTimeComponent: {
            const QJsonValue format = c.value(kDateTimeFormat);
            // A known format keeps its custom pattern even when the format isn't "%CUSTOM%", so
            // the pattern is still there when the user switches back to it.
            if (format.isString() && t.knownFormats.contains(format.toString()))
                rebuilt.append(QJsonObject{{kType, type},
                                           {kDateTimeFormat, format},
                                           {kCustomDateTimeFormat, c.value(kCustomDateTimeFormat).toString()}});
            else
                rebuilt.append(dateComponent(type, QString(), QString()));
            break;
        }
        case MetadataComponent: {
            const QJsonValue field = c.value(kMetadataField);
            // A role out of int's range is first held to the range and then fails the lookup: 1e20
            // becomes the largest int, which isn't a listed field, and ends as 267.
            const int role = field.isDouble() ? boundedInt(field.toDouble(), std::numeric_limits<int>::min(),
                                                           std::numeric_limits<int>::max())
                                              : 0;
            rebuilt.append(QJsonObject{{kType, type},
                                       {kMetadataField, t.metadataFields.contains(role) ? role : t.metadataFields.first()}});
            break;
        }
        // An object of an unknown type is left out altogether, so the components after it move up
        // by one.
        default:
            break;
        }
    }
    repaired.insert(kComponents, rebuilt);
    json_ = repaired;
}

bool FileNamingSettings::upperCaseExtensions() const
{
    return json_.value(kUpperCase).toBool();
}

void FileNamingSettings::setUpperCaseExtensions(bool upperCaseExtensions)
{
    // An unchanged value emits nothing, so a control that writes back the value it was just told
    // ends the exchange here. The other two setters keep the same rule.
    if (upperCaseExtensions == this->upperCaseExtensions())
        return;
    json_.insert(kUpperCase, upperCaseExtensions);
    emit upperCaseExtensionsChanged(upperCaseExtensions);
    emit dataChanged();
}

bool FileNamingSettings::longExtensions() const
{
    return json_.value(kLong).toBool();
}

void FileNamingSettings::setLongExtensions(bool longExtensions)
{
    if (longExtensions == this->longExtensions())
        return;
    json_.insert(kLong, longExtensions);
    emit longExtensionsChanged(longExtensions);
    emit dataChanged();
}

FileNamingSettings::FileNamingConflictOption FileNamingSettings::fileNamingConflictOption() const
{
    // normalize leaves only 0 to 3 under this key, so a loaded template gives the cast no other
    // number.
    return FileNamingConflictOption(json_.value(kConflict).toInt());
}

void FileNamingSettings::setFileNamingConflictOption(FileNamingConflictOption option)
{
    if (option == fileNamingConflictOption())
        return;
    json_.insert(kConflict, int(option));
    emit fileNamingConflictOptionChanged(option);
    emit dataChanged();
}

int FileNamingSettings::numComponents() const
{
    return json_.value(kComponents).toArray().size();
}

QJsonObject FileNamingSettings::component(int i) const
{
    const QJsonArray components = json_.value(kComponents).toArray();
    // An index out of range gives an empty object, which componentType reads as 0; callers that
    // must tell the two apart check numComponents first.
    return i >= 0 && i < components.size() ? components.at(i).toObject() : QJsonObject();
}

int FileNamingSettings::componentType(const QJsonObject& component) const
{
    return component.value(kType).toInt(0);
}

void FileNamingSettings::appendComponent(const QJsonObject& component)
{
    insertComponent(numComponents(), component);
}

// i may run from 0 to numComponents(), the latter to append. The component is stored as given,
// without normalize, so it should come from one of the static builders.
void FileNamingSettings::insertComponent(int i, const QJsonObject& component)
{
    QJsonArray components = json_.value(kComponents).toArray();
    // Emitted before json_ changes, so that a listener still sees the old row count; rowInserted
    // follows once the new one is readable.
    emit rowAboutToBeInserted(i);
    components.insert(i, component);
    json_.insert(kComponents, components);
    emit rowInserted(i);
    emit dataChanged();
}

// i must be an existing index. The signals bracket the change as in insertComponent.
void FileNamingSettings::removeComponent(int i)
{
    QJsonArray components = json_.value(kComponents).toArray();
    emit rowAboutToBeRemoved(i);
    components.removeAt(i);
    json_.insert(kComponents, components);
    emit rowRemoved(i);
    emit dataChanged();
}

void FileNamingSettings::setComponent(int i, const QJsonObject& component)
{
    // toArray hands out a value of its own, so a changed array takes effect only when it is
    // inserted into json_ again.
    QJsonArray components = json_.value(kComponents).toArray();
    components[i] = component;
    json_.insert(kComponents, components);
    emit rowChanged(i);
    emit dataChanged();
}

QJsonObject FileNamingSettings::originalNameComponent()
{
    return {{kType, OriginalNameComponent}};
}

QJsonObject FileNamingSettings::customTextComponent(const QString& text, bool prompt, const QString& promptedText)
{
    QJsonObject c{{kType, CustomTextComponent}, {kCustomText, text}, {kPrompt, prompt}};
    // An absent key and an empty answer mean the same to needsPrompting: not answered yet.
    if (!promptedText.isEmpty())
        c.insert(kPromptedText, promptedText);
    return c;
}

QJsonObject FileNamingSettings::sequenceComponent(int digits, const QString& sequenceId)
{
    // Same limits as in normalize, so a sequence built here survives saving and loading unchanged.
    return {{kType, SequenceComponent}, {kDigits, qBound(1, digits, 6)}, {kSequenceId, sequenceId}};
}

QJsonObject FileNamingSettings::captureTimeComponent(const QString& format, const QString& customFormat)
{
    tables();
    return dateComponent(CaptureTimeComponent, format, customFormat);
}

QJsonObject FileNamingSettings::currentTimeComponent(const QString& format, const QString& customFormat)
{
    return dateComponent(CurrentTimeComponent, format, customFormat);
}

QJsonObject FileNamingSettings::metadataComponent(int role)
{
    const QList<int>& fields = tables().metadataFields;
    // Role 0, which defaultComponent passes, isn't a listed field and so selects the first one,
    // 267.
    return {{kType, MetadataComponent}, {kMetadataField, fields.contains(role) ? role : fields.first()}};
}

QJsonObject FileNamingSettings::copyNameComponent()
{
    return {{kType, CopyNameComponent}};
}

QJsonObject FileNamingSettings::numberSuffixComponent()
{
    return {{kType, NumberSuffixComponent}};
}

QJsonObject FileNamingSettings::defaultComponent(int type)
{
    switch (type) {
    case OriginalNameComponent:
        return originalNameComponent();
    case CopyNameComponent:
        return copyNameComponent();
    case NumberSuffixComponent:
        return numberSuffixComponent();
    case CustomTextComponent:
        return customTextComponent(QString(), false);
    case SequenceComponent:
        // Four digits: number 7 is written as "0007".
        return sequenceComponent(4, QString());
    case CaptureTimeComponent:
        // The empty format is unknown to dateComponent, which turns it into "yyyyMMdd".
        return captureTimeComponent(QString());
    case CurrentTimeComponent:
        return currentTimeComponent(QString());
    case MetadataComponent:
        return metadataComponent(0);
    default:
        return {};
    }
}

// Missing keys read as an empty text and false, so a component of another type can be passed
// without a check.
void FileNamingSettings::customTextValues(const QJsonObject& c, QString& text, bool& prompt, QString& promptedText)
{
    text = c.value(kCustomText).toString();
    prompt = c.value(kPrompt).toBool();
    promptedText = c.value(kPromptedText).toString();
}

void FileNamingSettings::sequenceValues(const QJsonObject& c, int& digits, QString& sequenceId)
{
    digits = c.value(kDigits).toInt(1);
    sequenceId = c.value(kSequenceId).toString();
}

void FileNamingSettings::captureTimeValues(const QJsonObject& c, QString& format, QString& customFormat)
{
    format = c.value(kDateTimeFormat).toString();
    customFormat = c.value(kCustomDateTimeFormat).toString();
}

void FileNamingSettings::currentTimeValues(const QJsonObject& c, QString& format, QString& customFormat)
{
    // Both kinds of date component store their formats under the same keys.
    captureTimeValues(c, format, customFormat);
}

void FileNamingSettings::metadataFieldValue(const QJsonObject& c, int& role)
{
    role = c.value(kMetadataField).toInt(0);
}

QString FileNamingSettings::createName(const QString& originalName, const ImageMediaItem& item, bool preview) const
{
    QString base;
    QString extension;
    bool hasDot = false;
    splitName(originalName, base, extension, hasDot);
    // A composed name is always a plain name of its folder: never empty or
    // hidden, never "." or "..", and within the length a file system takes.
    QString name = SafeFileName::plainName(composeBaseName(base, item, preview));
    // A name ending in a dot has an empty extension and loses the dot. The extension is cleaned
    // and converted apart from the base, so no component can alter it.
    if (!extension.isEmpty())
        name += QLatin1Char('.') + convertExtension(SafeFileName::plainName(extension));
    // Comes last, because the limit applies to the name with its extension.
    return SafeFileName::capped(name);
}

// Texts are joined without a separator; one has to be a custom text component. For "IMG_0042", a
// number suffix followed by the custom text "-a" gives "0042-a". Without components the result is
// empty, and createName leaves it to plainName to make a name of that.
QString FileNamingSettings::composeBaseName(const QString& originalBase, const ImageMediaItem& item,
                                           bool preview) const
{
    QString name;
    for (const QJsonValue& value : json_.value(kComponents).toArray())
        name += componentText(value.toObject(), originalBase, item, preview);
    return name;
}

QString FileNamingSettings::componentText(const QJsonObject& c, const QString& originalBase,
                                          const ImageMediaItem& item, bool preview) const
{
    QString text;
    switch (componentType(c)) {
    case OriginalNameComponent:
        text = originalBase;
        break;
    case CustomTextComponent:
        // With the prompt on, only the answer counts: an unanswered prompt gives an empty text,
        // not customText. needsPrompting tells a caller whether to ask first.
        text = c.value(kPrompt).toBool() ? c.value(kPromptedText).toString() : c.value(kCustomText).toString();
        break;
    case SequenceComponent: {
        int n = 0;
        const QString id = c.value(kSequenceId).toString();
        // A preview asks for the starting number and doesn't call next, so showing an example
        // doesn't use up numbers. Without a generator the number stays 0.
        if (generator_)
            n = preview ? generator_->startingNumber(id) : generator_->next(id);
        // The digits are a minimum width: with 2 digits, 7 becomes "07" but 123 stays "123".
        text = QStringLiteral("%1").arg(n, c.value(kDigits).toInt(0), 10, QLatin1Char('0'));
        break;
    }
    case CaptureTimeComponent: {
        const ImageMediaItemMetadata& m = item.metadata();
        // A capture time corrected by the user wins over the recorded one. The file's own times
        // are read only when neither is valid.
        QDateTime time = m.editedCaptureTime.isValid() ? m.editedCaptureTime : m.captureTime;
        if (!time.isValid()) {
            const QFileInfo file(item.filePath());
            time = file.birthTime();
            // Cards often give no birth time; the modification time stands in.
            if (!time.isValid())
                time = file.lastModified();
        }
        // With no valid time from any source the component adds nothing to the name.
        if (time.isValid())
            text = formatDateTime(time.toLocalTime(), c.value(kDateTimeFormat).toString(),
                                  c.value(kCustomDateTimeFormat).toString());
        break;
    }
    case MetadataComponent:
        text = metadataText(c.value(kMetadataField).toInt(), item);
        break;
    case CurrentTimeComponent:
        // The clock is read for each component of each name, so names made in one run can differ
        // in their seconds.
        text = formatDateTime(QDateTime::currentDateTime(), c.value(kDateTimeFormat).toString(),
                              c.value(kCustomDateTimeFormat).toString());
        break;
    case CopyNameComponent:
        text = roleText(kCopyNameRole, item);
        break;
    case NumberSuffixComponent: {
        // Walks back over the digits at the end of the base: "IMG_0042" gives "0042", "IMG" an
        // empty text and "0042" the whole base. isDigit also accepts the decimal digits of other
        // scripts, hence the limit to codes below 128.
        int start = originalBase.size();
        while (start > 0 && originalBase.at(start - 1).isDigit() && originalBase.at(start - 1).unicode() < 128)
            --start;
        text = originalBase.mid(start);
        break;
    }
    default:
        break;
    }
    // Placed after the switch so that each source of text passes through it, the original name and
    // localized dates included: a time "10:30" becomes "10-30".
    replaceIllegalCharacters(text);
    // Control characters (from metadata or templates) never reach a name.
    for (QChar& ch : text) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            ch = QLatin1Char('-');
    }
    return text;
}

// The markers have to be compared before the last line, which reads its argument as a pattern: the
// M in "%TIME%" would come out as the month. The result may hold slashes or colons, which
// componentText replaces.
QString FileNamingSettings::formatDateTime(const QDateTime& time, const QString& format,
                                           const QString& customFormat) const
{
    if (format == QLatin1String("%LONGDATE%"))
        return locale_.toString(time.date(), QLocale::LongFormat);
    if (format == QLatin1String("%SHORTDATE%"))
        return locale_.toString(time.date(), QLocale::ShortFormat);
    if (format == QLatin1String("%TIME%"))
        return locale_.toString(time.time(), QLocale::ShortFormat);
    if (format == QLatin1String("%LONGDATETIME%"))
        return locale_.toString(time, QLocale::LongFormat);
    if (format == QLatin1String("%SHORTDATETIME%"))
        return locale_.toString(time, QLocale::ShortFormat);
    if (format == kCustomFormat)
        return locale_.toString(time, customFormat);
    return locale_.toString(time, format);
}

// The placeholder is for metadata components alone; the copy name component calls roleText itself,
// so a copy without a name adds nothing.
QString FileNamingSettings::metadataText(int role, const ImageMediaItem& item)
{
    const QString text = roleText(role, item);
    return text.isEmpty() ? trF("Unknown") : text;
}

QString FileNamingSettings::convertExtension(const QString& extension) const
{
    // Lower case first, so that "JPG" matches its pair. With long and upper case extensions on, it
    // becomes "JPEG"; "PNG" has no pair and changes only in case.
    QString result = extension.toLower();
    static const QList<QPair<QString, QString>> pairs = {{"jpg", "jpeg"}, {"tif", "tiff"}};
    for (const auto& pair : pairs) {
        if (result == pair.first || result == pair.second) {
            result = longExtensions() ? pair.second : pair.first;
            break;
        }
    }
    return upperCaseExtensions() ? result.toUpper() : result.toLower();
}

// Looks only at usedPaths, not at the disk, and records the path it settles on. The set must hold
// paths built with baseDir.filePath, as here, to be matched. Three calls with "a.jpg" and one set
// give "a.jpg", "a~1.jpg" and "a~2.jpg".
QString FileNamingSettings::uniqueName(const QString& name, const QDir& baseDir, QSet<QString>& usedPaths)
{
    QString base;
    QString extension;
    bool hasDot = false;
    splitName(name, base, extension, hasDot);
    for (int i = 0;; ++i) {
        QString candidate = base;
        if (i > 0)
            candidate += QStringLiteral("~%1").arg(i);
        // Tests hasDot rather than the extension, so "name." keeps its dot.
        if (hasDot)
            candidate += QLatin1Char('.') + extension;
        const QString path = baseDir.filePath(candidate);
        if (!usedPaths.contains(path)) {
            usedPaths.insert(path);
            return candidate;
        }
    }
}

QStringList FileNamingSettings::illegalCharacters()
{
    return tables().illegalCharacters;
}

// Covers the listed characters only; control characters aren't among them and are replaced in
// componentText.
bool FileNamingSettings::containsIllegalCharacters(const QString& text)
{
    for (const QString& c : tables().illegalCharacters) {
        if (text.contains(c))
            return true;
    }
    return false;
}

// One dash for each character, so the length stays the same: "a//b" becomes "a--b".
void FileNamingSettings::replaceIllegalCharacters(QString& text)
{
    for (const QString& c : tables().illegalCharacters)
        text.replace(c, QStringLiteral("-"));
}

// Stops at the first problem and reports that one through warn, with prefix put before the
// message. allowEmpty concerns a template without components, not blank texts within it.
bool FileNamingSettings::validate(const QString& prefix, bool allowEmpty, QWidget* parent) const
{
    const QJsonArray components = json_.value(kComponents).toArray();
    if (components.isEmpty()) {
        if (allowEmpty)
            return true;
        warn(parent, trF("Empty Naming Template"),
             prefix + trF("The Naming Template is empty! It must contain at least one component."));
        return false;
    }
    QString fixed;
    bool onlyFixedText = true;
    for (const QJsonValue& value : components) {
        const QJsonObject c = value.toObject();
        if (componentType(c) == CustomTextComponent && !c.value(kPrompt).toBool()) {
            const QString text = c.value(kCustomText).toString();
            // Only an empty text fails here; a single space passes, since it may separate two
            // other components.
            if (text.isEmpty()) {
                warn(parent, trF("Blank Custom Text Component"),
                     prefix + trF("A Custom Text component is blank. It must contain at least one character."));
                return false;
            }
            fixed += text;
        } else {
            // A prompted text or any other component type counts as variable, whatever it may
            // yield later, and turns off the whitespace check below.
            onlyFixedText = false;
        }
    }
    // Judges the fixed texts together: two components of one space each fail, while a space next
    // to a sequence passes.
    if (onlyFixedText && fixed.trimmed().isEmpty()) {
        warn(parent, trF("Blank Name"), prefix + trF("The name is all whitespace. It must contain at least one character."));
        return false;
    }
    return true;
}

// Stays true until each prompting custom text has a non-empty answer, so an empty reply counts as
// none.
bool FileNamingSettings::needsPrompting() const
{
    for (const QJsonValue& value : json_.value(kComponents).toArray()) {
        const QJsonObject c = value.toObject();
        if (componentType(c) == CustomTextComponent && c.value(kPrompt).toBool()
            && c.value(kPromptedText).toString().isEmpty())
            return true;
    }
    return false;
}

void FileNamingSettings::clearPromptedText()
{
    for (int i = 0; i < numComponents(); ++i) {
        QJsonObject c = component(i);
        if (componentType(c) != CustomTextComponent)
            continue;
        c.remove(kPromptedText);
        // Each custom text emits rowChanged and dataChanged here, even one that had no answer. The
        // number of components doesn't change, so the loop index stays valid.
        setComponent(i, c);
    }
}

// An empty object counts as type 0 here.
bool FileNamingSettings::hasComponentType(int type) const
{
    for (const QJsonValue& value : json_.value(kComponents).toArray()) {
        if (componentType(value.toObject()) == type)
            return true;
    }
    return false;
}

bool FileNamingSettings::needsMetadata() const
{
    // Capture time counts because componentText reads it from the item's metadata before it turns
    // to the file's times.
    return hasComponentType(CaptureTimeComponent) || hasComponentType(MetadataComponent);
}

QList<int> FileNamingSettings::componentTypes()
{
    // Returned by value, so a caller can't change the shared table; the other list getters do the
    // same.
    return tables().componentTypes;
}

// Translated at each call, unlike the labels kept in tables(). An unknown type gives an empty
// name.
QString FileNamingSettings::componentTypeName(int type)
{
    switch (type) {
    case OriginalNameComponent:
        return trF("Original Name");
    case CustomTextComponent:
        return trF("Custom Text");
    case SequenceComponent:
        return trF("Sequence");
    case CaptureTimeComponent:
        return trF("Capture Time");
    case MetadataComponent:
        return trF("Metadata");
    case CurrentTimeComponent:
        return trF("Current Time");
    case CopyNameComponent:
        return trF("Copy Name");
    case NumberSuffixComponent:
        return trF("Number Suffix");
    default:
        return QString();
    }
}

QList<QPair<int, QString>> FileNamingSettings::conflictOptions()
{
    return tables().conflictOptions;
}

QList<QPair<QString, QString>> FileNamingSettings::dateTimeFormats()
{
    return tables().dateTimeFormats;
}

QList<int> FileNamingSettings::metadataFields()
{
    return tables().metadataFields;
}

// An item to show what a template yields without a real photo. The values pass through the same
// formatting as real ones: the focal length prints as "5", the aperture as "10", the size as
// "640x480".
std::shared_ptr<ImageMediaItem> FileNamingSettings::exampleMediaItem()
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(640, 480));
    item->setFolder(QStringLiteral(":/"));
    item->setFileName(trF("Photo_001.jpg"));
    ImageMediaItemMetadata m = item->metadata();
    // A valid time here keeps componentText from asking the file system about a file that need not
    // exist.
    m.captureTime = QDateTime::currentDateTime();
    m.exposureTime = QStringLiteral("1/180 s");
    m.focalLength = 5.0f;
    m.iso = 65;
    m.fNumber = 10.0f;
    m.cameraMake = QStringLiteral("Make");
    m.cameraModel = QStringLiteral("Model");
    m.cameraSerial = QStringLiteral("Serial");
    m.lensName = QStringLiteral("Lens");
    m.copyright = QStringLiteral("Copyright");
    m.contactName = QStringLiteral("Name");
    m.contactEmail = QStringLiteral("Email");
    m.contactAddress = QStringLiteral("Address");
    m.title = QStringLiteral("Title");
    m.description = QStringLiteral("Caption");
    // m is a copy, so the values reach the item only through this call.
    item->setMetadata(m);
    return item;
}

/*
 * Holds print settings as one JSON object and keeps it well formed with a table of keys, each
 * having a check and a fallback. Construction and fromJson() both go through sanitize(), which
 * rebuilds the object from that table. The typed getters and setters then work directly on the
 * object through a few shared helpers, addressing members by key name. Setters emit dataChanged
 * when the value differs from the stored one; loading emits nothing.
 */
#include "PrintSettings.h"

#include "OutputSharpen.h"

#include <QJsonValue>
#include <QSizeF>

#include <cmath>
#include <functional>

namespace {
using Rule = std::function<bool(const QJsonValue &)>;

bool isNumber(const QJsonValue &value)
{
    return value.isDouble();
}

// Builds a check that accepts JSON numbers without a fraction, both bounds included. wholeIn(1,
// 10) accepts 3 and 3.0 but refuses 0, 11, 3.5 and the text "3".
Rule wholeIn(int lower, int upper)
{
    return [lower, upper](const QJsonValue &value) {
        if (!value.isDouble())
            return false;
        const double number = value.toDouble();
        return number == std::floor(number) && number >= lower && number <= upper;
    };
}

bool notNegative(const QJsonValue &value)
{
    return value.isDouble() && value.toDouble() >= 0;
}

// One member of the settings object: how it is spelled, which stored values are accepted and what
// replaces a missing or refused one. A key that is not in the table does not survive sanitize().
struct Key
{
    const char *name;
    Rule valid;
    QJsonValue fallback; // Undefined: set with the media type
};

const QList<Key> &keys()
{
    // Built on the first call and shared by all settings objects. A new setting needs a row here
    // besides its getter and setter, or loading drops it.
    static const QList<Key> table = {
        {"printerName", [](const QJsonValue &v) { return v.isString(); }, QString()},
        {"paperSource", isNumber, -1},
        {"unit", wholeIn(0, 2), 2},
        {"pageSize", [](const QJsonValue &v) { return v.isObject() && v.toObject().contains("pageSizeId"); },
         QJsonObject{{"pageSizeId", int(QPageSize::Letter)}}},
        {"orientation", wholeIn(0, 1), 0},
        {"marginLeft", notNegative, 0.0},
        {"marginRight", notNegative, 0.0},
        {"marginTop", notNegative, 0.0},
        {"marginBottom", notNegative, 0.0},
        {"rows", wholeIn(1, 10), 1},
        {"columns", wholeIn(1, 10), 1},
        {"spacingRows", notNegative, 0.0},
        {"spacingColumns", notNegative, 0.0},
        {"zoom", wholeIn(0, 1), 0},
        {"fillAdjust", [](const QJsonValue &v) { return v.isDouble() && qAbs(v.toInt(0)) <= 1; }, 0.0},
        {"matchOrientation", [](const QJsonValue &v) { return v.isBool(); }, true},
        {"repeatPerPage", [](const QJsonValue &v) { return v.isBool(); }, false},
        {"keepSquare", [](const QJsonValue &v) { return v.isBool(); }, false},
        {"dpi", [](const QJsonValue &v) { return v.isDouble() && v.toInt(0) >= 0; }, 0},
        {"watermarkPreset", [](const QJsonValue &v) { return v.isString(); }, QUuid().toString()},
        {"sharpeningEnable", [](const QJsonValue &v) { return v.isBool(); }, false},
        {"sharpeningAmount", wholeIn(1, 3), 1},
        {"sharpeningMediaType", wholeIn(0, 3), QJsonValue::Undefined},
        {"sharpeningRadius", [](const QJsonValue &v) { return v.isDouble() && v.toDouble() >= 0.5 && v.toDouble() <= 30; },
         QJsonValue::Undefined},
    };
    return table;
}

// Two decimals, halves away from zero.
double roundedLength(double value)
{
    // 0.125 becomes 12.5, rounds to 13 and gives 0.13; -0.125 gives -0.13.
    return std::round(value * 100) / 100;
}
} // namespace

PrintSettings::PrintSettings(QObject *parent) : QObject(parent)
{
    // The object is still empty here, so every key gets its default.
    sanitize();
}

// QObject cannot be copied, so only the data is taken over: the copy has no parent and none of the
// source's signal connections. The source's data is taken as it stands, without sanitize().
PrintSettings::PrintSettings(const PrintSettings &other) : QObject(nullptr), m_data(other.m_data) {}

PrintSettings &PrintSettings::operator=(const PrintSettings &other)
{
    // Assigning an object to itself emits nothing.
    if (&other == this)
        return *this;
    m_data = other.m_data;
    emit dataChanged();
    return *this;
}

// Replaces all settings, so keys missing from the object return to their defaults instead of
// keeping their present values. No dataChanged is emitted; listeners are not told of a load.
void PrintSettings::fromJson(const QJsonObject &object)
{
    m_data = object;
    sanitize();
}

// Builds a new object from the key table, then settles the two groups of values that a check of a
// single key cannot judge: the sharpening pair and the page size.
void PrintSettings::sanitize()
{
    QJsonObject clean;
    for (const Key &key : keys()) {
        const QString name = QLatin1String(key.name);
        // A refused value is replaced, not clamped: rows of 12 becomes 1, not 10.
        if (m_data.contains(name) && key.valid(m_data.value(name)))
            clean.insert(name, m_data.value(name));
        else if (!key.fallback.isUndefined())
            clean.insert(name, key.fallback);
    }
    // Media type and radius belong together, so if either is missing or refused both are replaced.
    // A stored media type 2 with radius 40 loses the 2 as well, since a default radius fits only
    // the media type it comes from.
    if (!clean.contains(QStringLiteral("sharpeningMediaType")) || !clean.contains(QStringLiteral("sharpeningRadius"))) {
        const int mediaType = OutputSharpen::defaultMediaType();
        clean.insert(QStringLiteral("sharpeningMediaType"), mediaType);
        clean.insert(QStringLiteral("sharpeningRadius"), double(OutputSharpen::defaultRadiusByMediaType().value(mediaType, 0)));
    }
    // A custom size that cannot be used is stored as the default paper.
    clean.insert(QStringLiteral("pageSize"), pageSizeToJson(pageSizeFromJson(clean.value(QStringLiteral("pageSize")).toObject())));
    // Assigned at the end because the loop above still reads the old values from m_data.
    m_data = clean;
}

// Standard sizes are written by id alone. A custom size has to carry its dimensions and their
// unit, as its id says nothing about them.
QJsonObject PrintSettings::pageSizeToJson(const QPageSize &size)
{
    QJsonObject object{{QStringLiteral("pageSizeId"), int(size.id())}};
    if (size.id() == QPageSize::Custom) {
        // The size in the unit it was defined in, so that it matches the unit written below and is
        // not converted on the way.
        const QSizeF defined = size.definitionSize();
        object.insert(QStringLiteral("height"), defined.height());
        object.insert(QStringLiteral("width"), defined.width());
        object.insert(QStringLiteral("unit"), int(size.definitionUnits()));
    }
    return object;
}

// Accepts any object and always gives a size: an id outside the enum leads to Letter just as an
// unusable custom size does.
QPageSize PrintSettings::pageSizeFromJson(const QJsonObject &object)
{
    // A missing or non-numeric id reads as 0 and is then treated like a stored 0.
    const int id = object.value(QStringLiteral("pageSizeId")).toInt(0);
    if (id != QPageSize::Custom) {
        if (id < 0 || id > QPageSize::LastPageSize)
            return QPageSize(QPageSize::Letter);
        return QPageSize(QPageSize::PageSizeId(id));
    }
    const double width = object.value(QStringLiteral("width")).toDouble();
    const double height = object.value(QStringLiteral("height")).toDouble();
    // A missing unit reads as -1, which the range check below refuses.
    const int unit = object.value(QStringLiteral("unit")).toInt(-1);
    // An unusable custom size falls back to the default paper.
    if (!(width > 0 && height > 0) || unit < QPageSize::Millimeter || unit > QPageSize::Cicero)
        return QPageSize(QPageSize::Letter);
    // With fuzzy matching, dimensions close enough to a standard size give that standard size. Its
    // id is then no longer Custom, so pageSizeToJson() writes it without width and height.
    return QPageSize(QSizeF(width, height), QPageSize::Unit(unit), QString(), QPageSize::FuzzyMatch);
}

// This and the two getters below fall back to 0 or false for a missing key, which sanitize() rules
// out for keys in its table. A misspelled key therefore goes unnoticed here.
int PrintSettings::intValue(const char *key) const
{
    return m_data.value(QLatin1String(key)).toInt(0);
}

double PrintSettings::doubleValue(const char *key) const
{
    return m_data.value(QLatin1String(key)).toDouble(0);
}

bool PrintSettings::boolValue(const char *key) const
{
    return m_data.value(QLatin1String(key)).toBool(false);
}

// A value outside the table's range is stored and written out as given, but replaced on the next
// load: setRows(12) reads back as 12 until fromJson() turns it into 1.
void PrintSettings::setInt(const char *key, int value)
{
    if (value == intValue(key))
        return;
    m_data.insert(QLatin1String(key), value);
    emit dataChanged();
}

void PrintSettings::setDouble(const char *key, double value)
{
    // Rounded before comparing, so differences below the stored precision do not count as changes:
    // with 0.13 stored, setting 0.131 emits nothing. Loaded values are not rounded, so setting a
    // loaded 0.125 again stores 0.13 and emits.
    const double rounded = roundedLength(value);
    if (rounded == doubleValue(key))
        return;
    m_data.insert(QLatin1String(key), rounded);
    emit dataChanged();
}

void PrintSettings::setBool(const char *key, bool value)
{
    if (value == boolValue(key))
        return;
    m_data.insert(QLatin1String(key), value);
    emit dataChanged();
}

QString PrintSettings::printerName() const { return m_data.value(QStringLiteral("printerName")).toString(); }
void PrintSettings::setPrinterName(const QString &name)
{
    if (name == printerName())
        return;
    m_data.insert(QStringLiteral("printerName"), name);
    emit dataChanged();
}
int PrintSettings::paperSource() const { return intValue("paperSource"); }
void PrintSettings::setPaperSource(int source) { setInt("paperSource", source); }
int PrintSettings::unit() const { return intValue("unit"); }
void PrintSettings::setUnit(int unit) { setInt("unit", unit); }
// Rebuilt from JSON on every call, so callers get a value of their own and must use setPageSize()
// to change the setting.
QPageSize PrintSettings::pageSize() const { return pageSizeFromJson(m_data.value(QStringLiteral("pageSize")).toObject()); }
void PrintSettings::setPageSize(const QPageSize &size)
{
    if (size == pageSize())
        return;
    m_data.insert(QStringLiteral("pageSize"), pageSizeToJson(size));
    emit dataChanged();
}
int PrintSettings::orientation() const { return intValue("orientation"); }
void PrintSettings::setOrientation(int orientation) { setInt("orientation", orientation); }
double PrintSettings::marginLeft() const { return doubleValue("marginLeft"); }
void PrintSettings::setMarginLeft(double margin) { setDouble("marginLeft", margin); }
double PrintSettings::marginRight() const { return doubleValue("marginRight"); }
void PrintSettings::setMarginRight(double margin) { setDouble("marginRight", margin); }
double PrintSettings::marginTop() const { return doubleValue("marginTop"); }
void PrintSettings::setMarginTop(double margin) { setDouble("marginTop", margin); }
double PrintSettings::marginBottom() const { return doubleValue("marginBottom"); }
void PrintSettings::setMarginBottom(double margin) { setDouble("marginBottom", margin); }
int PrintSettings::rows() const { return intValue("rows"); }
void PrintSettings::setRows(int rows) { setInt("rows", rows); }
int PrintSettings::columns() const { return intValue("columns"); }
void PrintSettings::setColumns(int columns) { setInt("columns", columns); }
double PrintSettings::spacingRows() const { return doubleValue("spacingRows"); }
void PrintSettings::setSpacingRows(double spacing) { setDouble("spacingRows", spacing); }
double PrintSettings::spacingColumns() const { return doubleValue("spacingColumns"); }
void PrintSettings::setSpacingColumns(double spacing) { setDouble("spacingColumns", spacing); }
int PrintSettings::zoom() const { return intValue("zoom"); }
void PrintSettings::setZoom(int zoom) { setInt("zoom", zoom); }
double PrintSettings::fillAdjust() const { return doubleValue("fillAdjust"); }
void PrintSettings::setFillAdjust(double adjust) { setDouble("fillAdjust", adjust); }
bool PrintSettings::matchOrientation() const { return boolValue("matchOrientation"); }
void PrintSettings::setMatchOrientation(bool match) { setBool("matchOrientation", match); }
bool PrintSettings::repeatPerPage() const { return boolValue("repeatPerPage"); }
void PrintSettings::setRepeatPerPage(bool repeat) { setBool("repeatPerPage", repeat); }
bool PrintSettings::keepSquare() const { return boolValue("keepSquare"); }
void PrintSettings::setKeepSquare(bool keep) { setBool("keepSquare", keep); }
int PrintSettings::dpi() const { return intValue("dpi"); }
void PrintSettings::setDpi(int dpi) { setInt("dpi", dpi); }
// Loading checks only that the member is a string; text that is no UUID gives a null QUuid here.
QUuid PrintSettings::watermarkPreset() const { return QUuid(m_data.value(QStringLiteral("watermarkPreset")).toString()); }
void PrintSettings::setWatermarkPreset(const QUuid &uuid)
{
    // Compares UUIDs rather than their text, so another spelling of the same UUID is no change.
    if (uuid == watermarkPreset())
        return;
    m_data.insert(QStringLiteral("watermarkPreset"), uuid.toString());
    emit dataChanged();
}
bool PrintSettings::sharpeningEnable() const { return boolValue("sharpeningEnable"); }
void PrintSettings::setSharpeningEnable(bool enable) { setBool("sharpeningEnable", enable); }
int PrintSettings::sharpeningAmount() const { return intValue("sharpeningAmount"); }
void PrintSettings::setSharpeningAmount(int amount) { setInt("sharpeningAmount", amount); }
int PrintSettings::sharpeningMediaType() const { return intValue("sharpeningMediaType"); }
// Leaves the radius as it is. Only sanitize() derives a radius from a media type, so a caller
// wanting the matching one has to set it too.
void PrintSettings::setSharpeningMediaType(int mediaType) { setInt("sharpeningMediaType", mediaType); }
double PrintSettings::sharpeningRadius() const { return doubleValue("sharpeningRadius"); }
void PrintSettings::setSharpeningRadius(double radius) { setDouble("sharpeningRadius", radius); }

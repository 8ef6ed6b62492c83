/*
 * Holds defringe settings in one JSON object, m_settings, which getters read and setters change in
 * place. The constructor, fromJson and setJsonObject all end in normalize, so the getters can
 * count on the known keys having the right type and range. Loading clamps numbers that are out of
 * range, whereas the setters ignore them. Signals differ too: assignment, changed flags and edits
 * to entries emit dataChanged, but loading and the global number setters do not, so their callers
 * must announce the change themselves.
 */
#include "DefringeSettings.h"

#include "CIELABColorWheel.h"
#include "ColorSpaceConversion.h"
#include "LogToConsole.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {
const QString kEnabled = QStringLiteral("enabled");
const QString kTemporaryEntry = QStringLiteral("temporaryEntry");
const QString kSaturation = QStringLiteral("saturation");
const QString kSize = QStringLiteral("size");
const QString kRadialWeight = QStringLiteral("radialWeight");
const QString kSensitivity = QStringLiteral("sensitivity");
const QString kEntries = QStringLiteral("entries");

const QString kIsStandard = QStringLiteral("isStandard");
const QString kIsActive = QStringLiteral("isActive");
const QString kHue = QStringLiteral("hue");
const QString kHueShift = QStringLiteral("hueShift");
const QString kHueRange = QStringLiteral("hueRange");

constexpr double kHueMin = 0.0, kHueMax = 360.0, kHueDefault = 0.0;
constexpr double kHueShiftMin = -30.0, kHueShiftMax = 30.0, kHueShiftDefault = 0.0;
constexpr double kHueRangeMin = 0.0, kHueRangeMax = 60.0, kHueRangeDefault = 10.0;

constexpr double kTwoPi = 6.283185307179586;

void keepBool(QJsonObject &object, const QString &key, bool defaultValue)
{
    // A value of the wrong type is treated like a missing one: "enabled" stored as the number 1
    // ends up as the default false, not as true.
    if (object.contains(key) && !object.value(key).isBool())
        object.remove(key);
    if (!object.contains(key))
        object.insert(key, defaultValue);
}

// Clamps a number but replaces anything else by the default. With the hue limits, 400 becomes 360,
// while the text "40" becomes 0.
void keepNumber(QJsonObject &object, const QString &key, double min, double max,
                double defaultValue)
{
    if (object.contains(key)) {
        const QJsonValue value = object.value(key);
        if (value.isDouble())
            object.insert(key, std::clamp(value.toDouble(), min, max));
        else
            object.remove(key);
    }
    if (!object.contains(key))
        object.insert(key, defaultValue);
}

// Both ends are included. NaN fails both comparisons, so no setter that goes through here can
// store it.
bool inRange(double value, double min, double max)
{
    return value >= min && value <= max;
}
} // namespace

DefringeSettings::DefringeSettings(QObject *parent)
    : QObject(parent)
{
    // A new object starts from an empty m_settings, and this fills in all defaults and an empty
    // entry list.
    normalize();
}

// Only the JSON is copied; the QObject parent and the connections of the target stay its own. The
// signal is sent even when both sides held equal settings, but not on self-assignment.
DefringeSettings &DefringeSettings::operator=(const DefringeSettings &other)
{
    if (this == &other)
        return *this;
    m_settings = other.m_settings;
    emit dataChanged();
    return *this;
}

// This and the next three methods take their limits from m_parameters, so normalize and the
// setters work with the same bounds.
DefringeSettings::Range DefringeSettings::saturationRange() const
{
    return {m_parameters.saturationMin, m_parameters.saturationMax, m_parameters.saturationDefault};
}

DefringeSettings::Range DefringeSettings::sizeRange() const
{
    return {m_parameters.sizeMin, m_parameters.sizeMax, m_parameters.sizeDefault};
}

DefringeSettings::Range DefringeSettings::radialWeightRange() const
{
    return {m_parameters.radialWeightMin, m_parameters.radialWeightMax, m_parameters.radialWeightDefault};
}

DefringeSettings::Range DefringeSettings::sensitivityRange() const
{
    return {m_parameters.sensitivityMin, m_parameters.sensitivityMax, m_parameters.sensitivityDefault};
}

// An element that is not an object turns into an empty one here and leaves as a complete default
// entry, so a bad element keeps its place in the list instead of shifting the ones after it.
QJsonObject DefringeSettings::normalizedEntry(const QJsonValue &element)
{
    QJsonObject entry = element.toObject();
    keepBool(entry, kIsStandard, false);
    keepBool(entry, kIsActive, true);
    keepNumber(entry, kHue, kHueMin, kHueMax, kHueDefault);
    keepNumber(entry, kHueShift, kHueShiftMin, kHueShiftMax, kHueShiftDefault);
    keepNumber(entry, kHueRange, kHueRangeMin, kHueRangeMax, kHueRangeDefault);
    return entry;
}

// Safe to repeat on its own result, which it leaves unchanged. It emits nothing, as it also runs
// inside the constructor.
void DefringeSettings::normalize()
{
    keepBool(m_settings, kEnabled, false);
    keepBool(m_settings, kTemporaryEntry, false);
    const Range saturation = saturationRange();
    keepNumber(m_settings, kSaturation, saturation.min, saturation.max, saturation.defaultValue);
    const Range size = sizeRange();
    keepNumber(m_settings, kSize, size.min, size.max, size.defaultValue);
    const Range radialWeight = radialWeightRange();
    keepNumber(m_settings, kRadialWeight, radialWeight.min, radialWeight.max,
               radialWeight.defaultValue);
    const Range sensitivity = sensitivityRange();
    keepNumber(m_settings, kSensitivity, sensitivity.min, sensitivity.max,
               sensitivity.defaultValue);

    // A missing or non-array member gives an empty array, and the insert at the end makes sure
    // that the key exists afterwards.
    const QJsonArray entries = m_settings.value(kEntries).toArray();
    QJsonArray normalized;
    // Each entry becomes a row of widgets: a file naming thousands of them
    // must not build thousands.
    if (entries.size() > kMaxEntries)
        LogToConsole(QStringLiteral("[Warning] - DefringeSettings: %1 colour entries, only the first %2 are kept")
                         .arg(entries.size())
                         .arg(kMaxEntries));
    // Order is kept and the tail is cut: of 70 entries, those at index 0 to 63 stay.
    for (const QJsonValue &element : entries) {
        if (normalized.size() == kMaxEntries)
            break;
        normalized.append(normalizedEntry(element));
    }
    m_settings.insert(kEntries, normalized);
}

bool DefringeSettings::fromJson(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Text such as "[]" parses without an error but is refused too. m_settings is assigned only
    // after this test, which is what preserves the old settings on failure.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    m_settings = document.object();
    normalize();
    return true;
}

QString DefringeSettings::toJson() const
{
    return QString::fromUtf8(QJsonDocument(m_settings).toJson(QJsonDocument::Compact));
}

// Replaces everything, so a known key absent from the object falls back to its default rather than
// keeping its former value.
void DefringeSettings::setJsonObject(const QJsonObject &object)
{
    m_settings = object;
    normalize();
}

// Signals only a real change, so a widget that writes back the value it was just given does not
// start a loop.
void DefringeSettings::setBool(const QString &key, bool value)
{
    if (m_settings.value(key).toBool() == value)
        return;
    m_settings.insert(key, value);
    emit dataChanged();
}

bool DefringeSettings::isEnabled() const
{
    return m_settings.value(kEnabled).toBool();
}

void DefringeSettings::setEnabled(bool enabled)
{
    setBool(kEnabled, enabled);
}

bool DefringeSettings::isTemporaryEntry() const
{
    return m_settings.value(kTemporaryEntry).toBool();
}

void DefringeSettings::setTemporaryEntry(bool temporary)
{
    setBool(kTemporaryEntry, temporary);
}

void DefringeSettings::setRangedValue(const QString &key, const Range &range, double value)
{
    setValue(key, range.min, range.max, value);
}

double DefringeSettings::saturation() const
{
    return value(kSaturation);
}

void DefringeSettings::setSaturation(double value)
{
    setRangedValue(kSaturation, saturationRange(), value);
}

double DefringeSettings::size() const
{
    return value(kSize);
}

void DefringeSettings::setSize(double value)
{
    setRangedValue(kSize, sizeRange(), value);
}

double DefringeSettings::radialWeight() const
{
    return value(kRadialWeight);
}

void DefringeSettings::setRadialWeight(double value)
{
    setRangedValue(kRadialWeight, radialWeightRange(), value);
}

double DefringeSettings::sensitivity() const
{
    return value(kSensitivity);
}

void DefringeSettings::setSensitivity(double value)
{
    setRangedValue(kSensitivity, sensitivityRange(), value);
}

double DefringeSettings::value(const QString &key) const
{
    return m_settings.value(key).toDouble(0.0);
}

// Stores under any key given, with the limits of the caller. Neither a stored nor a refused value
// is reported.
void DefringeSettings::setValue(const QString &key, double min, double max, double value)
{
    if (inRange(value, min, max))
        m_settings.insert(key, value);
}

int DefringeSettings::numEntries() const
{
    return m_settings.value(kEntries).toArray().size();
}

// Reads the flag of each entry anew, so there is no separate count to keep in step.
int DefringeSettings::numActiveEntries() const
{
    const QJsonArray entries = m_settings.value(kEntries).toArray();
    return int(std::count_if(entries.begin(), entries.end(), [](const QJsonValue &entry) {
        return entry.toObject().value(kIsActive).toBool();
    }));
}

void DefringeSettings::addEntry()
{
    QJsonArray entries = m_settings.value(kEntries).toArray();
    if (entries.size() >= kMaxEntries)
        return;
    // Normalising an empty object yields the standard start values: not standard, active, hue 0,
    // shift 0 and range 10.
    entries.append(normalizedEntry(QJsonObject()));
    m_settings.insert(kEntries, entries);
    emit dataChanged();
}

void DefringeSettings::removeEntry(int index)
{
    QJsonArray entries = m_settings.value(kEntries).toArray();
    if (index < 0 || index >= entries.size())
        return;
    // Entries behind the removed one move down by one, so an index held from before may now name
    // another entry.
    entries.removeAt(index);
    m_settings.insert(kEntries, entries);
    emit dataChanged();
}

QJsonValue DefringeSettings::entryValue(int index, const QString &key) const
{
    const QJsonArray entries = m_settings.value(kEntries).toArray();
    if (index < 0 || index >= entries.size())
        return QJsonValue(QJsonValue::Undefined);
    return entries.at(index).toObject().value(key);
}

// Qt's JSON containers are values, so the array and the entry taken out here are copies. The entry
// must go back into the array and the array into m_settings, or the edit is lost. The signal
// follows even if the value is the same.
void DefringeSettings::setEntryValue(int index, const QString &key, const QJsonValue &value)
{
    QJsonArray entries = m_settings.value(kEntries).toArray();
    if (index < 0 || index >= entries.size())
        return;
    QJsonObject entry = entries.at(index).toObject();
    entry.insert(key, value);
    entries.replace(index, entry);
    m_settings.insert(kEntries, entries);
    emit dataChanged();
}

void DefringeSettings::setEntryNumber(int index, const QString &key, double min, double max,
                                      double value)
{
    // A hue of 361 is dropped and the old one stays, with no signal; the same number in loaded
    // JSON would become 360.
    if (inRange(value, min, max))
        setEntryValue(index, key, value);
}

bool DefringeSettings::isStandard(int index) const
{
    return entryValue(index, kIsStandard).toBool();
}

void DefringeSettings::setStandard(int index, bool standard)
{
    setEntryValue(index, kIsStandard, standard);
}

bool DefringeSettings::isEntryActive(int index) const
{
    return entryValue(index, kIsActive).toBool();
}

void DefringeSettings::setEntryActive(int index, bool active)
{
    setEntryValue(index, kIsActive, active);
}

double DefringeSettings::hue(int index) const
{
    // Valid hues start at 0, so -1 cannot be mistaken for a stored hue; the same holds for
    // hueRange.
    return entryValue(index, kHue).toDouble(-1.0);
}

void DefringeSettings::setHue(int index, double degrees)
{
    setEntryNumber(index, kHue, kHueMin, kHueMax, degrees);
}

double DefringeSettings::hueShift(int index) const
{
    return entryValue(index, kHueShift).toDouble(-1.0);
}

void DefringeSettings::setHueShift(int index, double degrees)
{
    setEntryNumber(index, kHueShift, kHueShiftMin, kHueShiftMax, degrees);
}

double DefringeSettings::hueRange(int index) const
{
    return entryValue(index, kHueRange).toDouble(-1.0);
}

void DefringeSettings::setHueRange(int index, double degrees)
{
    setEntryNumber(index, kHueRange, kHueRangeMin, kHueRangeMax, degrees);
}

QColor DefringeSettings::hueToColor(double degrees)
{
    // The colour wheel takes the hue as a fraction of a full turn: 90 degrees is passed as 0.25.
    return CIELABColorWheel::instance().qColorForHue(degrees / 360.0);
}

double DefringeSettings::colorToHue(const QColor &color)
{
    const float rgb[3] = {float(color.redF()), float(color.greenF()), float(color.blueF())};
    float lightness = 0.0f;
    float chroma = 0.0f;
    float hue = 0.0f;
    // The colour's components are passed on as they are, with no conversion from another RGB space
    // first. Lightness and chroma are required outputs, but only the hue is used.
    ColorSpaceConversion::instance().ProPhotoToLCH(rgb, lightness, chroma, hue);
    // Converts radians to degrees, so a hue of pi becomes 180.
    return double(hue) * 360.0 / kTwoPi;
}

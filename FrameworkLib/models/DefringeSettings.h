#pragma once

#include "LensDefringe.h"

#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QString>

// The colour-fringe removal settings of one edit, carried as the JSON text of
// "DFfr": global strengths and a list of hue entries. Every way in normalises
// the object, so every known key is present, of its type and in its range;
// unknown keys are kept.
class DefringeSettings : public QObject
{
    Q_OBJECT

public:
    explicit DefringeSettings(QObject *parent = nullptr);

    // The most colour entries kept; the rest of a longer list is dropped
    // (and logged) as it comes in, and addEntry adds none beyond.
    static constexpr int kMaxEntries = 64;

    // Copies the settings and emits dataChanged.
    DefringeSettings &operator=(const DefringeSettings &other);
    bool operator==(const DefringeSettings &other) const { return m_settings == other.m_settings; }
    bool operator!=(const DefringeSettings &other) const { return !(*this == other); }

    // False, leaving the settings as they were, when the text is not a JSON
    // object. Silent.
    bool fromJson(const QString &text);
    QString toJson() const;
    void setJsonObject(const QJsonObject &object);
    QJsonObject jsonObject() const { return m_settings; }

    bool isEnabled() const;
    void setEnabled(bool enabled);
    bool isTemporaryEntry() const;
    void setTemporaryEntry(bool temporary);

    // Setters store values inside the range only, silently.
    double saturation() const;
    void setSaturation(double value);
    double size() const;
    void setSize(double value);
    double radialWeight() const;
    void setRadialWeight(double value);
    double sensitivity() const;
    void setSensitivity(double value);

    // The number under any top-level key; 0 when absent or not a number.
    double value(const QString &key) const;
    void setValue(const QString &key, double min, double max, double value);

    int numEntries() const;
    int numActiveEntries() const;
    void addEntry();
    void removeEntry(int index);

    // Readers answer false or -1 for an index out of range.
    bool isStandard(int index) const;
    void setStandard(int index, bool standard);
    bool isEntryActive(int index) const;
    void setEntryActive(int index, bool active);
    double hue(int index) const;
    void setHue(int index, double degrees);
    double hueShift(int index) const;
    void setHueShift(int index, double degrees);
    double hueRange(int index) const;
    void setHueRange(int index, double degrees);

    static QColor hueToColor(double degrees);
    static double colorToHue(const QColor &color);

signals:
    void dataChanged();

private:
    struct Range
    {
        double min;
        double max;
        double defaultValue;
    };

    Range saturationRange() const;
    Range sizeRange() const;
    Range radialWeightRange() const;
    Range sensitivityRange() const;

    void normalize();
    static QJsonObject normalizedEntry(const QJsonValue &element);
    void setBool(const QString &key, bool value);
    void setRangedValue(const QString &key, const Range &range, double value);
    QJsonValue entryValue(int index, const QString &key) const;
    void setEntryValue(int index, const QString &key, const QJsonValue &value);
    void setEntryNumber(int index, const QString &key, double min, double max, double value);

    LensDefringe m_parameters;
    QJsonObject m_settings;
};

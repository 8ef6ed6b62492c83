#pragma once

#include "Preset.h"

#include <QHash>
#include <QSet>
#include <QVariant>

class MediaParams;

// The values of a fixed set of edit parameters (one adjustment panel's), so
// that they can be applied to other images without touching the rest of the
// edit. "_data" holds one member per key, named by the key as a signed
// decimal number ("1279485292" for "LCel").
class PartialPreset : public Preset
{
    Q_OBJECT

public:
    // Every key starts at the parameter registry's default.
    explicit PartialPreset(const QSet<quint32> &keys, QObject *parent = nullptr);

    const QHash<quint32, QVariant> &values() const { return m_values; }
    // Stores a differing value of a key of the set and emits dataChanged.
    void setValue(quint32 key, const QVariant &value);
    // Takes every key's value from the edit's current layer; one dataChanged
    // when any differed.
    void captureValues(const MediaParams &params);
    // Sets every stored value in the edit's current layer.
    void applyValues(MediaParams &params) const;

    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

    // The keys the registry lists under a category code.
    static QSet<quint32> keysInCategory(int category);

private:
    QHash<quint32, QVariant> m_values;
};

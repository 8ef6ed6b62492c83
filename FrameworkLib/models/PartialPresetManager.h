#pragma once

#include "PresetManager.h"

#include <QSet>

// The manager of one family of partial presets: its store and its fixed set
// of parameter keys, which every preset of the family holds.
class PartialPresetManager : public PresetManager
{
    Q_OBJECT

public:
    PartialPresetManager(const QString &name, const QSet<quint32> &keys, QObject *parent);

    const QSet<quint32> &keys() const { return m_keys; }

private:
    QSet<quint32> m_keys;
};

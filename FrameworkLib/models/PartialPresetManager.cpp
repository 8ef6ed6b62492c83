/*
 * Gives the base a lambda that reads m_keys when called; it must not run during base construction,
 * which precedes m_keys.
 */
#include "PartialPresetManager.h"

#include "PartialPreset.h"

PartialPresetManager::PartialPresetManager(const QString &name, const QSet<quint32> &keys, QObject *parent)
    : PresetManager(name, 1, [this] { return new PartialPreset(m_keys); }, parent), m_keys(keys)
{
}

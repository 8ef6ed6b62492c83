/*
 * Adds a default crop ratio to the preset store, kept as a uuid and looked up among the presets on
 * each request. Setting it saves the store, and the two extra-field hooks carry the uuid to and
 * from JSON.
 */
#include "AspectRatioPresetManager.h"

#include "AspectRatioPreset.h"

namespace {
const QString kDefaultAspectRatio = QStringLiteral("defaultAspectRatio");
} // namespace

AspectRatioPresetManager::AspectRatioPresetManager(QObject *parent)
    : PresetManager(QStringLiteral("AspectRatioPreset"), 1, [] { return new AspectRatioPreset; }, parent)
{
}

AspectRatioPreset *AspectRatioPresetManager::defaultAspectRatioPreset() const
{
    AspectRatioPreset *fallback = nullptr;
    for (Preset *preset : presets()) {
        auto *ratio = qobject_cast<AspectRatioPreset *>(preset);
        if (!ratio)
            continue;
        if (ratio->uuid() == m_defaultAspectRatio && !m_defaultAspectRatio.isNull() && !isPresetHidden(ratio))
            return ratio;
        // No return here: a later preset may still be the default, and a later unset one replaces
        // this fallback.
        if (ratio->isUnset())
            fallback = ratio;
    }
    return fallback;
}

void AspectRatioPresetManager::setDefaultAspectRatio(const QUuid &uuid)
{
    auto *ratio = qobject_cast<AspectRatioPreset *>(findPreset(uuid));
    if (!ratio)
        return;
    // A null uuid stands for "no default", which makes saveExtraFields drop the key.
    m_defaultAspectRatio = ratio->isUnset() ? QUuid() : uuid;
    save();
}

void AspectRatioPresetManager::saveExtraFields(QJsonObject &store) const
{
    if (m_defaultAspectRatio.isNull())
        store.remove(kDefaultAspectRatio);
    else
        store.insert(kDefaultAspectRatio, m_defaultAspectRatio.toString());
}

void AspectRatioPresetManager::loadExtraFields(const QJsonObject &store, bool)
{
    // A store without the key leaves the value from an earlier load in place.
    if (store.contains(kDefaultAspectRatio))
        m_defaultAspectRatio = QUuid(store.value(kDefaultAspectRatio).toString());
}

// Merging whole edits, completing and thinning out defaults, and resets.
#include "MediaParams.h"

#include "EditParameterKeys.h"
#include "ParameterRegistry.h"

#include <QCoreApplication>

namespace {
const ParameterRegistry &registry()
{
    return ParameterRegistry::instance();
}

bool isCropOrSpotKey(int key)
{
    return key == EditKey::CropAndRotation || key == EditKey::AspectRatio
        || key == EditKey::CropEnable || key == EditKey::SpotHeal;
}

void removeDefaults(QHash<int, QVariant> &values)
{
    // erase() hands back the next valid iterator, so only the branch that keeps a value may
    // advance it.
    for (auto it = values.begin(); it != values.end();) {
        if (it.value() == registry().defaultValue(it.key()))
            it = values.erase(it);
        else
            ++it;
    }
}
} // namespace

// Values stored in `other` win over this edit's own; keys it doesn't store stay as they are. A key
// lands in changedKeys even when its value was already the same.
void MediaParams::merge(const MediaParams &other, bool atCurrentLayer, QSet<int> &changedKeys)
{
    for (auto it = other.m_global.values.constBegin(); it != other.m_global.values.constEnd(); ++it) {
        m_global.values.insert(it.key(), it.value());
        changedKeys.insert(it.key());
    }

    int from = other.transformLayerIndex();
    const int own = transformLayerIndex();
    // When both edits have a transform layer, this edit's one survives only if the incoming one
    // lands on the same index. With current layer 2 and an incoming transform at 1, `from` becomes
    // 3, so an own transform at 1 is removed.
    if (from >= 0 && own >= 0) {
        if (atCurrentLayer)
            from += m_currentLayer;
        if (own != from)
            removeLayer(own);
    }

    // Worked out after the removal above, as it relies on the layers left. With 3 layers, current
    // layer 2 and 2 incoming layers, one layer is appended and the targets are 2 and 3.
    const int offset = atCurrentLayer ? m_currentLayer : 0;
    while (m_layers.size() - offset < other.m_layers.size())
        m_layers.append(Layer(m_layers.size()));

    for (int i = 0; i < other.m_layers.size(); ++i) {
        const Layer &source = other.m_layers.at(i);
        const int target = offset + i;
        for (auto it = source.values.constBegin(); it != source.values.constEnd(); ++it) {
            setValue(target, it.key(), it.value());
            changedKeys.insert(it.key());
        }
        Layer &record = m_layers[target];
        // A uuid is only filled in, never replaced, and layer 0 takes none.
        if (target != 0 && record.uuid.isEmpty() && !source.uuid.isEmpty())
            record.uuid = source.uuid;
        if (!source.autoName) {
            record.name = source.name;
            record.autoName = false;
        }
    }
}

void MediaParams::setValues(const QHash<int, QVariant> &values)
{
    if (values.contains(EditKey::DisplayMode) || values.contains(EditKey::LayerToShow)
        || values.contains(EditKey::ItemToShow))
        m_displayParams.setValues(values);
    // Values are added to the current layer without clearing it first; an empty hash instead
    // clears that layer and labels it as a new custom preset.
    if (!values.isEmpty()) {
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            setValue(m_currentLayer, it.key(), it.value());
        return;
    }
    clearCurrentLayer();
    setValue(EditKey::SettingName, QCoreApplication::translate("QObject", "New Preset"));
    setValue(EditKey::SettingCategory, QCoreApplication::translate("QObject", "Custom"));
}

MediaParams MediaParams::withDefaults() const
{
    MediaParams copy(*this);
    // A snapshot from before the loop, so the defaults written below don't affect the check for
    // stored values.
    const Layer current = copy.currentLayer();
    for (auto it = registry().parameters().constBegin(); it != registry().parameters().constEnd(); ++it) {
        const int key = it.key();
        if (isDisplayKey(key) || current.values.contains(key) || copy.m_global.values.contains(key))
            continue;
        copy.setValue(copy.m_currentLayer, key, it.value().defaultValue);
    }
    return copy;
}

void MediaParams::removeDefaultValues()
{
    removeDefaults(m_global.values);
    for (Layer &record : m_layers)
        removeDefaults(record.values);
}

void MediaParams::addMissingDefaults(bool allLayers)
{
    // Global defaults are filled in only when all layers are asked for.
    if (allLayers) {
        for (int key : globalKeys()) {
            if (!m_global.values.contains(key))
                m_global.values.insert(key, registry().defaultValue(key));
        }
    }
    const QList<int> &settingKeys = settingInfoKeys();
    const int first = allLayers ? 0 : m_currentLayer;
    const int last = allLayers ? m_layers.size() - 1 : m_currentLayer;
    // The index check also ends the loop at once when the current layer is out of range.
    for (int i = first; i <= last && isValidLayerIndex(i); ++i) {
        for (auto it = registry().parameters().constBegin(); it != registry().parameters().constEnd();
             ++it) {
            const int key = it.key();
            if (m_layers.at(i).values.contains(key) || isGlobalKey(key) || isDisplayKey(key)
                || settingKeys.contains(key) || key == EditKey::BrushPreset
                || key == EditKey::UserSetting)
                continue;
            setValue(i, key, it.value().defaultValue);
        }
    }
}

// Leaves one fresh layer, since the current index 0 must point at something; m_displayParams is
// not touched.
void MediaParams::reset()
{
    m_layers = QList<Layer>{Layer(0)};
    m_currentLayer = 0;
    m_global.values.clear();
}

void MediaParams::resetKeepingCropAndSpots()
{
    // Collected before reset(), which empties the global values. Crop or spot values held in a
    // layer are not kept.
    QHash<int, QVariant> kept;
    for (auto it = m_global.values.constBegin(); it != m_global.values.constEnd(); ++it) {
        if (isCropOrSpotKey(it.key()))
            kept.insert(it.key(), it.value());
    }
    reset();
    m_global.values = kept;
}

bool MediaParams::hasCropOrSpotValues() const
{
    // A stored key counts even when its value equals the default.
    for (auto it = m_global.values.constBegin(); it != m_global.values.constEnd(); ++it) {
        if (isCropOrSpotKey(it.key()))
            return true;
    }
    return false;
}

void MediaParams::collapseToCurrentLayer()
{
    // A single-layer edit returns here with its global values intact; they are cleared only when
    // layers are collapsed.
    if (m_layers.size() <= 1)
        return;
    // The copy must come before the trimming: layers A, B, C with current 2 become C, B, C and
    // then just C. An invalid current index keeps layer 0.
    if (m_currentLayer != 0 && isValidLayerIndex(m_currentLayer))
        m_layers[0] = m_layers.at(m_currentLayer);
    while (m_layers.size() > 1)
        m_layers.removeLast();
    m_global.values.clear();
    m_currentLayer = 0;
}

/*
 * Keeps copies of a layer's mask and adjustments, each with its own flag, so that copying one
 * leaves the other in place.
 */
#include "LayerClipboard.h"

#include "EditParameterKeys.h"
#include "StrokeList.h"

LayerClipboard::LayerClipboard(QObject *parent)
    : QObject(parent)
    , m_settings(0)
{
}

void LayerClipboard::copyMask(const MediaParams::Layer &layer)
{
    const auto it = layer.values.constFind(EditKey::BrushStrokes);
    m_mask = it != layer.values.constEnd() ? it.value() : QVariant::fromValue(StrokeList(true));
    m_hasMask = true;
    m_sourceLayer = -1;
}

void LayerClipboard::copySettings(const MediaParams::Layer &layer)
{
    m_settings = layer;
    for (int key : {EditKey::BrushStrokes, EditKey::LassoSensitivity, EditKey::LinkedMask,
                    EditKey::LinkedMaskInverted, EditKey::LayerUuid})
        m_settings.values.remove(key);
    m_hasSettings = true;
    m_sourceLayer = -1;
}

void LayerClipboard::copyLayer(const MediaParams::Layer &layer, int index)
{
    copyMask(layer);
    copySettings(layer);
    // Has to come last, because copyMask and copySettings both set the index to -1, the mark of a
    // partial copy.
    m_sourceLayer = index;
}

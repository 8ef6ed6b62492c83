#pragma once

#include "MediaParams.h"

#include <QObject>
#include <QVariant>

// The layers panel's clipboard: a copied layer mask, copied layer
// adjustments, or both from one layer.
class LayerClipboard : public QObject
{
    Q_OBJECT

public:
    explicit LayerClipboard(QObject *parent = nullptr);

    // The layer's "BRst" value, or an empty inverted stroke list.
    void copyMask(const MediaParams::Layer &layer);
    // The layer without its mask keys and without its identifier.
    void copySettings(const MediaParams::Layer &layer);
    // Both, remembering the index the layer was copied from.
    void copyLayer(const MediaParams::Layer &layer, int index);

    bool hasMask() const { return m_hasMask; }
    bool hasSettings() const { return m_hasSettings; }
    QVariant mask() const { return m_mask; }
    MediaParams::Layer settings() const { return m_settings; }
    // The index of the layer copied whole, else -1.
    int sourceLayer() const { return m_sourceLayer; }

private:
    QVariant m_mask;
    MediaParams::Layer m_settings;
    bool m_hasMask = false;
    bool m_hasSettings = false;
    int m_sourceLayer = -1;
};

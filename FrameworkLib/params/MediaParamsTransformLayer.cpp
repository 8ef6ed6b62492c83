// The transform layer and the re-projection of layer masks across it.
#include "MediaParams.h"

#include "EditParameterKeys.h"
#include "MediaParamsServices.h"

#include <QVector>

namespace {
// Re-projects the "BRst" value stored in the layer, if any.
void remapLayerMask(MediaParams::Layer &layer, const QString &source, const QString &target,
                    int orientation, const QSize &size)
{
    auto it = layer.values.find(EditKey::BrushStrokes);
    // The value is copied out, re-projected and stored back through the iterator; a layer without
    // the key returns here and does not gain one.
    if (it == layer.values.end())
        return;
    QVariant mask = it.value();
    MediaParamsServices::remapMask(mask, source, target, orientation, size);
    it.value() = mask;
}
} // namespace

void MediaParams::moveLayers(int from, int count, int to, int orientation, const QSize &size)
{
    const int n = m_layers.size();
    // The index in to is where the first layer of the block ends up after the move, so the block
    // has to fit there as well. A rejected move changes nothing.
    if (count < 1 || from < 0 || to < 0 || from + count > n || to + count > n || from == to)
        return;

    // Layers are followed by their position before the move, not by their
    // identifier: layers without identifier would otherwise all count as one.
    QVector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    // The block is taken out before it is inserted, so to counts in the shortened list: with five
    // layers, from 1, count 2 and to 2 give 0,3,4 and then 0,3,1,2,4.
    const QVector<int> block = order.mid(from, count);
    order.remove(from, count);
    for (int j = 0; j < count; ++j)
        order.insert(to + j, block.at(j));

    // Has to be read before m_layers is replaced, because the last loop compares the old side of
    // each layer with its new one.
    const int transformBefore = transformLayerIndex();
    QList<Layer> moved;
    moved.reserve(n);
    int current = m_currentLayer;
    for (int i = 0; i < n; ++i) {
        moved.append(m_layers.at(order.at(i)));
        if (order.at(i) == m_currentLayer)
            current = i;
    }
    m_layers = moved;
    m_currentLayer = current;

    const int transformAfter = transformLayerIndex();
    if (transformBefore < 0 || transformAfter < 0)
        return;
    const QString transform = m_global.values.contains(EditKey::Transform)
        ? m_global.values.value(EditKey::Transform).toString()
        : m_layers.at(transformAfter).values.value(EditKey::Transform).toString();
    const int transformOrigin = order.at(transformAfter);
    for (int i = 0; i < n; ++i) {
        const int origin = order.at(i);
        if (origin == transformOrigin)
            continue;
        // Only a layer that changes sides is re-projected. If layer 0 moves to 2 and the transform
        // layer thereby goes from 1 to 0, the moved layer has left the lower side and its mask
        // gains the transform.
        const bool wasBelow = origin < transformBefore;
        const bool isBelow = i < transformAfter;
        if (wasBelow && !isBelow)
            remapLayerMask(m_layers[i], QString(), transform, orientation, size);
        else if (!wasBelow && isBelow)
            remapLayerMask(m_layers[i], transform, QString(), orientation, size);
    }
}

// Touches only the layers above the transform layer. The direction follows the visibility flag as
// stored at the time of the call, so calling before or after toggling it gives opposite results.
void MediaParams::remapMasksForTransformVisibility(int orientation, const QSize &size)
{
    const int t = transformLayerIndex();
    if (t < 0)
        return;
    const QString transform = m_global.values.contains(EditKey::Transform)
        ? m_global.values.value(EditKey::Transform).toString()
        : m_layers.at(t).values.value(EditKey::Transform).toString();
    if (transform.isEmpty())
        return;
    const bool visible = m_layers.at(t).value(EditKey::LayerVisible).toBool();
    for (int i = t + 1; i < m_layers.size(); ++i) {
        if (visible)
            remapLayerMask(m_layers[i], transform, QString(), orientation, size);
        else
            remapLayerMask(m_layers[i], QString(), transform, orientation, size);
    }
}

// Works like moveLayers() for one mask held by the caller; the layers themselves stay unchanged.
void MediaParams::remapMaskForLayerMove(int orientation, const QSize &size, int source,
                                        int destination, QVariant &mask) const
{
    if (destination == -1)
        return;
    const int t = transformLayerIndex();
    if (t < 0)
        return;
    const QString transform = m_global.values.contains(EditKey::Transform)
        ? m_global.values.value(EditKey::Transform).toString()
        : m_layers.at(t).values.value(EditKey::Transform).toString();
    if (transform.isEmpty())
        return;
    // Landing on t counts as crossing: with t at 2, a layer moved from 0 to 2 pushes the transform
    // layer to 1 and ends above it.
    if ((source < t && destination < t) || (source > t && destination > t))
        return;
    if (source < t)
        MediaParamsServices::remapMask(mask, QString(), transform, orientation, size);
    else
        MediaParamsServices::remapMask(mask, transform, QString(), orientation, size);
}

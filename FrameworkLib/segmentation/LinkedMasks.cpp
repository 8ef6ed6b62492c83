/*
 * Replaces the mask of each linked layer with a copy of the mask it links to, walking the layers
 * upwards and searching only the rows below each one.
 */
#include "LinkedMasks.h"

#include "EditParameterKeys.h"
#include "MediaParams.h"
#include "StrokeList.h"

#include <QUuid>

namespace {

QString identifierOf(const MediaParams& edit, int layer)
{
    // A layer without an identifier answers as the null one, as the layers
    // model shows it.
    const QString text = edit.value(EditKey::LayerUuid, layer).toString();
    return text.isEmpty() ? QUuid().toString() : text;
}

} // namespace

int LinkedMasks::linkedLayer(const MediaParams& edit, int layer)
{
    if (layer <= 0 || layer >= edit.layerCount())
        return -1;
    const QString link = edit.layers().at(layer).values.value(EditKey::LinkedMask).toString();
    if (link.isEmpty())
        return -1;
    // The lowest match wins when identifiers repeat.
    for (int i = 0; i < layer; ++i)
        if (identifierOf(edit, i) == link)
            return i;
    return -1;
}

int LinkedMasks::resolve(MediaParams& edit)
{
    int resolved = 0;
    for (int layer = 1; layer < edit.layerCount(); ++layer) {
        const int source = linkedLayer(edit, layer);
        if (source < 0)
            continue;
        // Lower layers are already resolved, so chains work: if 2 links to 1 and 1 to 0, layer 2
        // receives layer 0's mask, inverted twice when both flags are set.
        StrokeList mask = StrokeList::fromVariant(edit.value(EditKey::BrushStrokes, source));
        if (edit.layers().at(layer).values.value(EditKey::LinkedMaskInverted).toBool())
            mask.invert();
        edit.setValue(layer, EditKey::BrushStrokes, QVariant::fromValue(mask));
        ++resolved;
    }
    return resolved;
}

/*
 * Decides from a layer's own stroke list whether its mask would select anything at all.
 */
#include "LayerMaskSelectsNothing.h"

#include "EditParameterKeys.h"
#include "MediaParams.h"
#include "StrokeList.h"

bool layerMaskSelectsNothing(int layer, const MediaParams &params)
{
    // An index outside the edit answers false, never true.
    if (layer < 0 || layer >= params.layerCount())
        return false;
    const auto &values = params.layers().at(layer).values;
    const auto it = values.constFind(EditKey::BrushStrokes);
    if (it == values.constEnd())
        return false;
    const StrokeList list = StrokeList::fromVariant(it.value());
    return list.isEmpty() && !list.isInverted();
}

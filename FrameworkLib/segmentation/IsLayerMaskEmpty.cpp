/*
 * Looks up a layer's brushed mask and tests it, answering false for a bad index or an absent value
 * before reading any strokes.
 */
#include "IsLayerMaskEmpty.h"

#include "FourCharCode.h"
#include "MediaParams.h"
#include "StrokeList.h"

bool IsLayerMaskEmpty(int layer, const MediaParams& edit)
{
    if (!edit.isValidLayerIndex(layer))
        return false;
    const QVariant value = edit.layer(layer).values.value(fourCharCode("BRst"));
    if (!value.isValid())
        return false;
    const StrokeList list = StrokeList::fromVariant(value);
    return list.isEmpty() && !list.isInverted();
}

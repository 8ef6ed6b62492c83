/*
 * Takes the current layer's strokes out of the edit, moves them and stores them in the copy that
 * is returned.
 */
#include "TransformLayerMask.h"

#include "EditParameterKeys.h"
#include "MediaParams.h"
#include "StrokeList.h"

#include <QTransform>

MediaParams TransformLayerMask(const MediaParams& edit, const QTransform& pointTransform,
                               const QTransform& regionTransform, double widthFactor, double regionFactor)
{
    MediaParams result(edit);
    const int layer = edit.currentLayerIndex();
    // Needed because fromVariant turns a missing value into a cleared list, which would then be
    // stored as a new mask.
    if (!edit.isValidLayerIndex(layer) || !edit.layer(layer).values.contains(EditKey::BrushStrokes))
        return result;
    StrokeList strokes = StrokeList::fromVariant(edit.value(EditKey::BrushStrokes, layer));
    strokes.transform(pointTransform, regionTransform, widthFactor, regionFactor);
    result.setValue(layer, EditKey::BrushStrokes, QVariant::fromValue(strokes));
    return result;
}

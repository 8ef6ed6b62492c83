/*
 * Carries an image's edits over to a new orientation, so that positions stored in them follow the
 * turned or mirrored picture. The old and new orientation are first reduced to turn and mirror
 * flags; these then drive one transform over the history's current parameters and its stored
 * steps. The work on each kind of edit is done by hooks held in the shared OrientationTransforms
 * instance, and a hook that is not set is skipped. Histories are passed in as const and the
 * changed copy is returned, whereas transformParamsForOrientation also changes the edit it is
 * given.
 */
#include "OrientationEdits.h"

#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "ImageMediaItemData.h"
#include "LogToConsole.h"
#include "MediaParams.h"
#include "OrientationRules.h"
#include "OrientationTransforms.h"

namespace {

constexpr int kBokehRegions = fourCharCode("BKre");

// Treats 0 as 1, so going from 0 to 1 counts as no change and leaves a history as it was.
int effectiveOrientation(int orientation)
{
    return orientation == 0 ? 1 : orientation;
}

// The value as stored, without the registered default ("CrRt" defaults to
// a text that is not empty).
QString storedText(const MediaParams& edit, int key)
{
    // A global value wins over one of the current layer, so the layer is looked at only when the
    // key is absent here.
    const auto global = edit.global().values.constFind(key);
    if (global != edit.global().values.constEnd())
        return global.value().toString();
    if (!edit.isValidLayerIndex(edit.currentLayerIndex()))
        return QString();
    return edit.layers().at(edit.currentLayerIndex()).values.value(key).toString();
}

// Takes the edit by value because the transform writes to its argument; the caller's parameters
// stay as they were.
MediaParams transformed(MediaParams edit, const QSize& croppedSize, const QSize& imageSize,
                        const OrientationChange& change)
{
    return transformParamsForOrientation(edit, croppedSize, imageSize, change.rotatedLeft,
                                         change.rotatedRight, change.mirroredHorizontally,
                                         change.mirroredVertically);
}

} // namespace

OrientationChange orientationChange(int oldOrientation, int newOrientation)
{
    const int from = effectiveOrientation(oldOrientation);
    const int to = effectiveOrientation(newOrientation);
    OrientationChange change;
    change.rotatedLeft = to == orientationTurnedLeft(from);
    change.rotatedRight = to == orientationTurnedRight(from);
    orientationMirrorFlags(from, to, change.mirroredHorizontally, change.mirroredVertically);
    return change;
}

MediaParamsHistory historyForOrientation(const MediaParamsHistory& history, int oldOrientation,
                                         int newOrientation, const QSize& croppedSize,
                                         const QSize& imageSize)
{
    if (effectiveOrientation(oldOrientation) == effectiveOrientation(newOrientation))
        return history;
    const OrientationChange change = orientationChange(oldOrientation, newOrientation);
    // The orientations differ here, but without a turn or mirror to apply the history is returned
    // unchanged.
    if (!change.isTransform())
        return history;

    MediaParamsHistory result = history;
    result.applySettings(transformed(history.params(), croppedSize, imageSize, change),
                         MediaParamsHistory::Replace);

    // Read from the untouched input rather than from result, so each step is transformed exactly
    // once.
    MediaParamsHistoryEntries entries = history.entries();
    // Stored steps that do not read stay in their stored form, rather than
    // being replaced by the few that read.
    if (entries.packedUnreadable)
        return result;
    for (MediaParamsHistoryEntry& step : entries.list)
        step.params = transformed(step.params, croppedSize, imageSize, change);
    result.replaceSteps(entries.list);
    return result;
}

MediaParamsHistory historyForOrientation(const ImageMediaItemDataPtr& item, int newOrientation)
{
    // A null item gives an empty history.
    if (!item)
        return MediaParamsHistory();
    const ImageMediaItem::Data& image = item->record;
    return historyForOrientation(item->history(), image.orientation, newOrientation, image.croppedSize,
                                 image.uncroppedSize);
}

MediaParams transformParamsForOrientation(MediaParams& edit, const QSize& croppedSize,
                                          const QSize& imageSize, bool rotatedLeft, bool rotatedRight,
                                          bool mirroredHorizontally, bool mirroredVertically)
{
    const OrientationTransforms& transforms = OrientationTransforms::instance();
    const bool r = rotatedRight;
    const bool l = rotatedLeft;
    const bool h = mirroredHorizontally;
    const bool v = mirroredVertically;

    const int rememberedLayer = edit.currentLayerIndex();
    // Read before the loop switches layers, since the lookup depends on the current layer, and
    // before the crop itself is transformed.
    const bool hasCrop = !storedText(edit, EditKey::CropAndRotation).isEmpty();
    // With a crop stored, a 6000x4000 image cropped to 3000x2000 passes 3000x2000 to the spot
    // hook; without one it passes 6000x4000.
    const QSize spotSize = hasCrop ? croppedSize : imageSize;
    if (transforms.spotFixes)
        transforms.spotFixes(edit, r, l, h, v, spotSize);

    for (int layer = 0; layer < edit.layerCount(); ++layer) {
        // The hooks get no layer number, so the layer to work on is selected in the edit itself.
        edit.setCurrentLayer(layer);
        if (transforms.strokes)
            transforms.strokes(edit, r, l, h, v);
        if (transforms.textures)
            transforms.textures(edit, r, l, h, v);
        const bool hasRegions = edit.layers().at(layer).values.contains(kBokehRegions)
                                || edit.global().values.contains(kBokehRegions);
        if (hasRegions && transforms.regions)
            transforms.regions(edit, r, l, h, v);
        else if (hasRegions)
            LogToConsole(QStringLiteral("transformParamsForOrientation: the blur regions of layer %1 cannot follow "
                                        "the new orientation, their stage is not part of this program yet.")
                             .arg(layer));
        if (transforms.layerRegions)
            transforms.layerRegions(edit, r, l, h, v);
    }
    // Puts back the caller's layer, which the loop left at the last one, before the crop hook
    // runs.
    edit.setCurrentLayer(rememberedLayer);

    if (transforms.cropRotate)
        transforms.cropRotate(edit, r, l, h, v, imageSize);
    return edit;
}

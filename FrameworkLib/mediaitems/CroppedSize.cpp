#include "CroppedSize.h"

#include "CropRotateValue.h"
#include "EditParameterKeys.h"
#include "ImageMediaItem.h"
#include "MediaParams.h"
#include "TransformParameters.h"

namespace {

bool isUnknown(const QSize& size)
{
    return size.width() < 0 || size.height() < 0;
}

bool isFullFrame(const CropRotateValue& crop)
{
    const CropRotateValue full;
    return crop.angle == full.angle && crop.left == full.left && crop.top == full.top && crop.right == full.right
        && crop.bottom == full.bottom;
}

} // namespace

QSize croppedSizeFromRect(const QSize& size, const QString& cropText, bool enabled)
{
    if (isUnknown(size) || !enabled)
        return size;
    // Sanitised: the text comes from sidecars and presets.
    const CropRotateValue crop(cropText, true);
    if (!crop.isSet || isFullFrame(crop))
        return size;
    const IntRect rect = crop.parameters().getFinalRect(IntRect(0, 0, size.width(), size.height()));
    if (rect.IsEmpty())
        return size;
    return QSize(rect.Width(), rect.Height());
}

QSize croppedSizeFromTransform(const QSize& size, const QString& transformText, int orientation)
{
    if (isUnknown(size))
        return size;
    TransformParameters transform;
    if (!transform.fromJsonString(transformText) || transform.isPreviewOnly())
        return size;
    return transform.adjustedSizeWithin(orientation, size);
}

QSize croppedSizeForParams(const ImageMediaItem& item, const MediaParams& params)
{
    const QSize uncropped = item.imageSize();
    if (isUnknown(uncropped))
        return QSize(-1, -1);
    // Without a transform and with the crop off, both ways of cropping leave
    // the whole picture: the costly look at which way the edit takes is
    // spared for the many items that have no edit.
    if (params.findLayerWithKey(EditKey::Transform) < 0 && !params.value(EditKey::CropEnable).toBool())
        return uncropped;
    if (params.needsLegacyCropHandling())
        return croppedSizeFromRect(uncropped, params.value(EditKey::CropAndRotation).toString(),
                                   params.value(EditKey::CropEnable).toBool());
    const int layer = params.findLayerWithKey(EditKey::Transform);
    if (layer < 0 || !params.value(EditKey::LayerVisible, layer).toBool())
        return uncropped;
    return croppedSizeFromTransform(uncropped, params.value(EditKey::Transform, layer).toString(), item.orientation());
}

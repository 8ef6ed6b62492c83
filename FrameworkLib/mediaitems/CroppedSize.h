#pragma once

#include <QSize>
#include <QString>

class ImageMediaItem;
class MediaParams;

// The size an image shows after its edit's crop. A negative side of the
// uncropped size means "not known" and is handed back as it stands.

// After a crop rectangle in the text form of CropRotateValue; the whole size
// when the crop is off, unset or the full frame.
QSize croppedSizeFromRect(const QSize& size, const QString& cropText, bool enabled);
// After a crop transform in the JSON form of TransformParameters, for an
// image shown in the given EXIF orientation; the whole size for a text that
// does not read or a transform meant for previews only.
QSize croppedSizeFromTransform(const QSize& size, const QString& transformText, int orientation);
// What the given edit would make of the item: through the crop rectangle for
// edits of the older crop, otherwise through the transform of the first
// layer that holds one, unless that layer is hidden.
QSize croppedSizeForParams(const ImageMediaItem& item, const MediaParams& params);

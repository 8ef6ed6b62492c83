#pragma once

#include "ImageMediaItem.h"
#include "MediaParamsHistory.h"

#include <QSize>

class MediaParams;

// How a change of EXIF orientation relates the new orientation to the old.
struct OrientationChange
{
    bool rotatedLeft = false;
    bool rotatedRight = false;
    bool mirroredHorizontally = false;
    bool mirroredVertically = false;

    bool isTransform() const
    {
        return rotatedLeft || rotatedRight || mirroredHorizontally || mirroredVertically;
    }
};

// Classifies a change; an orientation of 0 counts as 1.
OrientationChange orientationChange(int oldOrientation, int newOrientation);

// The edit history carried over from `oldOrientation` to `newOrientation`:
// the current edit and every step transformed. Unchanged when the two are
// equal or neither a quarter turn nor a mirror of each other (a half turn).
// Steps whose stored form cannot be read are kept as stored.
MediaParamsHistory historyForOrientation(const MediaParamsHistory& history, int oldOrientation,
                                         int newOrientation, const QSize& croppedSize,
                                         const QSize& imageSize);

// The same for an image item: from its orientation, with its cropped size
// and image size. The item itself is not changed; the caller stores the
// result with the new orientation. An empty history for a null item.
MediaParamsHistory historyForOrientation(
    const std::shared_ptr<MediaItem::PrivateData<ImageMediaItem::Data>>& item, int newOrientation);

// Carries one edit over to a new orientation in place and returns a copy of
// the result. Spot fixes use the cropped size when the edit has a crop, else
// the image size; the crop itself uses the image size.
MediaParams transformParamsForOrientation(MediaParams& edit, const QSize& croppedSize,
                                          const QSize& imageSize, bool rotatedLeft, bool rotatedRight,
                                          bool mirroredHorizontally, bool mirroredVertically);

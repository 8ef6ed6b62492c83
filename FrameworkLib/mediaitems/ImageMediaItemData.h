#pragma once

#include "ImageMediaItem.h"
#include "MediaItemPrivateData.h"

#include <QSize>

// The image fields that carrying an edit over to another orientation reads.
struct ImageMediaItem::Data
{
    // Pixel size before the crop; -1 x -1 until known.
    QSize uncroppedSize{-1, -1};
    // Pixel size after the crop of the current edit; -1 x -1 until known.
    QSize croppedSize{-1, -1};
    // EXIF orientation 1 to 8; 0 when never set.
    int orientation = 0;
};

using ImageMediaItemData = MediaItem::PrivateData<ImageMediaItem::Data>;
using ImageMediaItemDataPtr = std::shared_ptr<ImageMediaItemData>;

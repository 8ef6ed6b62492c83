#pragma once

#include "MediaItem.h"

#include <QSize>

// An image item: its media file's type (the catalog's FileType) and the two
// values of its data that re-project layer masks, the EXIF orientation and
// the image size.
class ImageMediaItem : public MediaItem
{
public:
    ImageMediaItem(const QUuid &id, int fileType, int orientation, const QSize &imageSize);

    int fileType() const { return m_fileType; }
    int orientation() const { return m_orientation; }
    QSize imageSize() const { return m_imageSize; }

private:
    int m_fileType;
    int m_orientation;
    QSize m_imageSize;
};

using ImageMediaItemPtr = std::shared_ptr<ImageMediaItem>;

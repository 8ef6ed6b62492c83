#include "ImageMediaItem.h"

ImageMediaItem::ImageMediaItem(const QUuid &id, int fileType, int orientation, const QSize &imageSize)
    : MediaItem(id, ImageItem)
    , m_fileType(fileType)
    , m_orientation(orientation)
    , m_imageSize(imageSize)
{
}

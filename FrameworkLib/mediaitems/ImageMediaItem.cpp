#include "ImageMediaItem.h"

ImageMediaItem::ImageMediaItem(const QUuid &id, int fileType, int orientation, const QSize &imageSize)
    : MediaItem(id, ImageItem)
    , m_fileType(fileType)
    , m_orientation(orientation)
    , m_imageSize(imageSize)
{
}

QString ImageMediaItem::filePath() const
{
    if (m_folder.isEmpty() || m_folder.endsWith(QLatin1Char('/')))
        return m_folder + m_fileName;
    return m_folder + QLatin1Char('/') + m_fileName;
}

#pragma once

#include "MediaItem.h"

#include <QSize>
#include <QString>

// An image item: its media file's type (the catalog's FileType) and the two
// values of its data that re-project layer masks, the EXIF orientation and
// the image size.
class ImageMediaItem : public MediaItem
{
public:
    // What only images hold beside the common item data (ImageMediaItemData.h).
    struct Data;

    ImageMediaItem(const QUuid &id, int fileType, int orientation, const QSize &imageSize);

    int fileType() const { return m_fileType; }
    int orientation() const { return m_orientation; }
    QSize imageSize() const { return m_imageSize; }

    // Pixel size; negative until known.
    int pixelWidth() const { return m_imageSize.width(); }
    int pixelHeight() const { return m_imageSize.height(); }

    // Whether the item's data has been filled from the catalog; renders of an
    // item that is not loaded yet wait until the items model reports it.
    bool isLoaded() const { return m_loaded; }
    void setLoaded(bool loaded) { m_loaded = loaded; }

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }

    // 0 and 8191 mean a usable media file; 0 a usable sidecar.
    int mediaFileValidity() const { return m_mediaFileValidity; }
    void setMediaFileValidity(int validity) { m_mediaFileValidity = validity; }
    int sidecarValidity() const { return m_sidecarValidity; }
    void setSidecarValidity(int validity) { m_sidecarValidity = validity; }
    // 0 when the item can be rendered: 0x8000 without identifier, else bit 0
    // for an unusable media file and bit 1 for an unusable sidecar.
    int overallValidity() const
    {
        if (isNull())
            return 0x8000;
        int validity = 0;
        if (m_mediaFileValidity != 0 && m_mediaFileValidity != 8191)
            validity |= 1;
        if (m_sidecarValidity != 0)
            validity |= 2;
        return validity;
    }

private:
    int m_fileType;
    int m_orientation;
    QSize m_imageSize;
    QString m_fileName;
    int m_mediaFileValidity = 0;
    int m_sidecarValidity = 0;
    bool m_loaded = true;
};

using ImageMediaItemPtr = std::shared_ptr<ImageMediaItem>;

/*
 * Collects a layer render and a mask render with each addLayer call, either as the rasters
 * themselves or as QImages made on arrival. The flag set at construction decides which pair of
 * lists fills, and both lists of that pair grow together, so one index names the same layer in
 * each.
 */
#include "RenderAllLayersResult.h"

#include "ImageIO2.h"

RenderAllLayersResult::RenderAllLayersResult(bool asImages, double devicePixelRatio)
    : m_asImages(asImages), m_devicePixelRatio(devicePixelRatio)
{
}

void RenderAllLayersResult::addLayer(const BFImageBufferPtr& layer, const BFImageBufferPtr& mask)
{
    if (!m_asImages) {
        m_layerRasters.append(layer);
        m_maskRasters.append(mask);
        return;
    }
    m_layerImages.append(displayImage(layer, m_devicePixelRatio));
    m_maskImages.append(displayImage(mask, m_devicePixelRatio));
}

int RenderAllLayersResult::count() const
{
    // The other pair stays empty under addLayer, so the flag must choose here as it does there.
    return m_asImages ? m_maskImages.size() : m_maskRasters.size();
}

BFImageBufferPtr RenderAllLayersResult::layerRaster(int index) const
{
    return index >= 0 && index < m_layerRasters.size() ? m_layerRasters.at(index) : nullptr;
}

BFImageBufferPtr RenderAllLayersResult::maskRaster(int index) const
{
    return index >= 0 && index < m_maskRasters.size() ? m_maskRasters.at(index) : nullptr;
}

QImage RenderAllLayersResult::displayImage(const BFImageBufferPtr& raster, double devicePixelRatio)
{
    if (!raster)
        return QImage();
    std::shared_ptr<QImage> shared = ImageIO2::toQImage(raster);
    BFImageBufferPtr bytes;
    if (!shared || shared->isNull()) {
        // Layer renders are usually 16-bit, which QImage does not take as is.
        bytes = BFImageBuffer::toByteImage(*raster);
        if (bytes)
            shared = ImageIO2::toQImage(bytes);
    }
    if (!shared || shared->isNull())
        return QImage();
    // The conversion copies, so the image no longer refers to the raster.
    QImage image = shared->convertToFormat(raster->organization.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // convertToFormat hands back a shallow copy when the format already matches, so equal pixel
    // pointers mean the image still shares the converter's buffer; copy() gives it pixels of its
    // own.
    if (image.constBits() == shared->constBits())
        image = image.copy();
    image.setText(QStringLiteral("fromThumbnailData"), raster->userFlag ? QStringLiteral("true") : QStringLiteral("false"));
    // Changes no pixels: an image 400 pixels wide at ratio 2.0 keeps them and is laid out 200
    // wide.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

#pragma once

#include <QImage>
#include <QList>
#include <QMetaType>

#include <memory>

#include "BFImageBuffer.h"

// The result of a render-all-layers request: one render and one mask render
// per layer of an edit, in layer order, for the layers panel's thumbnails.
// Kept as rasters, or turned into display images as they arrive. Entry i of
// both lists in use belongs to layer i; an entry may be empty.
class RenderAllLayersResult
{
public:
    RenderAllLayersResult(bool asImages, double devicePixelRatio);

    // Appends one layer's pair. As images, an empty raster gives a null image,
    // so the lists stay aligned.
    void addLayer(const BFImageBufferPtr& layer, const BFImageBufferPtr& mask);

    int count() const;
    bool asImages() const { return m_asImages; }
    double devicePixelRatio() const { return m_devicePixelRatio; }

    // Empty when index is not below count (or the result holds images).
    BFImageBufferPtr layerRaster(int index) const;
    BFImageBufferPtr maskRaster(int index) const;

    QList<QImage>& layerImages() { return m_layerImages; }
    QList<QImage>& maskImages() { return m_maskImages; }

    // The display image of a raster: 32-bit ARGB with alpha, 32-bit RGB
    // without, owning its pixels, with the text "fromThumbnailData" and the
    // device pixel ratio set. Null for an empty or unconvertible raster.
    static QImage displayImage(const BFImageBufferPtr& raster, double devicePixelRatio);

private:
    bool m_asImages;
    double m_devicePixelRatio;
    QList<BFImageBufferPtr> m_layerRasters;
    QList<BFImageBufferPtr> m_maskRasters;
    QList<QImage> m_layerImages;
    QList<QImage> m_maskImages;
};

using RenderAllLayersResultPtr = std::shared_ptr<RenderAllLayersResult>;

Q_DECLARE_METATYPE(RenderAllLayersResultPtr)

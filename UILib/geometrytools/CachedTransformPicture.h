#pragma once

#include <QImage>
#include <QRectF>

// What the transform overlay can show at once of a picture the media cache
// already holds, before its own render comes back.
class CachedTransformPicture
{
public:
    // Null above 1:1 (the cached picture would look soft beside the render
    // that follows). Otherwise the picture itself, or, when the overlay's
    // image rectangle reaches past its bounds, the picture scaled to the
    // rectangle's size and kept only where the bounds show it.
    static QImage forOverlay(const QImage& cached, double previewScale, const QRectF& imageRect,
                             const QRectF& bounds);
};

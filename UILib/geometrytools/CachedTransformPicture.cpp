/*
 * Hands back the cached picture itself, or paints the seen part of it into a new transparent image
 * the size of the image rectangle.
 */
#include "CachedTransformPicture.h"

#include <QPainter>

QImage CachedTransformPicture::forOverlay(const QImage& cached, double previewScale, const QRectF& imageRect,
                                          const QRectF& bounds)
{
    // The negated test also refuses a scale that is NaN, which compares false with everything.
    if (cached.isNull() || !(previewScale <= 1.0))
        return QImage();
    const QRectF visible = imageRect.intersected(bounds);
    if (imageRect.width() <= visible.width() && imageRect.height() <= visible.height())
        return cached;
    const QSize size = imageRect.toRect().size();
    if (size.isEmpty())
        return QImage();
    QImage part(size, cached.format());
    part.fill(Qt::transparent);
    // The picture over the whole rectangle, kept only where it is seen.
    QPainter painter(&part);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The new image starts at (0, 0), so the visible area moves by the rectangle's corner.
    painter.setClipRect(visible.translated(-imageRect.topLeft()));
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), cached);
    return part;
}

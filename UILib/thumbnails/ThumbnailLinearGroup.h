#pragma once

#include "ThumbnailGroup.h"

// One row of square tiles as high as the viewport, scrolling horizontally:
// the filmstrip. It never shows group banners.
class ThumbnailLinearGroup : public ThumbnailGroup
{
    Q_OBJECT

public:
    explicit ThumbnailLinearGroup(QGraphicsItem* parent = nullptr);

    Qt::Orientation orientation() const override { return Qt::Horizontal; }
    void sortByPosition(QList<int>& rows, Qt::Orientation orientation) const override;
    int thumbnailsIntersecting(const QRectF& rect, int& first, int& last) const override;
    QSizeF tileSize() const override;
    QSizeF sizeForViewport(const QSize& viewport) const override;
    QRectF geometryFor(int index) const override;
};

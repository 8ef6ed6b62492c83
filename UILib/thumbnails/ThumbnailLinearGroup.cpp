/*
 * Lays square tiles out in one row, so a tile's place follows from its index and the group's
 * height alone.
 */
#include "ThumbnailLinearGroup.h"

#include <algorithm>

ThumbnailLinearGroup::ThumbnailLinearGroup(QGraphicsItem* parent) : ThumbnailGroup(parent)
{
}

void ThumbnailLinearGroup::sortByPosition(QList<int>& rows, Qt::Orientation) const
{
    std::sort(rows.begin(), rows.end(),
              [this](int a, int b) { return geometryFor(a).x() < geometryFor(b).x(); });
}

int ThumbnailLinearGroup::thumbnailsIntersecting(const QRectF& rect, int& first, int& last) const
{
    const double height = size().height();
    if (height <= 0)
        return 0;
    if (rect.right() <= 0 || rect.width() <= 0)
        return 0;
    first = qMax(0, int(rect.x() / height));
    // Less one pixel, so a rect ending on a tile's edge leaves the next tile out: with height 100,
    // x 150 and width 250, first is 1 and last is int(399 / 100) = 3. If count() is 3, last is cut
    // to 2 below and 2 is returned.
    last = int((rect.x() + rect.width() - 1) / height);
    if (first >= count())
        return 0;
    if (last < count())
        return last - first + 1;
    last = count() - 1;
    return count() - first;
}

QSizeF ThumbnailLinearGroup::tileSize() const
{
    return QSizeF(size().height(), size().height());
}

QSizeF ThumbnailLinearGroup::sizeForViewport(const QSize& viewport) const
{
    return QSizeF(viewport.height() * count(), viewport.height());
}

QRectF ThumbnailLinearGroup::geometryFor(int index) const
{
    const double height = size().height();
    return QRectF(index * height, 0, height, height);
}

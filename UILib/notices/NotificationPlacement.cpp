#include "NotificationPlacement.h"

#include <algorithm>

namespace {

bool overlaps(const QRect& candidate, const QList<QRect>& shown)
{
    for (const QRect& other : shown) {
        if (other.adjusted(-7, -7, 7, 7).contains(candidate) || candidate.adjusted(-7, -7, 7, 7).contains(other))
            return true;
    }
    return false;
}

} // namespace

QPoint NotificationPlacement::position(const QPoint& anchorPosition, const QSize& anchorSize, const QSize& size,
                                       const QList<QRect>& shown, const QRect& available)
{
    QPoint candidate(anchorPosition.x() + int((anchorSize.width() - size.width()) * 0.5),
                     anchorPosition.y() + int((anchorSize.height() - size.height()) * 0.8));
    // Moving up and to the left leaves every finite rectangle behind; the
    // bound only guards against absurd sizes.
    for (int step = 0; step < 100000 && overlaps(QRect(candidate, size), shown); ++step)
        candidate -= QPoint(8, 8);
    if (available.isEmpty())
        return candidate;
    // A window partly off the screen, or a long cascade, would put the notice
    // where nobody sees it.
    candidate.setX(std::max(available.left(), std::min(candidate.x(), available.right() - size.width() + 1)));
    candidate.setY(std::max(available.top(), std::min(candidate.y(), available.bottom() - size.height() + 1)));
    return candidate;
}

#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a popover of a size goes for an anchor (global coordinates) on a
// screen's available area: centred on the anchor, its top 1 or 2 px below
// the anchor's bottom, moved by the offsets, then kept inside the area:
// moved right past the left edge, then left past the right edge (so one
// wider than the area keeps its right edge on the area's), up past the
// bottom edge, and never above the top edge.
class PopoverPlacement
{
public:
    static QPoint position(const QRect& anchor, const QSize& size, const QRect& available, int dx = 0, int dy = 0);
};

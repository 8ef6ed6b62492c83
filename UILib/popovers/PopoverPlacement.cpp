/*
 * Computes the popover's top-left corner by arithmetic alone, without reading a widget or screen.
 */
#include "PopoverPlacement.h"

QPoint PopoverPlacement::position(const QRect& anchor, const QSize& size, const QRect& available, int dx, int dy)
{
    const int width = size.width();
    const int height = size.height();
    const int centreX = (anchor.left() + anchor.right()) / 2;
    const int centreY = (anchor.top() + anchor.bottom()) / 2;
    int x = centreX - (width - 1) / 2 + dx;
    if (x < available.left())
        x = available.left();
    if (x + width - 1 > available.right())
        x -= x + width - 1 - available.right();
    // With an anchor at top 100 and 20 high, centreY is 109: a height of 50 gives 109 - 24 + 25 +
    // 10 + 2 = 122, a height of 51 gives 121.
    int y = centreY - (height - 1) / 2 + height / 2 + anchor.height() / 2 + 2 + dy;
    if (y + height - 1 > available.bottom())
        y -= y + height - 1 - available.bottom();
    // A popover pushed up past the top of the screen would lose its top part.
    if (y < available.top())
        y = available.top();
    return QPoint(x, y);
}

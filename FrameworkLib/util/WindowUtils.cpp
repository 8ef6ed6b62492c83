/*
 * Empties layouts and keeps rectangles and points on a screen. The widget form of
 * constrainToAvailableGeometry only finds the screen, and the rectangle form does the arithmetic.
 * nearestPointOnAScreen uses the full screen geometry, not the available one.
 */
#include "WindowUtils.h"

#include <cstdlib>

#include <QGuiApplication>
#include <QLayout>
#include <QLayoutItem>
#include <QScreen>
#include <QWidget>

void clearLayout(QLayout* layout)
{
    if (!layout)
        return;
    // takeAt hands the item over to the caller and the rest move up, so index 0 is taken until
    // nothing is left.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deleting a layout does not delete the widgets it manages, so a nested one is emptied
        // first.
        if (QLayout* nested = item->layout())
            clearLayout(nested);
        // Deferred, so a widget whose own event led here can finish handling it.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        // For a nested layout the item is the layout itself.
        delete item;
    }
}

QRect constrainToAvailableGeometry(const QRect& rect, const QRect& available)
{
    QRect r = rect;
    if (r.bottom() > available.bottom())
        r.translate(0, available.bottom() - r.bottom());
    if (r.right() > available.right())
        r.translate(available.right() - r.right(), 0);
    // Top and left come after bottom and right so that they win for an oversized rectangle. With
    // 100 rows available from 0, a rectangle at 50 of height 200 moves up to -100, back to 0, and
    // is then cut to 100.
    if (r.top() < available.top())
        r.translate(0, available.top() - r.top());
    if (r.left() < available.left())
        r.translate(available.left() - r.left(), 0);
    if (r.width() > available.width())
        r.setWidth(available.width());
    if (r.height() > available.height())
        r.setHeight(available.height());
    return r;
}

QRect constrainToAvailableGeometry(const QRect& rect, const QWidget* widget)
{
    const QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return rect;
    return constrainToAvailableGeometry(rect, screen->availableGeometry());
}

QPoint nearestPointOnAScreen(const QPoint& point)
{
    if (QGuiApplication::screenAt(point))
        return point;
    // Clamped one pixel inside the right and bottom edges; on equal
    // distances the earlier screen wins; without screens, the origin.
    QPoint best(0, 0);
    long long bestDistance = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        // QRect::right() is left + width - 1, so a screen 1920 wide at 0 allows x up to 1918.
        const QPoint inside(qBound(area.left(), point.x(), area.right() - 1),
                            qBound(area.top(), point.y(), area.bottom() - 1));
        const long long distance = std::llabs(static_cast<long long>(inside.x()) - point.x())
            + std::llabs(static_cast<long long>(inside.y()) - point.y());
        // A negative best distance means no screen has been measured yet.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = inside;
        }
    }
    return best;
}

#include "WindowUtils.h"

#include <QGuiApplication>
#include <QLayout>
#include <QLayoutItem>
#include <QScreen>
#include <QWidget>

void clearLayout(QLayout* layout)
{
    if (!layout)
        return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* nested = item->layout())
            clearLayout(nested);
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
    QPoint best = point;
    int bestDistance = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        const QPoint inside(qBound(area.left(), point.x(), area.right()), qBound(area.top(), point.y(), area.bottom()));
        const int distance = (inside - point).manhattanLength();
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = inside;
        }
    }
    return best;
}

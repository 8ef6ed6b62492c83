#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the notification manager puts a new notification: centred across
// its anchor window and at 80 % of the free height, then moved 8 px left and
// up as long as a shown notification is in the way (one rectangle, grown by
// 7 px, holds the other), and kept on the available area of the screen.
class NotificationPlacement
{
public:
    // anchor: the window's frame position and size; shown: the geometries of
    // the visible notifications; available: the screen's available area
    // (empty: no clamp).
    static QPoint position(const QPoint& anchorPosition, const QSize& anchorSize, const QSize& size,
                           const QList<QRect>& shown, const QRect& available);
};

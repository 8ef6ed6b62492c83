/*
 * Works out the size, next angle and rotated picture for one step of a spinning icon; the
 * functions keep no state.
 */
#include "BusySpinnerFrame.h"

#include <QPainter>

QSize busySpinnerLogicalSize(const QPixmap& icon)
{
    // A side of 48 pixels at ratio 2 gives 24.
    const qreal ratio = icon.devicePixelRatio();
    return QSize(qRound(icon.width() / ratio), qRound(icon.height() / ratio));
}

int nextBusySpinnerAngle(int angle)
{
    return angle < 330 ? angle + 30 : angle - 330;
}

QPixmap rotatedBusySpinnerFrame(const QPixmap& icon, int angle)
{
    QPixmap frame(icon.size());
    // Set before painting starts, so the painter measures in logical pixels like the half sizes
    // below.
    frame.setDevicePixelRatio(icon.devicePixelRatio());
    frame.fill(Qt::transparent);
    const QSize logical = busySpinnerLogicalSize(icon);
    const int halfWidth = logical.width() / 2;
    const int halfHeight = logical.height() / 2;
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(halfWidth, halfHeight);
    painter.rotate(angle);
    painter.translate(-halfWidth, -halfHeight);
    painter.drawPixmap(0, 0, icon);
    return frame;
}

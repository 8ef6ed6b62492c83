/*
 * Loads cursor images, turns them about their centre and picks the quarter turn for the rotation
 * cursor.
 */
#include "ToolCursors.h"

#include <QApplication>
#include <QTransform>

#include <cmath>

QPixmap ToolCursors::image(const QString& name)
{
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    if (dpr > 1.0) {
        QPixmap big(QStringLiteral("res:%1@2x.png").arg(name));
        if (!big.isNull()) {
            big.setDevicePixelRatio(2.0);
            return big;
        }
    }
    return QPixmap(QStringLiteral("res:%1.png").arg(name));
}

QCursor ToolCursors::turned(const QPixmap& image, double degrees)
{
    if (image.isNull())
        return QCursor(Qt::PointingHandCursor);
    const QTransform turn = QTransform().rotate(degrees);
    QPixmap result = image.transformed(turn, Qt::SmoothTransformation);
    result.setDevicePixelRatio(image.devicePixelRatio());
    // Turning grows the square; the hot spot stays at its centre.
    const QSizeF logical = QSizeF(result.size()) / result.devicePixelRatio();
    return QCursor(result, int(logical.width() / 2), int(logical.height() / 2));
}

double ToolCursors::rotationTurn(const QPointF& offset, const QPointF& corner)
{
    // With y down, a top-right corner has a negative angle b. For corner (100, -100), b is -45
    // degrees: a pointer at (0, 50) has a = 90, between 45 and 135, and gives 0; (50, 0) has a = 0
    // and gives -90.
    const double a = std::atan2(offset.y(), offset.x());
    const double b = std::atan2(corner.y(), corner.x());
    if (-b < a && a < M_PI + b)
        return 0;
    if (b < a && a < -b)
        return -90;
    if (-(M_PI + b) < a && a <= b)
        return -180;
    return -270;
}

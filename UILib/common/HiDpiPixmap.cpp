/*
 * Loads a resource picture, trying the double-size file first on a dense screen.
 */
#include "HiDpiPixmap.h"

#include <QGuiApplication>

QPixmap HiDpiPixmap::load(const QString& name)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    if (ratio > 1.0) {
        QPixmap twice(QStringLiteral(":/res/%1@2x.png").arg(name));
        if (!twice.isNull()) {
            // Marked as 2.0 whatever the screen's ratio, so a 40 px file is laid out as 20.
            twice.setDevicePixelRatio(2.0);
            return twice;
        }
    }
    return QPixmap(QStringLiteral(":/res/%1.png").arg(name));
}

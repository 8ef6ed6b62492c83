#include "HiDpiPixmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace {
const QString kTwinMark = QStringLiteral("@2x");
}

QString hiDpiTwinPath(const QString& path)
{
    const QFileInfo info(path);
    QString suffix = info.suffix();
    if (!suffix.isEmpty())
        suffix.prepend(QLatin1Char('.'));
    const QString base = info.absoluteDir().absolutePath() + QLatin1Char('/') + info.baseName();
    if (base.endsWith(kTwinMark))
        return QString();
    return base + kTwinMark + suffix;
}

QPixmap loadHiDpiPixmap(const QString& path, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 1.0)
        return QPixmap(path);
    const QString twin = hiDpiTwinPath(path);
    if (twin.isEmpty() || !QFile::exists(twin))
        return QPixmap(path);
    QPixmap pixmap(twin);
    pixmap.setDevicePixelRatio(2.0);
    return pixmap;
}

QPixmap loadHiDpiPixmap(const QString& path)
{
    // The ratio of the screen that shows the main window: the application's
    // highest one.
    const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const qreal ratio = application ? application->devicePixelRatio() : 1.0;
    return loadHiDpiPixmap(path, ratio);
}

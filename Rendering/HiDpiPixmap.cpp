/*
 * Picks between a picture and its double-resolution twin. The overload without a ratio settles
 * one, from the stored value or else from the application, and passes it to the other overload,
 * which looks for the twin on disk or in the resources.
 */
#include "HiDpiPixmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <atomic>

namespace {
const QString kTwinMark = QStringLiteral("@2x");
// 0 until the application tells the main window's ratio.
std::atomic<double> g_mainWindowRatio{0.0};
}

void setHiDpiPixmapRatio(qreal devicePixelRatio)
{
    g_mainWindowRatio.store(double(devicePixelRatio));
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
    // The ratio describes the twin, not the screen: a 64 by 64 pixel twin takes up 32 by 32 units
    // on a 1.5 screen too.
    pixmap.setDevicePixelRatio(2.0);
    return pixmap;
}

QPixmap loadHiDpiPixmap(const QString& path)
{
    const double told = g_mainWindowRatio.load();
    if (told > 0.0)
        return loadHiDpiPixmap(path, told);
    // The cast gives null without an application object or with a plain QCoreApplication; ratio
    // 1.0 then selects the ordinary file.
    const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const qreal ratio = application ? application->devicePixelRatio() : 1.0;
    return loadHiDpiPixmap(path, ratio);
}

#include "CropCursors.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QPixmapCache>

// Outside any namespace: the resource initialiser is a global symbol.
static void registerCursorResources()
{
    Q_INIT_RESOURCE(amplon_cursors);
}

namespace amplon {

namespace {

QString const arrowResource = QStringLiteral(":/cursors/arrow_16_cursor.png");

// Qt's cache rather than statics of our own: its pixmaps go with the
// application, not after it. Each picture is read once per process.
QPixmap picture(QString const& resource, qreal ratio)
{
    bool const dense = ratio > 1.0;
    QString const key = QStringLiteral("amplon-crop-cursor-%1-%2").arg(resource).arg(dense ? 2 : 1);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    static bool const registered = (registerCursorResources(), true);
    Q_UNUSED(registered);
    if (dense)
    {
        QString const big = resource.endsWith(QLatin1String(".png")) ? resource.chopped(4) + QStringLiteral("@2x.png")
                                                                     : resource + QStringLiteral("@2x");
        if (pixmap.load(big, "PNG"))
            pixmap.setDevicePixelRatio(2.0);
    }
    if (pixmap.isNull())
        pixmap.load(resource, "PNG");
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// X11 takes the hot spot in the image's own pixels, whatever ratio the
// pixmap carries; Wayland converts it itself.
int imagePixelsPerSpotUnit(QPixmap const& pixmap)
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return 1;
    return int(pixmap.devicePixelRatio());
}

} // namespace

QString CropCursors::ResourceOf(CropHandle handle)
{
    switch (handle)
    {
    case CropHandle::Inside:
        return QStringLiteral(":/cursors/MoveToolCursor");
    case CropHandle::TopLeft:
    case CropHandle::BottomRight:
        return QStringLiteral(":/cursors/L-DiagToolCursor");
    case CropHandle::TopRight:
    case CropHandle::BottomLeft:
        return QStringLiteral(":/cursors/R-DiagToolCursor");
    case CropHandle::Left:
    case CropHandle::Right:
        return QStringLiteral(":/cursors/HorizToolCursor");
    case CropHandle::Top:
    case CropHandle::Bottom:
        return QStringLiteral(":/cursors/VertToolCursor");
    case CropHandle::None:
        break;
    }
    return arrowResource;
}

QCursor CropCursors::For(CropHandle handle)
{
    qreal const ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap const pixmap = picture(ResourceOf(handle), ratio);
    if (pixmap.isNull())
    {
        qWarning("The crop pointer picture %s is missing from the build", qPrintable(ResourceOf(handle)));
        return QCursor(handle == CropHandle::None ? Qt::ArrowCursor : Qt::SizeAllCursor);
    }
    if (handle == CropHandle::None)
        return QCursor(pixmap, 0, 0);
    QSize const logical = pixmap.size() / pixmap.devicePixelRatio();
    int const scale = imagePixelsPerSpotUnit(pixmap);
    return QCursor(pixmap, logical.width() / 2 * scale, logical.height() / 2 * scale);
}

} // namespace amplon

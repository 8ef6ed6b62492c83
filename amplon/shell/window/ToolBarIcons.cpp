/*
 * Supplies the tool bar's icons in two ways: loaded from the compiled-in resources, or painted by
 * a callback at two scales in one colour per state. Both ways give a checked button the same look
 * as an active one.
 */
#include "ToolBarIcons.h"

#include <QPainter>
#include <QPixmap>

#include <functional>

// Outside any namespace: the resource initialiser is a global symbol.
static void registerToolBarResources()
{
    // The static's initialiser runs once, however often icons are requested. Every path that loads
    // a picture calls this first, since a resource not yet registered is not found.
    static bool const registered = [] {
        Q_INIT_RESOURCE(amplon_toolbar);
        return true;
    }();
    (void)registered;
}

namespace amplon {

namespace {

using Drawing = std::function<void(QPainter&)>;

// Each drawing works on a 24 x 24 square.
QPixmap Draw(Drawing const& drawing, QColor const& ink, int scale)
{
    QPixmap pixmap(24 * scale, 24 * scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawings keep to 24 x 24 units at any scale: at 2 the pixmap is 48 pixels wide and the 1.8
    // pen covers 3.6 of them.
    painter.scale(scale, scale);
    painter.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    drawing(painter);
    painter.end();
    // Set only after painting: a painter on a pixmap with ratio 2 scales by itself, which would
    // double the scale above.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QIcon Make(Drawing const& drawing)
{
    QIcon icon;
    for (int scale : {1, 2})
    {
        icon.addPixmap(Draw(drawing, QColor(96, 96, 96), scale), QIcon::Normal);
        icon.addPixmap(Draw(drawing, QColor(20, 90, 190), scale), QIcon::Active);
        icon.addPixmap(Draw(drawing, QColor(20, 90, 190), scale), QIcon::Normal, QIcon::On);
        icon.addPixmap(Draw(drawing, QColor(170, 170, 170), scale), QIcon::Disabled);
    }
    return icon;
}

void AllImages(QPainter& p)
{
    // Four thumbnails of a batch, every one marked as chosen.
    for (QPointF const& at : {QPointF(4, 4), QPointF(13, 4), QPointF(4, 13), QPointF(13, 13)})
    {
        QRectF const cell(at, QSizeF(7, 7));
        p.drawRect(cell);
        // The tick, relative to its cell: in the one at (4, 4) it runs (5.5, 7.8), (7, 9.3), (9.6,
        // 5.8), inside the 7-unit square.
        p.drawPolyline(QPolygonF({cell.topLeft() + QPointF(1.5, 3.8), cell.topLeft() + QPointF(3, 5.3),
                                  cell.topLeft() + QPointF(5.6, 1.8)}));
    }
}

// The pictures in res/amplon_toolbar, by their names under ":/icons/".
QIcon Named(QString const& normal, QString const& active)
{
    registerToolBarResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/%1.png").arg(normal), QSize(), QIcon::Normal);
    icon.addFile(QStringLiteral(":/icons/%1.png").arg(active), QSize(), QIcon::Active);
    // A checked tool shows its active picture.
    icon.addFile(QStringLiteral(":/icons/%1.png").arg(active), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

QIcon Pair(QString const& base)
{
    // "hand_24" becomes "hand_24_normal" and "hand_24_active"; pictures named otherwise go to
    // Named() directly.
    return Named(base + QStringLiteral("_normal"), base + QStringLiteral("_active"));
}

} // namespace

QIcon ToolBarIcons::icon(Kind kind)
{
    switch (kind)
    {
    case Hand:
        return Pair(QStringLiteral("hand_24"));
    case Zoom:
        return Pair(QStringLiteral("magnifying_glass_24"));
    case ZoomIn:
        return Pair(QStringLiteral("magnifying_glass_zoom_in_24"));
    case ZoomOut:
        return Pair(QStringLiteral("magnifying_glass_zoom_out_24"));
    case InPreview:
        return Pair(QStringLiteral("inpreview_24"));
    case Help:
        return Pair(QStringLiteral("help_24"));
    case SelectAll:
        return Make(AllImages);
    case Upload:
        // The upload button lights up at rest and dims under the pointer.
        return Named(QStringLiteral("flickr_24_active"), QStringLiteral("flickr_24_inactive"));
    }
    // Reached only by a value outside the enumeration, which gets a null icon.
    return QIcon();
}

QIcon ToolBarIcons::arrow(Qt::ArrowType direction)
{
    return Make([direction](QPainter& p) {
        // A filled triangle in the middle, turned to its side.
        p.translate(12, 12);
        // The triangle points right and y grows downwards, so angles turn clockwise: for
        // DownArrow, 90 takes the tip from (5, 0) to (0, 5), which is (12, 17) on the square.
        // Directions not tested here stay at 0, pointing right.
        p.rotate(direction == Qt::LeftArrow ? 180 : direction == Qt::UpArrow ? 270 : direction == Qt::DownArrow ? 90 : 0);
        // Filled with the pen's colour, so the arrow follows the ink of each state.
        p.setBrush(p.pen().color());
        p.drawPolygon(QPolygonF({QPointF(-4, -7), QPointF(5, 0), QPointF(-4, 7)}));
    });
}

QIcon ToolBarIcons::splitIcon(int mode)
{
    static char const* const names[] = {"split_none", "split_horizontal_AB", "split_vertical_BA",
                                        "split_horizontal_BA", "split_vertical_AB"};
    // Keeps the index within the five names; other modes get a null icon.
    if (mode < 0 || mode > 4)
        return QIcon();
    registerToolBarResources();
    // Mode 2, for example, loads ":/icons/split_vertical_BA_24_normal.png".
    return QIcon(QStringLiteral(":/icons/%1_24_normal.png").arg(QLatin1String(names[mode])));
}

} // namespace amplon

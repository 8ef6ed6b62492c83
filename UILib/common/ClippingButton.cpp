/*
 * Draws the button's icon from a single colour and rebuilds it when that colour changes. The
 * constructor draws it for the initial colour_, and setColor replaces it later.
 */
#include "ClippingButton.h"

#include "StyleManager.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariant>

namespace {

// The frame colours, looked up once; the shipped palette's without a style.
const QColor& frameColour(bool outer)
{
    // Filled on the first call and kept, so the colours do not follow a later change of style.
    static const QColor colours[2] = {
        StyleManager::instance() ? StyleManager::instance()->color(QStringLiteral("COLOR24")) : QColor("#a7a7a7"),
        StyleManager::instance() ? StyleManager::instance()->color(QStringLiteral("COLOR11")) : QColor("#646464"),
    };
    return colours[outer ? 0 : 1];
}

} // namespace

ClippingButton::ClippingButton(QWidget* parent) : HoverButton(parent)
{
    setCursor(Qt::ArrowCursor);
    setProperty("ClippingButton", true);
    // The picture is 40 pixels wide, twice this size, so a 2-pixel band in it shows as one here.
    setIconSize(QSize(20, 20));
    setFixedSize(24, 24);
    setIcon(QIcon(iconPixmap(colour_)));
}

QPixmap ClippingButton::iconPixmap(QRgb colour)
{
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::black);
    QPainter painter(&pixmap);
    QRect area(0, 0, 40, 40);
    // Each step leaves a 2-pixel band of the previous fill: black, then a 36-pixel square, then a
    // 32-pixel one.
    area.adjust(2, 2, -2, -2);
    painter.fillRect(area, frameColour(true));
    area.adjust(2, 2, -2, -2);
    painter.fillRect(area, frameColour(false));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Always opaque, whatever alpha the colour carries.
    painter.setBrush(QColor(qRed(colour), qGreen(colour), qBlue(colour)));
    QPainterPath triangle;
    triangle.moveTo(8, 31);
    triangle.lineTo(32, 31);
    triangle.lineTo(20, 8);
    triangle.closeSubpath();
    painter.drawPath(triangle);
    return pixmap;
}

void ClippingButton::setColor(QRgb colour)
{
    // The comparison includes alpha, though the drawing ignores it.
    if (colour == colour_)
        return;
    colour_ = colour;
    setIcon(QIcon(iconPixmap(colour_)));
    update();
}

/*
 * Paints the stop by filling its whole rectangle with the colour and laying the ink image over it,
 * while the window mask cuts the outline.
 */
#include "Handles.h"

#include "EditControlImages.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>

Handles::Handles(QWidget* parent)
    : QWidget(parent)
{
    // Must come first, as setSelected loads "res:" images.
    initEditControlImages();
    setSelected(false);
}

void Handles::setSelected(bool selected)
{
    selected_ = selected;
    image_ = QPixmap(selected ? QStringLiteral("res:ink_selected.png") : QStringLiteral("res:ink.png"));
    QImage const mask(selected ? QStringLiteral("res:ink_selected-mask.png") : QStringLiteral("res:ink-mask.png"));
    // If the image fails to load, the marker still gets a usable size.
    setFixedSize(image_.isNull() ? QSize(21, 21) : image_.size());
    // White in the mask image is the stop's shape.
    if (!mask.isNull())
        setMask(QBitmap::fromImage(mask.createMaskFromColor(QColor(Qt::white).rgb(), Qt::MaskOutColor)));
    update();
}

void Handles::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void Handles::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), isEnabled() ? color_ : QColor(0x99, 0x99, 0x99));
    painter.drawPixmap(0, 0, image_);
}

/*
 * Keeps the last gradient row and stretches it over the area at each paint, under an outline.
 * Until a first gradient is set, or when the area is empty, less or nothing is drawn.
 */
#include "SplitToningBar.h"

#include <QPainter>

SplitToningBar::SplitToningBar(QWidget* parent)
    : QWidget(parent)
{
    setMinimumHeight(55);
    setMaximumHeight(60);
}

QRect SplitToningBar::gradientArea() const
{
    return QRect(10, 30, width() - 20, height() - 40);
}

void SplitToningBar::setGradient(const QImage& gradient)
{
    gradient_ = gradient;
    update();
}

void SplitToningBar::paintEvent(QPaintEvent*)
{
    QRect const area = gradientArea();
    if (area.width() <= 0 || area.height() <= 0)
        return;
    QPainter painter(this);
    if (!gradient_.isNull())
        painter.drawImage(area, gradient_);
    painter.drawRect(area);
}

/*
 * Paints a gradient strip and turns its direction round on a mouse release, through a static flag
 * that the constructor resets.
 */
#include "CanvasBar.h"

#include <QLinearGradient>
#include <QPainter>

bool CanvasBar::flipped = false;

CanvasBar::CanvasBar(QWidget* parent)
    : QWidget(parent)
{
    flipped = false;
}

void CanvasBar::mouseReleaseEvent(QMouseEvent*)
{
    flipped = !flipped;
    emit clicked();
}

void CanvasBar::paintEvent(QPaintEvent*)
{
    int const w = width();
    int const h = height();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setClipRect(QRect(QPoint(1, 1), QPoint(w - 2, h - 2)));
    // The gradient starts at the right end or at the top, so unflipped these are white.
    QLinearGradient gradient = w > h ? QLinearGradient(w, h / 2, 0, h / 2) : QLinearGradient(w / 2, 0, w / 2, h);
    gradient.setColorAt(0.0, flipped ? Qt::black : Qt::white);
    gradient.setColorAt(1.0, flipped ? Qt::white : Qt::black);
    painter.fillRect(rect(), gradient);
}

#include "ColorControlSwatch.h"

#include <QApplication>
#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

ColorControlSwatch::ColorControlSwatch(QWidget* parent) : QWidget(parent)
{
    setFixedSize(32, 24);
}

void ColorControlSwatch::setColor(const BFColor& colour)
{
    color_ = colour;
    update();
}

void ColorControlSwatch::pickColor()
{
    if (dialogOpen_)
        return;
    dialogOpen_ = true;
    QColor chosen = color_.toQColor();
    bool accepted = false;
    if (chooser_) {
        accepted = chooser_(QApplication::activeWindow(), chosen);
    } else {
        // The program's own colour dialog comes with the notices; until then Qt's.
        const QColor picked = QColorDialog::getColor(chosen, QApplication::activeWindow());
        accepted = picked.isValid();
        chosen = accepted ? picked : chosen;
    }
    dialogOpen_ = false;
    if (!accepted)
        return;
    color_ = BFColor(chosen);
    emit ColorPicked(color_);
    update();
}

void ColorControlSwatch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
}

void ColorControlSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressed_)
        pickColor();
    pressed_ = false;
}

void ColorControlSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(isEnabled() ? QColor(Qt::black) : QColor("#999999"), 1));
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
    if (isEnabled())
        painter.fillRect(QRect(QPoint(2, 2), QPoint(width() - 3, height() - 3)), color_.toQColor());
}

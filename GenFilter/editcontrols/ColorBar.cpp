/*
 * Shows a colour and changes it through a modal dialog. A left press and its release open the
 * dialog; while it runs, its colours pass through currentColorChanged and go out marked as not
 * accepted. Closing it sends one last report with the final colour.
 */
#include "ColorBar.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

ColorBar::ColorBar(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(48, 16);
}

void ColorBar::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void ColorBar::currentColorChanged(const QColor& _color)
{
    setColor(_color);
    emit colorChanged(_color, false);
}

void ColorBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
}

void ColorBar::mouseReleaseEvent(QMouseEvent* event)
{
    bool const clicked = pressed_ && event->button() == Qt::LeftButton;
    pressed_ = false;
    // exec() runs its own event loop, so clicks can still arrive; the flag keeps a second dialog
    // from opening.
    if (!clicked || dialogOpen_)
        return;
    QColor const before = color_;
    dialogOpen_ = true;
    // Qt's own dialog: a desktop's native one need not report colours live.
    QColorDialog dialog(before);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    connect(&dialog, &QColorDialog::currentColorChanged, this, &ColorBar::currentColorChanged);
    bool const accepted = dialog.exec() == QDialog::Accepted;
    dialogOpen_ = false;
    // The live reports have already overwritten color_, so a cancel has to put the earlier colour
    // back.
    color_ = accepted ? dialog.currentColor() : before;
    emit colorChanged(color_, accepted);
    update();
}

void ColorBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(isEnabled() ? QColor(Qt::black) : QColor(0x99, 0x99, 0x99));
    painter.drawRect(QRect(0, 0, width() - 2, height() - 2));
    if (isEnabled())
        painter.fillRect(QRect(QPoint(2, 2), QPoint(width() - 3, height() - 3)), color_);
}

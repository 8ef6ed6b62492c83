/*
 * Runs a popup widget as a blocking call: exec sizes and places it, shows it and spins a local
 * event loop, which hideEvent or the destructor ends through loop_. Sizing comes before placing,
 * since the position depends on the final size.
 */
#include "Popover.h"

#include "PopoverPlacement.h"

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>
#include <QVBoxLayout>

Popover::Popover(QWidget* parent) : QWidget(parent, Qt::Popup), layout_(new QVBoxLayout(this))
{
    layout_->setSpacing(0);
    layout_->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
}

Popover::~Popover()
{
    // Destroyed while open: the caller's exec returns.
    if (loop_)
        loop_->quit();
}

void Popover::setWidget(QWidget* widget)
{
    if (content_)
        layout_->removeWidget(content_);
    content_ = widget;
    if (widget)
        layout_->addWidget(widget);
}

void Popover::updateSize()
{
    resize(sizeHint());
}

void Popover::exec(const QRect& anchor, int dx, int dy)
{
    if (QWidget* open = QApplication::activePopupWidget()) {
        if (open != this && (qobject_cast<QMenu*>(open) || qobject_cast<Popover*>(open)))
            open->close();
    }
    updateSize();
    const QPoint centre((anchor.left() + anchor.right()) / 2, (anchor.top() + anchor.bottom()) / 2);
    QScreen* screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(anchor.topLeft(), size());
    move(PopoverPlacement::position(anchor, size(), available, dx, dy));
    show();
    // If nothing became visible, no hide would follow to end the loop, so it must not start.
    if (!isVisible())
        return;
    // Tells after the loop whether this object survived it.
    QPointer<Popover> self(this);
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    if (self)
        loop_ = nullptr;
}

void Popover::paintEvent(QPaintEvent*)
{
    // A QWidget subclass has to draw PE_Widget itself for the style sheet's background and border
    // to appear.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void Popover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (loop_)
        loop_->quit();
}

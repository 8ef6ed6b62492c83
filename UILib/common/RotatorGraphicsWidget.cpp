/*
 * Shows a RotatorButton's icon in a graphics scene and turns scene events into its clicks and menu
 * requests. Icons arrive through the rotator's changeIcon signal; onChangeIcon keeps the latest
 * one and fixes the item's size to it, and paint draws it between the two hover brushes. The
 * current state stays in the rotator, so a click here changes the picture only by way of that
 * signal.
 */
#include "RotatorGraphicsWidget.h"

#include "RotatorButton.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <cmath>

RotatorGraphicsWidget::RotatorGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , rotator_(new RotatorButton(this))
{
    connect(rotator_, &RotatorButton::changeIcon, this, &RotatorGraphicsWidget::onChangeIcon);
}

void RotatorGraphicsWidget::setNotifyUnchanged(bool notify)
{
    rotator_->setNotifyUnchanged(notify);
}

void RotatorGraphicsWidget::setUseSmallIcons(bool useSmall)
{
    rotator_->setUseSmallIcons(useSmall);
}

void RotatorGraphicsWidget::setHoverBackgroundBrush(const QBrush& brush)
{
    hoverBackground_ = brush;
    // Graphics items get no hover events by default, so hovered_ stays false until a brush is set.
    setAcceptHoverEvents(true);
}

void RotatorGraphicsWidget::setHoverOverlayBrush(const QBrush& brush)
{
    hoverOverlay_ = brush;
    setAcceptHoverEvents(true);
}

// Sizes the item in logical pixels from the icon's first available size: a 24 px picture at ratio
// 2 gives a 12 by 12 item. A ratio of zero or less counts as 1, which keeps the division valid.
void RotatorGraphicsWidget::onChangeIcon(const QIcon& icon, qreal devicePixelRatio)
{
    icon_ = icon;
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    const QSize size = sizes.isEmpty() ? QSize() : sizes.first();
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const QSizeF shown(std::round(size.width() / ratio), std::round(size.height() / ratio));
    setMinimumSize(shown);
    setMaximumSize(shown);
    update();
}

void RotatorGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF bounds = boundingRect();
    if (hovered_ && hoverBackground_.style() != Qt::NoBrush)
        painter->fillRect(bounds, hoverBackground_);
    const QPixmap picture = icon_.pixmap(QSize(int(bounds.width()), int(bounds.height())), QIcon::Normal, QIcon::Off);
    painter->drawPixmap(bounds.topLeft(), picture);
    if (hovered_ && hoverOverlay_.style() != Qt::NoBrush)
        painter->fillRect(bounds, hoverOverlay_);
}

void RotatorGraphicsWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    rotator_->showMenu(event->widget(), event->screenPos());
}

void RotatorGraphicsWidget::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    hovered_ = true;
    update();
}

void RotatorGraphicsWidget::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    hovered_ = false;
    update();
}

void RotatorGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // With a modifier the press belongs to the item below (selection).
    if (event->modifiers() != Qt::NoModifier) {
        event->ignore();
        return;
    }
    // Accepting the press makes this item the mouse grabber; otherwise the release that does the
    // stepping would go elsewhere.
    event->accept();
}

void RotatorGraphicsWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Dragging off the item before letting go cancels the click.
    if (!mapRectToScene(boundingRect()).contains(event->scenePos()))
        return;
    rotator_->click();
    update();
}

#include "BrowseControlFrame.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

BrowseControlFrame::BrowseControlFrame(QGraphicsItem* parent) : QGraphicsWidget(parent) {}

void BrowseControlFrame::setText(const QString& text)
{
    text_ = text;
    setToolTip(text);
    update();
}

void BrowseControlFrame::setPixmap(const QPixmap& pixmap)
{
    pixmap_ = pixmap;
    update();
}

QSize BrowseControlFrame::pixmapSize() const
{
    const int width = qRound(size().width()) - 10;
    const int height = qRound(size().height()) - 30;
    return width < 5 || height < 5 ? QSize(5, 5) : QSize(width, height);
}

void BrowseControlFrame::setCurrent(bool current)
{
    current_ = current;
    update();
}

void BrowseControlFrame::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF cell = rect().adjusted(3, 3, -3, -3);
    const qreal captionHeight = 16;
    const QRectF picture(cell.left(), cell.top(), cell.width(), std::max<qreal>(0, cell.height() - captionHeight));
    if (pixmap_.isNull()) {
        painter->fillRect(picture, QColor(90, 90, 90));
    } else {
        const QSizeF size = QSizeF(pixmap_.size() / pixmap_.devicePixelRatio()).scaled(picture.size(), Qt::KeepAspectRatio);
        painter->drawPixmap(QRectF(picture.center() - QPointF(size.width() / 2, size.height() / 2), size), pixmap_,
                            QRectF(pixmap_.rect()));
    }
    if (current_) {
        painter->setPen(QPen(QColor(80, 150, 255), 2));
        painter->drawRect(picture.adjusted(-1, -1, 1, 1));
    }
    painter->setPen(QColor(220, 220, 220));
    QFont font = painter->font();
    font.setPixelSize(11);
    painter->setFont(font);
    const QRectF caption(cell.left(), picture.bottom(), cell.width(), captionHeight);
    painter->drawText(caption, Qt::AlignCenter,
                      painter->fontMetrics().elidedText(text_, Qt::ElideRight, int(caption.width())));
}

void BrowseControlFrame::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // Shift would extend a selection, which a grid of one current preset
    // does not have: it changes nothing.
    if (event->modifiers() & Qt::ShiftModifier)
        return;
    if (event->modifiers() & Qt::ControlModifier)
        emit toggleClicked(this);
    else
        emit clicked(this);
}

void BrowseControlFrame::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    event->accept();
    emit contextMenuRequested(this, event->screenPos());
}

void BrowseControlFrame::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    emit activated(this);
}

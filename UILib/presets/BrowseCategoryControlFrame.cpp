#include "BrowseCategoryControlFrame.h"

#include "BrowseControlMaster.h"
#include "StyleManager.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

BrowseCategoryControlFrame::BrowseCategoryControlFrame(BrowseControlMaster* master, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , master_(master)
    , pathColour_(StyleManager::colorOr(QStringLiteral("Text"), QColor(QLatin1String("#d8d8d8"))))
{
    if (master) {
        downArrow_ = master->downArrowPixmap();
        leftArrow_ = master->leftArrowPixmap();
        rightArrow_ = master->rightArrowPixmap();
    }
    setFrameSize(QSizeF(100, 30));
}

void BrowseCategoryControlFrame::setFrameSize(const QSizeF& size)
{
    if (size == frameSize_)
        return;
    frameSize_ = size;
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
    update();
}

void BrowseCategoryControlFrame::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    update();
}

void BrowseCategoryControlFrame::setRevealed(bool revealed)
{
    if (revealed == revealed_)
        return;
    revealed_ = revealed;
    update();
}

void BrowseCategoryControlFrame::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    static const QColor ground = StyleManager::colorOr(QStringLiteral("COLOR12"), QColor(QLatin1String("#464646")));
    const QColor& ink = pathColour_;
    const QRectF area = rect();
    painter->fillRect(area, ground);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ink);
    // The disclosure arrow at the right end: down while open, left while closed.
    const QRectF arrow = disclosureRect();
    const QPointF c = arrow.center();
    const QPixmap& disclosure = revealed_ ? downArrow_ : leftArrow_;
    if (!disclosure.isNull()) {
        const QSizeF shown = disclosure.size() / disclosure.devicePixelRatio();
        painter->drawPixmap(QPointF(c.x() - shown.width() / 2, c.y() - shown.height() / 2), disclosure);
    } else {
        painter->drawPolygon(revealed_ ? QPolygonF({c + QPointF(-4, -2), c + QPointF(4, -2), c + QPointF(0, 3)})
                                       : QPolygonF({c + QPointF(2, -4), c + QPointF(2, 4), c + QPointF(-3, 0)}));
    }
    // The category's path, its levels parted by small right arrows.
    QFont larger = font();
    larger.setPixelSize(QFontInfo(font()).pixelSize() + 4);
    painter->setFont(larger);
    const QFontMetricsF metrics(larger);
    const qreal right = arrow.left() - 4;
    qreal x = 4;
    const QStringList levels = text_.split(QLatin1Char('/'));
    for (int i = 0; i < levels.size() && x < right; ++i) {
        if (i > 0) {
            const qreal y = area.height() / 2;
            if (!rightArrow_.isNull()) {
                const QSizeF shown = rightArrow_.size() / rightArrow_.devicePixelRatio();
                painter->drawPixmap(QPointF(x, y - shown.height() / 2), rightArrow_);
                x += shown.width() + 2;
            } else {
                painter->setPen(Qt::NoPen);
                painter->drawPolygon(QPolygonF({QPointF(x + 3, y - 3), QPointF(x + 3, y + 3), QPointF(x + 7, y)}));
                x += 10;
            }
        }
        const QString shown = metrics.elidedText(levels.at(i), Qt::ElideRight, right - x);
        painter->setPen(ink);
        painter->drawText(QRectF(x, 4, right - x, area.height() - 8), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += metrics.horizontalAdvance(shown);
    }
}

void BrowseCategoryControlFrame::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Taken so that the release, which decides, comes here.
    event->accept();
    doublePress_ = false;
}

void BrowseCategoryControlFrame::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    doublePress_ = true;
}

void BrowseCategoryControlFrame::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    // A double click opens or closes once, on its first click.
    const bool second = doublePress_;
    doublePress_ = false;
    if (second)
        return;
    // Only a plain click let go on the disclosure arrow opens or closes: a
    // right click is for the menu, the title is for reading.
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier
        && disclosureRect().contains(event->pos()))
        emit revealedClicked();
}

QRectF BrowseCategoryControlFrame::disclosureRect() const
{
    // 12 x 20 at the right end, centred between margins of 5.
    const QRectF area = rect();
    return QRectF(area.width() - 20, area.top() + (area.height() - 20) / 2, 12, 20);
}

void BrowseCategoryControlFrame::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // Left accepted: the scene's own menu does not open behind the header's.
    event->accept();
    emit contextMenuRequested(index_, event);
}

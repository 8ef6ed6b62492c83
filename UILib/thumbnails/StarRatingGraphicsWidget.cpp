/*
 * Lets a StarRatingPicker live in a graphics scene. The picker holds the rating and the small,
 * reverse and read-only states and does the painting; the widget passes it mouse and hover events
 * and re-emits its signals. Picker changes that affect the look come back as needsUpdate and
 * trigger a repaint.
 */
#include "StarRatingGraphicsWidget.h"

#include "StarRatingPicker.h"

#include <QGraphicsSceneMouseEvent>

StarRatingGraphicsWidget::StarRatingGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent), picker_(new StarRatingPicker(this))
{
    connect(picker_, &StarRatingPicker::starRatingChanged, this, &StarRatingGraphicsWidget::starRatingChanged);
    connect(picker_, &StarRatingPicker::clicked, this, &StarRatingGraphicsWidget::clicked);
    connect(picker_, &StarRatingPicker::needsUpdate, this, [this] { update(); });
    setAcceptHoverEvents(true);
    fixSize();
}

// Equal minimum and maximum keep layouts from stretching the row: a star size of 16 gives 80 by
// 16. Run it again whenever the star size may change, as setSmall() does.
void StarRatingGraphicsWidget::fixSize()
{
    const int size = picker_->starSize();
    setMinimumSize(5 * size, size);
    setMaximumSize(5 * size, size);
    resize(5 * size, size);
}

int StarRatingGraphicsWidget::starRating() const
{
    return picker_->starRating();
}

void StarRatingGraphicsWidget::setStarRating(int starRating)
{
    picker_->setStarRating(starRating);
}

void StarRatingGraphicsWidget::clearStarRating()
{
    picker_->clearStarRating();
}

void StarRatingGraphicsWidget::setReadOnly(bool readOnly)
{
    if (readOnly == picker_->isReadOnly())
        return;
    picker_->setReadOnly(readOnly);
    setAcceptHoverEvents(!readOnly);
}

void StarRatingGraphicsWidget::setSmall(bool small)
{
    picker_->setSmall(small);
    fixSize();
}

bool StarRatingGraphicsWidget::isReverse() const
{
    return picker_->isReverse();
}

void StarRatingGraphicsWidget::setReverse(bool reverse)
{
    picker_->setReverse(reverse);
}

void StarRatingGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    picker_->paint(painter);
}

void StarRatingGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // An ignored press goes on to the items below, and this widget gets no release for it, so a
    // click with a modifier leaves the rating alone.
    if (event->modifiers() != Qt::NoModifier) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton)
        picker_->press();
}

void StarRatingGraphicsWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        picker_->release();
}

// Move events come while a button is held and hover events while none is, so both must feed the
// picker.
void StarRatingGraphicsWidget::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    picker_->hoverAt(int(event->pos().x()));
}

void StarRatingGraphicsWidget::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    picker_->hoverAt(int(event->pos().x()));
}

void StarRatingGraphicsWidget::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    picker_->leave();
}

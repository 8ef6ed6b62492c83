#include "CategoryObject.h"

#include "SettingsScene.h"

#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace {

constexpr int kHeaderHeight = 22;

} // namespace

CategoryObject::CategoryObject(const QString& name, bool recent) : name_(name), recent_(recent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    // Files dropped on a header are imported.
    setAcceptDrops(true);
}

void CategoryObject::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    if (auto* browser = qobject_cast<SettingsScene*>(scene()))
        browser->takeFileDrag(event);
    else
        event->ignore();
}

void CategoryObject::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    if (auto* browser = qobject_cast<SettingsScene*>(scene()))
        browser->dropFiles(event);
}

QRectF CategoryObject::boundingRect() const
{
    return QRectF(0, 0, width_, kHeaderHeight);
}

void CategoryObject::setWidth(qreal width)
{
    prepareGeometryChange();
    width_ = width;
}

void CategoryObject::setExpanded(bool expanded)
{
    if (animation_)
        animation_->stop();
    direction_ = 0;
    tileScale_ = expanded ? 1 : kCollapsedScale;
    if (expanded_ == expanded)
        return;
    expanded_ = expanded;
    update();
    emit toggled(expanded_);
}

void CategoryObject::toggle()
{
    // A toggle during the animation turns back from where it is.
    const qreal from = tileScale_;
    if (animation_)
        animation_->stop();
    expanded_ = !expanded_;
    direction_ = expanded_ ? 1 : -1;
    const qreal to = expanded_ ? 1 : kCollapsedScale;
    update();
    emit toggled(expanded_);
    auto* animation = new QVariantAnimation(this);
    animation_ = animation;
    animation->setDuration(200);
    animation->setStartValue(from);
    animation->setEndValue(to);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        tileScale_ = value.toReal();
        emit tileScaleChanged(tileScale_);
    });
    connect(animation, &QVariantAnimation::finished, this, [this, to] {
        tileScale_ = to;
        direction_ = 0;
        emit tileScaleChanged(tileScale_);
        emit animationEnded();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CategoryObject::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->fillRect(boundingRect(), QColor(50, 50, 50));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(200, 200, 200));
    const qreal y = kHeaderHeight / 2.0;
    // A disclosure triangle: down while open, right while collapsed.
    const QPolygonF arrow = expanded_ ? QPolygonF({QPointF(6, y - 3), QPointF(14, y - 3), QPointF(10, y + 3)})
                                      : QPolygonF({QPointF(7, y - 4), QPointF(13, y), QPointF(7, y + 4)});
    painter->drawPolygon(arrow);
    painter->setPen(QColor(220, 220, 220));
    QFont font = painter->font();
    font.setPixelSize(12);
    font.setBold(true);
    painter->setFont(font);
    painter->drawText(QRectF(20, 0, width_ - 24, kHeaderHeight), Qt::AlignVCenter | Qt::AlignLeft, name_);
}

void CategoryObject::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
}

void CategoryObject::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (boundingRect().contains(event->pos()))
        toggle();
}

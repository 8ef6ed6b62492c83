/*
 * Draws a category's header row and keeps its open or closed state in step with tileScale_, the
 * scale its tiles follow. setExpanded and restoreExpanded change both at once, while toggle
 * animates the scale; each stops a running animation first, so two never write tileScale_
 * together. Listeners follow through toggled, tileScaleChanged and animationEnded. A left press
 * and release inside headerFrame lead to toggle, and file drags are handed on to the
 * SettingsScene.
 */
#include "CategoryObject.h"

#include "HiDpiPixmap.h"
#include "SettingsScene.h"
#include "StyleManager.h"

#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPainter>

namespace {

constexpr int kHeaderHeight = 22;
constexpr int kTitleX = 20;
constexpr QPointF kArrowAt(6, 4);

// The disclosure arrow, pointing down; turned a quarter left while closed.
const QPixmap& branchArrow()
{
    // Loaded at first use, because a QPixmap needs the application object to exist.
    static const QPixmap arrow = loadHiDpiPixmap(QStringLiteral(":/res/branch-open.png"));
    return arrow;
}

// The titles' and the hover frame's colours, looked up once.
const QColor& titleColour()
{
    static const QColor colour = StyleManager::colorOr(QStringLiteral("Text"), QColor(QLatin1String("#d8d8d8")));
    return colour;
}

const QColor& frameColour()
{
    static const QColor colour = StyleManager::colorOr(QStringLiteral("COLOR12"), QColor(QLatin1String("#464646")));
    return colour;
}

} // namespace

CategoryObject::CategoryObject(const QString& name, bool recent) : name_(name), recent_(recent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    // Reached by Tab; a click does not keep the focus (focusInEvent).
    setFlag(ItemIsFocusable);
    // Files dropped on a header are imported.
    setAcceptDrops(true);
}

void CategoryObject::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    // In a scene of another kind the drag is refused.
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
    // Must come before width_ changes: boundingRect is computed from it, and the scene has to
    // index and repaint the old area too.
    prepareGeometryChange();
    width_ = width;
}

// Even when the state is unchanged, a running animation is stopped and the scale jumps to its end
// value; toggled is emitted only on a real change. Stopping early does not emit finished, so
// animationEnded does not follow.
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

void CategoryObject::restoreExpanded(bool expanded)
{
    if (animation_)
        animation_->stop();
    direction_ = 0;
    expanded_ = expanded;
    tileScale_ = expanded ? 1 : kCollapsedScale;
    update();
}

qreal CategoryObject::headerHeight() const
{
    const QPixmap& arrow = branchArrow();
    // The pixmap's height is in device pixels; an arrow 32 pixels high at ratio 2 counts as 16
    // here.
    const qreal arrowHeight = arrow.height() / arrow.devicePixelRatio();
    return arrowHeight + QFontMetricsF(scene() ? scene()->font() : QFont()).height();
}

// expanded_ and direction_ switch at the start, so isExpanded already gives the new state while
// the tiles still move. A click when the scale is 0.4 on the way open animates from 0.4 back to
// kCollapsedScale, again over the full 200 ms.
void CategoryObject::toggle()
{
    // A toggle during the animation turns back from where it is.
    qreal from = tileScale_;
    if (animation_)
        animation_->stop();
    expanded_ = !expanded_;
    direction_ = expanded_ ? 1 : -1;
    // An opening category shows its tiles from the first frame on.
    if (expanded_ && from <= kCollapsedScale) {
        from = 0.01;
        tileScale_ = from;
        emit tileScaleChanged(tileScale_);
    }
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
        // The arrow turns with the tiles.
        update();
        emit tileScaleChanged(tileScale_);
    });
    // Sets the exact end value and clears direction_ before signalling, so listeners to
    // animationEnded find the header at rest.
    connect(animation, &QVariantAnimation::finished, this, [this, to] {
        tileScale_ = to;
        direction_ = 0;
        update();
        emit tileScaleChanged(tileScale_);
        emit animationEnded();
    });
    // The animation deletes itself once stopped; animation_ is a QPointer and turns null then,
    // which the checks before stop() rely on.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QString CategoryObject::shownTitle(const QFont& font) const
{
    // With a width of 300 the name gets 300 - 20 - 4 = 276 pixels; a header narrower than 24 gets
    // 0 instead of a negative width.
    return QFontMetrics(font).elidedText(name_, Qt::ElideMiddle, qMax(0, int(width_) - kTitleX - 4));
}

void CategoryObject::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPixmap& arrow = branchArrow();
    const QSizeF arrowSize = QSizeF(arrow.size()) / arrow.devicePixelRatio();
    const QRectF arrowRect(kArrowAt, arrowSize);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the arrow's centre so that it turns in place; the pixmap is then drawn
    // half its size up and left of that point.
    painter->translate(arrowRect.center());
    // Scale 1 gives 0 degrees, 0.5 gives -45, and kCollapsedScale practically -90.
    painter->rotate(tileScale_ * 90 - 90);
    painter->drawPixmap(QPointF(-arrowSize.width() / 2, -arrowSize.height() / 2), arrow);
    painter->restore();
    if (hovered_) {
        painter->setPen(frameColour());
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(headerFrame());
    }
    painter->setPen(hovered_ ? QColor(Qt::white) : titleColour());
    painter->drawText(QRectF(kTitleX, 0, width_ - kTitleX, kHeaderHeight), Qt::AlignVCenter | Qt::AlignLeft,
                      shownTitle(painter->font()));
}

void CategoryObject::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    hovered_ = true;
    update();
}

void CategoryObject::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    hovered_ = false;
    update();
}

QRectF CategoryObject::headerFrame() const
{
    // From the arrow's corner across the title.
    const int titleHeight = QFontMetrics(scene() ? scene()->font() : QFont()).height();
    // At width 300 the frame runs from x 6.5 to 299.5, so it stays within boundingRect.
    return QRectF(kArrowAt.x() + 0.5, kArrowAt.y() - 0.5, width_ - kArrowAt.x() - 1, titleHeight + 2);
}

void CategoryObject::focusInEvent(QFocusEvent* event)
{
    // Only the keyboard's way round the browser leaves the focus on a
    // header; a click must not take it from the view's keys.
    if (event->reason() != Qt::OtherFocusReason && event->reason() != Qt::TabFocusReason && scene())
        scene()->setFocusItem(nullptr, Qt::OtherFocusReason);
    QGraphicsObject::focusInEvent(event);
}

void CategoryObject::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Outside the frame the base class ignores the press, as the item is neither movable nor
    // selectable, and no release comes here.
    if (headerFrame().contains(event->pos()))
        event->accept();
    else
        QGraphicsObject::mousePressEvent(event);
}

void CategoryObject::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // The release is tested again, so dragging off the header before letting go does not toggle.
    if (headerFrame().contains(event->pos()))
        toggle();
}

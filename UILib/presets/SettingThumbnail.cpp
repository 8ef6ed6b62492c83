#include "SettingThumbnail.h"

#include "PresetDragData.h"
#include "SettingsScene.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QWidget>

namespace {

constexpr int kCaptionHeight = 20;
constexpr int kNameRowHeight = 19;

} // namespace

SettingThumbnail::SettingThumbnail(SettingsScene* scene, const QString& settingId, const QString& name, bool user)
    : browser_(scene), settingId_(settingId), name_(name), user_(user)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setToolTip(name);
}

QRectF SettingThumbnail::boundingRect() const
{
    if (namesOnly_)
        return QRectF(0, 0, size_.width(), kNameRowHeight);
    return QRectF(0, 0, size_.width(), size_.height() + kCaptionHeight);
}

void SettingThumbnail::setTileSize(const QSize& size, bool namesOnly)
{
    if (size == size_ && namesOnly == namesOnly_)
        return;
    prepareGeometryChange();
    size_ = size;
    namesOnly_ = namesOnly;
}

void SettingThumbnail::setUnreadable(bool unreadable)
{
    unreadable_ = unreadable;
    setToolTip(unreadable ? QObject::tr("The preset '%1' could not be read.").arg(name_) : name_);
    update();
}

void SettingThumbnail::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void SettingThumbnail::setBusyIndicator(QGraphicsPixmapItem* indicator)
{
    if (busy_ == indicator)
        return;
    delete busy_;
    busy_ = indicator;
}

void SettingThumbnail::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QColor text = unreadable_ ? QColor(128, 128, 128) : QColor(230, 230, 230);
    QRectF caption;
    if (namesOnly_) {
        caption = QRectF(4, 0, size_.width() - 4, kNameRowHeight);
    } else {
        const QRectF tile(0, 0, size_.width(), size_.height());
        if (!image_.isNull() && !unreadable_) {
            painter->drawImage(tile, image_);
        } else {
            // The placeholder until the preset is rendered on the image.
            painter->fillRect(tile, unreadable_ ? QColor(60, 60, 60) : QColor(90, 90, 90));
            painter->setPen(QColor(120, 120, 120));
            painter->drawRect(tile.adjusted(0, 0, -1, -1));
        }
        caption = QRectF(0, size_.height(), size_.width(), kCaptionHeight);
    }
    painter->setPen(text);
    QFont font = painter->font();
    font.setPixelSize(11);
    painter->setFont(font);
    painter->drawText(caption, Qt::AlignVCenter | (namesOnly_ ? Qt::AlignLeft : Qt::AlignHCenter),
                      painter->fontMetrics().elidedText(name_, Qt::ElideRight, int(caption.width())));
}

void SettingThumbnail::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    pressed_ = true;
    pressAt_ = event->screenPos();
    event->accept();
}

void SettingThumbnail::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!pressed_ || (event->screenPos() - pressAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    pressed_ = false;
    QWidget* source = event->widget();
    auto* drag = new QDrag(source ? static_cast<QObject*>(source) : static_cast<QObject*>(this));
    drag->setMimeData(PresetDragData::mimeData(settingId_));
    drag->exec(Qt::CopyAction);
}

void SettingThumbnail::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!pressed_)
        return;
    pressed_ = false;
    if (boundingRect().contains(event->pos()) && browser_)
        browser_->setCurrentSetting(settingId_, false, false, true);
}

void SettingThumbnail::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    if (browser_)
        browser_->startHoverPreview(settingId_);
}

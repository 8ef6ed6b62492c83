#include "SettingThumbnail.h"

#include "Analytics.h"
#include "AppEnvironment.h"
#include "FourCharCode.h"
#include "HiDpiPixmap.h"
#include "PresetDragData.h"
#include "SettingsManager.h"
#include "SettingsScene.h"
#include "StyleManager.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <atomic>

namespace {

constexpr int kCaptionHeight = 20;
constexpr int kNameRowHeight = 19;
constexpr int kStarSize = 14;
// The launch as a host's plug-in, which makes no virtual copies.
constexpr int kPluginLaunchMode = 3;

// The star's pictures, loaded once: favourite or not, hovered or not.
const QPixmap& starPicture(bool favourite, bool hovered)
{
    static const QPixmap pictures[4] = {
        loadHiDpiPixmap(QStringLiteral(":/res/favorite-no.png")),
        loadHiDpiPixmap(QStringLiteral(":/res/favorite-no-hover.png")),
        loadHiDpiPixmap(QStringLiteral(":/res/favorite-yes.png")),
        loadHiDpiPixmap(QStringLiteral(":/res/favorite-yes-hover.png")),
    };
    return pictures[(favourite ? 2 : 0) + (hovered ? 1 : 0)];
}

} // namespace

SettingThumbnail::SettingThumbnail(SettingsScene* scene, const QString& settingId, const QString& name, bool user)
    : browser_(scene), settingId_(settingId), name_(name), user_(user)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    // Files dropped here are imported; presets are not taken.
    setAcceptDrops(true);
    setDescription(QString());
}

void SettingThumbnail::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    if (browser_)
        browser_->takeFileDrag(event);
    else
        event->ignore();
}

void SettingThumbnail::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    if (browser_)
        browser_->dropFiles(event);
}

quint64 SettingThumbnail::nextGeneration()
{
    static std::atomic<quint64> count{0};
    generation_ = ++count;
    return generation_;
}

void SettingThumbnail::setDescription(const QString& text)
{
    description_ = text;
    if (unreadable_)
        return;
    presetToolTip_ = text.isEmpty() ? name_ : QStringLiteral("%1 \n\n%2").arg(name_, text);
    updateToolTip();
}

void SettingThumbnail::updateToolTip()
{
    if (unreadable_)
        setToolTip(QObject::tr("The preset '%1' could not be read.").arg(name_));
    else if (starHovered_)
        setToolTip(isFavourite() ? QObject::tr("Remove this preset from favorites")
                                 : QObject::tr("Add this preset to favorites"));
    else
        setToolTip(presetToolTip_);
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
    updateToolTip();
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
    // Looked up once for every tile.
    static const QColor textColour = StyleManager::colorOr(QStringLiteral("Text"), QColor(QLatin1String("#d8d8d8")));
    static const QColor frameColour = StyleManager::colorOr(QStringLiteral("COLOR1"), QColor(QLatin1String("#111111")));
    static const QBrush transparency(QPixmap(QStringLiteral(":/res/transparencygrid.png")));
    const QColor text = unreadable_ ? QColor(128, 128, 128) : textColour;
    QRectF caption;
    if (namesOnly_) {
        caption = QRectF(40, 0, size_.width() - 40, kNameRowHeight);
        // A name row has no picture to show the pointer over it: a frame does.
        if (hovered_) {
            static const QColor hoverColour = StyleManager::colorOr(QStringLiteral("COLOR12"), QColor(QLatin1String("#464646")));
            painter->setPen(hoverColour);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(boundingRect().adjusted(1.5, 0.5, -0.5, -1.5));
        }
    } else {
        const QRectF tile(0, 0, size_.width(), size_.height());
        painter->fillRect(tile, frameColour);
        const QRectF inside = tile.adjusted(1, 1, -1, -1);
        if (!image_.isNull() && !unreadable_) {
            // What the preset leaves see-through shows as such.
            if (image_.hasAlphaChannel())
                painter->fillRect(inside, transparency);
            painter->drawImage(inside, image_);
        } else {
            // The placeholder until the preset is rendered on the image.
            painter->fillRect(inside, unreadable_ ? QColor(60, 60, 60) : QColor(90, 90, 90));
        }
        // The caption row starts 3 below the picture; its text keeps 3 more
        // above and below.
        caption = QRectF(0, size_.height() + 6, size_.width(), kCaptionHeight - 6);
    }
    if (isStarShown())
        painter->drawPixmap(starRect().topLeft(), starPicture(isFavourite(), starHovered_));
    // A category opening or closing shows no names while its tiles are
    // still specks.
    if (scale() <= 0.1)
        return;
    painter->setPen(text);
    QFont font = painter->font();
    // Captions are two pixels smaller than the panel's text.
    if (!namesOnly_) {
        if (font.pixelSize() > 0)
            font.setPixelSize(qMax(1, font.pixelSize() - 2));
        else
            font.setPointSizeF(qMax(1.0, font.pointSizeF() - 1.5));
    }
    painter->setFont(font);
    painter->drawText(caption, Qt::AlignVCenter | (namesOnly_ ? Qt::AlignLeft : Qt::AlignHCenter),
                      painter->fontMetrics().elidedText(name_, Qt::ElideMiddle, int(caption.width())));
}

bool SettingThumbnail::isFavourite() const
{
    return data(fourCharCode("favs")).toBool();
}

void SettingThumbnail::setFavourite(bool favourite)
{
    if (data(fourCharCode("favs")).isValid() && favourite == isFavourite())
        return;
    setData(fourCharCode("favs"), favourite);
    // The star and its tip follow.
    updateToolTip();
    update();
}

bool SettingThumbnail::isStarShown() const
{
    // A favourite shows its star; any other preset only while hovered, and
    // the recently used copies never. While its category opens or closes
    // the star is left out rather than shrunk with the tile.
    if (data(fourCharCode("recs")).toBool() || !qFuzzyCompare(scale(), 1.0))
        return false;
    return isFavourite() || hovered_;
}

QRectF SettingThumbnail::clickArea() const
{
    // The picture; a name row whole. The caption under a picture is not
    // part of it.
    if (namesOnly_)
        return boundingRect();
    return QRectF(0, 0, size_.width(), size_.height());
}

QRectF SettingThumbnail::starRect() const
{
    if (namesOnly_)
        return QRectF(4, -1, kStarSize, kStarSize);
    // Its top-right corner on the tile's.
    return QRectF(size_.width() - kStarSize, 0, kStarSize, kStarSize);
}

void SettingThumbnail::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // A press on the star never starts a drag nor applies the preset.
    pressedOnStar_ = event->button() == Qt::LeftButton && !data(fourCharCode("recs")).toBool()
                     && starRect().contains(event->pos());
    if (pressedOnStar_) {
        event->accept();
        return;
    }
    // A press on the caption is the scene's, as one between the tiles.
    if (!clickArea().contains(event->pos())) {
        event->ignore();
        return;
    }
    pressed_ = true;
    pressAt_ = event->screenPos();
    event->accept();
}

void SettingThumbnail::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!pressed_ || !(event->buttons() & Qt::LeftButton) || event->modifiers() != Qt::NoModifier
        || (event->screenPos() - pressAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    pressed_ = false;
    // The hovered preset is not to stay on the image while it travels.
    if (browser_)
        browser_->endHoverPreview();
    QWidget* source = event->widget();
    auto* drag = new QDrag(source ? static_cast<QObject*>(source) : static_cast<QObject*>(this));
    drag->setMimeData(PresetDragData::mimeData(settingId_));
    drag->setPixmap(dragPixmap());
    // Run once this handler has returned, so the scene is done with the
    // move; the drag goes when it ends.
    QTimer::singleShot(0, drag, [drag] {
        drag->exec(Qt::MoveAction);
        drag->deleteLater();
    });
}

QPixmap SettingThumbnail::dragPixmap() const
{
    static const QColor back = StyleManager::colorOr(QStringLiteral("COLOR12"), QColor(0x46, 0x46, 0x46));
    static const QColor text = StyleManager::colorOr(QStringLiteral("Action"), QColor(0x3d, 0x8e, 0xe8));
    // A strip with the picture at its left and the name beside it.
    QPixmap strip(100, 24);
    strip.fill(back);
    QPainter painter(&strip);
    if (!image_.isNull()) {
        QImage picture = image_;
        picture.setDevicePixelRatio(1);
        if (picture.height() > 24)
            picture = picture.scaled(24, 24, Qt::KeepAspectRatio, Qt::FastTransformation);
        painter.drawImage(QPoint(11 - (picture.width() - 1) / 2, 11 - (picture.height() - 1) / 2), picture);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(text);
    painter.drawText(QRect(28, 0, 70, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(name_, Qt::ElideRight, 70));
    return strip;
}

void SettingThumbnail::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (pressedOnStar_) {
        pressedOnStar_ = false;
        if (starRect().contains(event->pos()) && browser_)
            browser_->toggleFavorite(settingId_);
        updateToolTip();
        update();
        return;
    }
    if (!pressed_)
        return;
    pressed_ = false;
    if (clickArea().contains(event->pos()))
        choose(event->modifiers());
}

void SettingThumbnail::choose(Qt::KeyboardModifiers modifiers)
{
    if (!browser_)
        return;
    // The preview area compares auditioned presets: the click adds this one
    // there and leaves the image's edit alone.
    if (browser_->isAuditioning()) {
        emit browser_->startAudition(settingId_);
        return;
    }
    // Alt adds a layer first; window managers often take Alt-click, so the
    // menu offers "New Layer with Preset" too.
    if (modifiers & Qt::AltModifier)
        emit browser_->appendLayer();
    apply();
}

void SettingThumbnail::apply()
{
    if (!browser_)
        return;
    if (Analytics* analytics = Analytics::instance())
        analytics->trackEventText(QStringLiteral("Rendering Presets"), QStringLiteral("Rendering Preset Clicked"),
                                  QStringLiteral("%1 > %2").arg(browser_->categoryNameOf(settingId_), name_));
    browser_->setCurrentSetting(settingId_, false, false, true);
}

void SettingThumbnail::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    const bool overStar = !data(fourCharCode("recs")).toBool() && starRect().contains(event->pos());
    if (overStar == starHovered_)
        return;
    starHovered_ = overStar;
    updateToolTip();
    update(starRect());
}

void SettingThumbnail::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    hovered_ = false;
    starHovered_ = false;
    updateToolTip();
    update();
}

void SettingThumbnail::fillContextMenu(QMenu& menu)
{
    menu.setObjectName(QStringLiteral("presetMenu"));
    menuActions_ = MenuActions();
    const bool recent = data(fourCharCode("recs")).toBool();
    if (user_ || recent) {
        if (!recent) {
            menuActions_.remove = menu.addAction(QObject::tr("Delete"));
            menu.addSeparator();
            menuActions_.edit = menu.addAction(QObject::tr("Edit Name, Category, or Description"));
        }
        menuActions_.exportFile = menu.addAction(QObject::tr("Export"));
    } else {
        menuActions_.saveToUser = menu.addAction(QObject::tr("Save to User Preset"));
    }
    const bool renderable = browser_ && browser_->canRender();
    menuActions_.newLayer = menu.addAction(QObject::tr("New Layer with Preset"));
    if (AppEnvironment::instance().launchMode() != kPluginLaunchMode)
        menuActions_.virtualCopy = menu.addAction(QObject::tr("New Virtual Copy with Preset"));
    menuActions_.audition = menu.addAction(QObject::tr("Audition Preset"));
    for (QAction* trying : {menuActions_.newLayer, menuActions_.virtualCopy, menuActions_.audition})
        if (trying)
            trying->setEnabled(renderable);
}

void SettingThumbnail::runMenuAction(QAction* chosen)
{
    SettingsManager* library = browser_ ? browser_->library() : nullptr;
    // Recognised by the action itself, never by its translated text.
    if (!chosen || !browser_) {
        return;
    } else if (chosen == menuActions_.remove) {
        browser_->requestDeleteSetting(settingId_);
    } else if (chosen == menuActions_.saveToUser && library) {
        library->saveToUserPreset(settingId_);
    } else if (chosen == menuActions_.edit && library) {
        library->editSetting(settingId_);
    } else if (chosen == menuActions_.exportFile && library) {
        library->exportSetting(settingId_);
    } else if (chosen == menuActions_.newLayer) {
        emit browser_->appendLayer();
        browser_->setCurrentSetting(settingId_, false, true, false);
    } else if (chosen == menuActions_.virtualCopy) {
        emit browser_->settingsChosenForItems(QSet<QString>{settingId_}, true);
    } else if (chosen == menuActions_.audition) {
        emit browser_->startAudition(settingId_);
    }
}

void SettingThumbnail::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    QMenu menu(event->widget());
    fillContextMenu(menu);
    // The tile may go while the menu runs (a library rescan).
    QPointer<SettingThumbnail> self(this);
    QAction* chosen = menu.exec(event->screenPos());
    if (self)
        runMenuAction(chosen);
    event->accept();
}

void SettingThumbnail::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    hovered_ = true;
    update();
    if (browser_)
        browser_->startHoverPreview(settingId_);
}

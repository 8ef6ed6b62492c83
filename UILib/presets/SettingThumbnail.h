#pragma once

#include <QGraphicsObject>
#include <QImage>
#include <QPixmap>
#include <QVariant>

class QAction;
class QGraphicsPixmapItem;
class QMenu;
class SettingsScene;

// One preset of the browser: a tile with the preset's name below it. Until
// the preset is rendered on the current image the tile is a placeholder;
// a preset whose file does not read is drawn greyed out.
class SettingThumbnail : public QGraphicsObject
{
    Q_OBJECT

public:
    SettingThumbnail(SettingsScene* scene, const QString& settingId, const QString& name, bool user);

    QRectF boundingRect() const override;
    // A click on this tile: shown in the audition, or applied (with Alt on
    // a new layer).
    void choose(Qt::KeyboardModifiers modifiers);
    // The preset made current and applied, and the click counted.
    void apply();
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QString settingId() const { return settingId_; }
    QString name() const { return name_; }
    bool isUser() const { return user_; }
    // The library's text for the preset, shown in the tool tip and searched.
    QString description() const { return description_; }
    void setDescription(const QString& text);
    void setTileSize(const QSize& size, bool namesOnly);
    QSize tileSize() const { return size_; }
    void setUnreadable(bool unreadable);
    bool isUnreadable() const { return unreadable_; }
    void setImage(const QImage& image);
    bool hasImage() const { return !image_.isNull(); }
    // A new number with every request for a new picture, drawn from one
    // count for every tile: a result carrying another number is stale, also
    // one of an earlier tile that stood for the same setting.
    quint64 generation() const { return generation_; }
    quint64 nextGeneration();

    // Render state: a request is out; the rendered picture no longer fits
    // (new image or size); the plain image is to be shown until it does.
    bool isRenderPending() const { return renderPending_; }
    void setRenderPending(bool pending) { renderPending_ = pending; }
    bool needsRender() const { return needsRender_; }
    void setNeedsRender(bool needs) { needsRender_ = needs; }
    bool needsPlainImage() const { return needsPlainImage_; }
    void setNeedsPlainImage(bool needs) { needsPlainImage_ = needs; }
    void showPlainImage()
    {
        needsRender_ = true;
        needsPlainImage_ = true;
    }
    QImage image() const { return image_; }
    bool isNamesOnly() const { return namesOnly_; }
    // The identifier the outstanding request was sent with.
    QVariant requestId() const { return requestId_; }
    void setRequestId(const QVariant& id) { requestId_ = id; }
    // The spinning picture shown while the render is out; null when none.
    QGraphicsPixmapItem* busyIndicator() const { return busy_; }
    void setBusyIndicator(QGraphicsPixmapItem* indicator);

    bool isFavourite() const;
    void setFavourite(bool favourite);
    // Where the favourite star sits, in the tile's coordinates.
    QRectF starRect() const;
    // The star is drawn now.
    bool isStarShown() const;
    // Where a click chooses the preset, in the tile's coordinates.
    QRectF clickArea() const;
    // The preset's menu: what the library can do with it and trying it on
    // the image. The chosen action is carried out by runMenuAction.
    void fillContextMenu(QMenu& menu);
    void runMenuAction(QAction* chosen);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    // What the pointer carries in a drag: the picture and the name.
    QPixmap dragPixmap() const;
    // Over the star the tip says what a click on it does; elsewhere it
    // tells of the preset.
    void updateToolTip();
    SettingsScene* browser_;
    QString settingId_;
    QString name_;
    QString description_;
    bool user_;
    QSize size_{100, 75};
    bool namesOnly_ = false;
    bool unreadable_ = false;
    QImage image_;
    quint64 generation_ = 0;
    bool renderPending_ = false;
    bool needsRender_ = true;
    bool needsPlainImage_ = true;
    QVariant requestId_;
    QGraphicsPixmapItem* busy_ = nullptr;
    QPointF pressAt_;
    bool pressed_ = false;
    bool pressedOnStar_ = false;
    bool hovered_ = false;
    bool starHovered_ = false;
    QString presetToolTip_;
    struct MenuActions
    {
        QAction* remove = nullptr;
        QAction* edit = nullptr;
        QAction* exportFile = nullptr;
        QAction* saveToUser = nullptr;
        QAction* newLayer = nullptr;
        QAction* virtualCopy = nullptr;
        QAction* audition = nullptr;
    } menuActions_;
};

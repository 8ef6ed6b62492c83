#pragma once

#include <QBrush>
#include <QGraphicsWidget>
#include <QIcon>

class RotatorButton;

// A rotator's picture as a graphics-scene item (the library grid's flag and
// colour-label pickers): a left click inside the item steps to the next
// state, the context menu offers all of them, and a press with a modifier
// passes on to the items below. Hover brushes, once set, light it up.
class RotatorGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT

public:
    explicit RotatorGraphicsWidget(QGraphicsItem* parent = nullptr);

    RotatorButton* rotator() const { return rotator_; }
    QIcon icon() const { return icon_; }
    bool isHovered() const { return hovered_; }
    void setNotifyUnchanged(bool notify);
    // Small pictures (12 px) for the grid's small layout; the item shrinks.
    void setUseSmallIcons(bool useSmall);
    // Either turns on hover events; until then hovering draws nothing.
    void setHoverBackgroundBrush(const QBrush& brush);
    void setHoverOverlayBrush(const QBrush& brush);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void onChangeIcon(const QIcon& icon, qreal devicePixelRatio);

    RotatorButton* rotator_;
    QIcon icon_;
    QBrush hoverBackground_;
    QBrush hoverOverlay_;
    bool hovered_ = false;
};

#pragma once

#include <QGraphicsObject>
#include <QPen>

class AntialiasedGraphicsPathItem;
class QGraphicsSceneContextMenuEvent;
class QTimer;

// One region of a spot fix on the preview, the target (where the stroke
// lies) or the source (where its pixels come from): a black outline under a
// white dashed one whose dashes march while the region is active. Presses,
// drags and clicks on it become signals carrying its layer index; the region
// holds no spot data. Item coordinates are image pixels.
class SpotRegionGraphicsObject : public QGraphicsObject
{
    Q_OBJECT

public:
    SpotRegionGraphicsObject(bool isTarget, QGraphicsItem* parent = nullptr);

    void setPath(const QPainterPath& path);
    QPainterPath path() const;
    void setActive(bool active);
    // Shown only while both the layer and the show-regions policy allow it.
    void setLayerShown(bool shown);
    void setPolicyShown(bool shown);
    void setInteractive(bool interactive);
    void setMarchForward(bool forward) { marchForward = forward; }
    void setIndex(int layer) { index = layer; }
    void setShowDebugFrame(bool show);

    bool isTarget() const { return target; }
    bool showsDebugFrame() const { return showDebugFrame; }
    int layerIndex() const { return index; }
    bool isLayerShown() const { return layerShown; }
    bool isPolicyShown() const { return policyShown; }
    bool isActive() const { return active; }
    bool isMarchForward() const { return marchForward; }
    bool isInteractive() const { return interactive; }
    bool isMarching() const;
    const QPen& outlinePenInUse() const { return outlinePen; }
    const QPen& dashPenInUse() const { return dashPen; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void hoverEnter(int index);
    void hoverLeave(int index);
    void moveBegin(int index, const QPointF& scenePos);
    void move(int index, const QPointF& scenePos);
    void moveEnd(int index, const QPointF& scenePos);
    void clicked(int index);
    void contextMenu(int index, QGraphicsSceneContextMenuEvent* event);
    void pathChanged();

public slots:
    void march();

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    void updateShown();

    QPen outlinePen;
    QPen dashPen;
    AntialiasedGraphicsPathItem* outlineItem;
    AntialiasedGraphicsPathItem* dashItem;
    QTimer* marchTimer;
    bool target;
    bool showDebugFrame = false;
    int index = -1;
    bool layerShown = true;
    bool policyShown = true;
    bool active = false;
    bool marchForward = false;
    bool interactive = true;
    bool pressed = false;
    QPointF pressPos;
    QPointF pressScenePos;
    bool dragging = false;
};

#pragma once

#include <QGraphicsObject>
#include <QPointF>

class QBrush;
class QPixmap;
class ThumbnailControlFrame;
class ThumbnailModel;

// The scene item of one thumbnail tile: it paints its bound model (the
// background with the colour-label tint, the framed image, the cut marking,
// video strips, the alignment grid and the rejected veil), carries the
// model's overlay frame, and turns gestures into selection, activation and
// drag signals. Cells are pooled by their group; a cell waiting in the pool
// has the index -1, and one that is not attached paints nothing and ignores
// the mouse.
class ThumbnailGraphicsWidget : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit ThumbnailGraphicsWidget(QGraphicsItem* parent = nullptr);

    void setTransparencyBrush(const QBrush* brush) { m_transparencyBrush = brush; }
    const QBrush* transparencyBrush() const { return m_transparencyBrush; }
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    QSizeF size() const { return m_size; }
    // Moves to the rectangle's corner; resizes only when the size differs.
    void setGeometry(const QRectF& rect);

    void attach(ThumbnailModel* model, ThumbnailControlFrame* frame);
    ThumbnailControlFrame* detach();
    bool isAttached() const { return m_attached; }
    ThumbnailModel* model() const { return m_model; }
    ThumbnailControlFrame* controlFrame() const { return m_controlFrame; }
    // Where a scene point lies on the drawn image: (0, 0) its top left,
    // (1, 1) its bottom right; (0.5, 0.5) without an image.
    QPointF relativeImagePosition(const QPointF& scenePos) const;
    // Whether the transform panel is open, for the alignment grid of the current item.
    static void setAlignmentGridShown(bool shown);
    static bool isAlignmentGridShown();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void clickCurrent();
    void toggleSelection();
    void extendSelection();
    void activated();
    void startDrag(ThumbnailModel* thumbnailModel);

public slots:
    void onImageChanged();
    void doUpdate();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    static void drawCornerBadge(QPainter* painter, const QRectF& image, const QPixmap& badge);

    QSizeF m_size{-1, -1};
    bool m_attached = false;
    ThumbnailModel* m_model = nullptr;
    const QBrush* m_transparencyBrush = nullptr;
    ThumbnailControlFrame* m_controlFrame = nullptr;
    int m_index = -1;
    QPointF m_pressPos{0, 0};
    bool m_doubleClicked = false;
};

#pragma once

#include <QGraphicsObject>

class QBrush;

// The scene item of one thumbnail tile. Cells are pooled by their group:
// the group gives each its transparency brush, index and geometry; a cell
// waiting in the pool has the index -1.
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

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QSizeF m_size{-1, -1};
    const QBrush* m_transparencyBrush = nullptr;
    int m_index = -1;
};

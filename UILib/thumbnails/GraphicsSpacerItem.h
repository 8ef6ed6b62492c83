#pragma once

#include <QGraphicsItem>
#include <QGraphicsLayoutItem>

// An invisible placeholder in graphics layouts: it takes the place and size
// the layout gives it, and its child items move with it.
class GraphicsSpacerItem : public QGraphicsItem, public QGraphicsLayoutItem
{
public:
    explicit GraphicsSpacerItem(QGraphicsItem* parent = nullptr);
    ~GraphicsSpacerItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void setGeometry(const QRectF& rect) override;

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint) const override;

private:
    QSizeF m_size{-1, -1};
};

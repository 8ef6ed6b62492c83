#pragma once

#include <QGraphicsPathItem>

// A path item that always paints antialiased.
class AntialiasedGraphicsPathItem : public QGraphicsPathItem
{
public:
    explicit AntialiasedGraphicsPathItem(QGraphicsItem* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

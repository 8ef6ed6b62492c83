#pragma once

#include <QGraphicsObject>

// The header row of one category of the preset browser; a click expands or
// collapses the category.
class CategoryObject : public QGraphicsObject
{
    Q_OBJECT

public:
    CategoryObject(const QString& name, bool recent);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QString name() const { return name_; }
    bool isRecent() const { return recent_; }
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    void setWidth(qreal width);

signals:
    void toggled(bool expanded);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QString name_;
    bool recent_;
    bool expanded_ = true;
    qreal width_ = 300;
};

#pragma once

#include <QGraphicsWidget>
#include <QPersistentModelIndex>
#include <QPixmap>

// The header of one category of a preset grid; a click opens or closes it.
class BrowseCategoryControlFrame : public QGraphicsWidget
{
    Q_OBJECT

public:
    explicit BrowseCategoryControlFrame(QGraphicsItem* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setIndex(const QModelIndex& index) { index_ = index; }
    QModelIndex index() const { return index_; }
    void setText(const QString& text);
    QString text() const { return text_; }
    void setExpanded(bool expanded);
    // The disclosure arrow, the header's one place that opens or closes it.
    QRectF disclosureRect() const;
    // The pool's arrow pictures: down while open, left while closed, right
    // between the levels of the category's path.
    void setArrows(const QPixmap& down, const QPixmap& left, const QPixmap& right);

signals:
    // A right click: the grid offers the item's menu at that screen point.
    void contextMenuRequested(BrowseCategoryControlFrame* frame, QPoint screenPos);
    void toggled(BrowseCategoryControlFrame* frame);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    QPersistentModelIndex index_;
    QString text_;
    bool expanded_ = true;
    // The press under way is a double click's second.
    bool doublePress_ = false;
    QPixmap downArrow_;
    QPixmap leftArrow_;
    QPixmap rightArrow_;
};

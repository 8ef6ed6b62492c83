#pragma once

#include <QGraphicsWidget>
#include <QPersistentModelIndex>
#include <QPixmap>

// The header of one category of a preset grid; a click opens or closes it.
class BrowseControlMaster;

class BrowseCategoryControlFrame : public QGraphicsWidget
{
    Q_OBJECT

public:
    // The header draws its pool's arrows: down while open, left while
    // closed, right between the levels of the category's path.
    explicit BrowseCategoryControlFrame(BrowseControlMaster* master = nullptr, QGraphicsItem* parent = nullptr);
    BrowseControlMaster* master() const { return master_; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setIndex(const QModelIndex& index) { index_ = index; }
    QModelIndex index() const { return index_; }
    void setText(const QString& text);
    QString text() const { return text_; }
    void setExpanded(bool expanded);
    // The disclosure arrow, the header's one place that opens or closes it.
    QRectF disclosureRect() const;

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
    BrowseControlMaster* master_;
    QPersistentModelIndex index_;
    QString text_;
    bool expanded_ = true;
    // The press under way is a double click's second.
    bool doublePress_ = false;
    QPixmap downArrow_;
    QPixmap leftArrow_;
    QPixmap rightArrow_;
};

#pragma once

#include <QGraphicsWidget>
#include <QPersistentModelIndex>
#include <QPixmap>

// One preset cell of a preset grid: the thumbnail fitted into the cell
// above the preset's name. Frames are pooled; a parked frame shows nothing
// and holds no index.
class BrowseControlFrame : public QGraphicsWidget
{
    Q_OBJECT

public:
    explicit BrowseControlFrame(QGraphicsItem* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setIndex(const QModelIndex& index) { index_ = index; }
    QModelIndex index() const { return index_; }
    void setText(const QString& text);
    QString text() const { return text_; }
    void setPixmap(const QPixmap& pixmap);
    QPixmap pixmap() const { return pixmap_; }
    // The logical size the grid asks this cell's thumbnail in: the cell less
    // its margins and caption row; 5 x 5 when too small for a thumbnail.
    QSize pixmapSize() const;
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }

signals:
    // A right click: the grid offers the item's menu at that screen point.
    void contextMenuRequested(BrowseControlFrame* frame, QPoint screenPos);
    void clicked(BrowseControlFrame* frame);
    // A click with Ctrl: the cell is taken out of the selection or added.
    void toggleClicked(BrowseControlFrame* frame);
    // A double click: the preset is to be used at once.
    void activated(BrowseControlFrame* frame);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    QPersistentModelIndex index_;
    QString text_;
    QPixmap pixmap_;
    bool current_ = false;
};

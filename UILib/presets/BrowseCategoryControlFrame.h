#pragma once

#include <QColor>
#include <QGraphicsWidget>
#include <QPersistentModelIndex>
#include <QPixmap>

class QGraphicsSceneContextMenuEvent;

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

    void setModelIndex(const QPersistentModelIndex& index) { index_ = index; }
    QPersistentModelIndex modelIndex() const { return index_; }
    // The header's fixed size; 100 x 30 until the grid sets it.
    void setFrameSize(const QSizeF& size);
    QSizeF frameSize() const { return frameSize_; }
    // The category's path, its levels parted by "/".
    void setText(const QString& text);
    QString text() const { return text_; }
    // The category is open: the arrow points down, else left. The header
    // does not change it on a click; the grid answers the click with it.
    void setRevealed(bool revealed);
    bool isRevealed() const { return revealed_; }
    // The disclosure arrow, the header's one place that opens or closes it.
    QRectF disclosureRect() const;

signals:
    // A plain click let go on the disclosure arrow.
    void revealedClicked();
    // A right click: the receiver runs the category's menu while the event lives.
    void contextMenuRequested(QModelIndex modelIndex, QGraphicsSceneContextMenuEvent* event);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    BrowseControlMaster* master_;
    QPersistentModelIndex index_;
    QSizeF frameSize_{-1, -1};
    QString text_;
    bool revealed_ = true;
    // The style's text colour as it stood when the header was made.
    QColor pathColour_;
    // The press under way is a double click's second.
    bool doublePress_ = false;
    QPixmap downArrow_;
    QPixmap leftArrow_;
    QPixmap rightArrow_;
};

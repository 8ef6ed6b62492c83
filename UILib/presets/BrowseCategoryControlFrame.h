#pragma once

#include <QGraphicsWidget>
#include <QPersistentModelIndex>

class BrowseControlMaster;
class ClickableGraphicsWidget;
class PathGraphicsWidget;
class QGraphicsSceneContextMenuEvent;

// The header of one category of a preset grid: the category's path and, at
// its right end, the arrow a click on which opens or closes it.
class BrowseCategoryControlFrame : public QGraphicsWidget
{
    Q_OBJECT

public:
    // The header shows its pool's arrows: down while open, left while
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
    QString text() const;
    // The category is open: the arrow points down, else left. The header
    // does not change it on a click; the grid answers the click with it.
    void setRevealed(bool revealed);
    bool isRevealed() const { return revealed_; }
    // Where the disclosure button sits, in the header's coordinates.
    QRectF disclosureRect() const;

    PathGraphicsWidget* pathLabel() const { return pathLabel_; }
    ClickableGraphicsWidget* disclosureButton() const { return disclosureButton_; }

signals:
    // A plain click let go on the disclosure button.
    void revealedClicked();
    // A right click: the receiver runs the category's menu while the event lives.
    void contextMenuRequested(QModelIndex modelIndex, QGraphicsSceneContextMenuEvent* event);

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    QPixmap disclosurePixmap() const;

    BrowseControlMaster* master_;
    QPersistentModelIndex index_;
    QSizeF frameSize_{-1, -1};
    bool revealed_ = true;
    PathGraphicsWidget* pathLabel_;
    ClickableGraphicsWidget* disclosureButton_;
};

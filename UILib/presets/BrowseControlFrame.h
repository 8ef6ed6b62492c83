#pragma once

#include "ClickableGraphicsWidget.h"

#include <QPersistentModelIndex>
#include <QPixmap>

class QGraphicsSceneContextMenuEvent;

// One preset cell of a preset grid: the preset's name above its thumbnail
// fitted into the cell. Frames are pooled; a parked frame shows nothing and
// holds no index.
class BrowseControlMaster;

class BrowseControlFrame : public ClickableGraphicsWidget
{
    Q_OBJECT

public:
    // The pool that made the frame, when one did.
    explicit BrowseControlFrame(BrowseControlMaster* master = nullptr, QGraphicsItem* parent = nullptr);
    BrowseControlMaster* master() const { return master_; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setModelIndex(const QPersistentModelIndex& index) { index_ = index; }
    QPersistentModelIndex modelIndex() const { return index_; }
    // The cell's fixed size; 50 x 50 until the grid sets it. An unchanged
    // size (fuzzily) neither refits nor relayouts.
    void setFrameSize(const QSizeF& size);
    QSizeF frameSize() const { return frameSize_; }
    void setText(const QString& text);
    QString text() const { return text_; }
    // renderedSize is the thumbnail area a render was made for; an invalid
    // size marks a placeholder, which is only ever shrunk and has no border.
    void setPixmap(const QPixmap& pixmap, const QSize& renderedSize = QSize(-1, -1));
    QPixmap pixmap() const { return pixmap_; }
    // What the cell shows below its name: the pixmap fitted and centred on a
    // transparent canvas one pixel larger on each side than the area.
    QPixmap fittedThumbnail() const { return fitted_; }
    // The logical size the grid asks this cell's thumbnail in: the cell less
    // its margins and caption row; 5 x 5 when too small for a thumbnail.
    QSize pixmapSize() const;
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }

    // The items that show the name and the thumbnail; a click on either is
    // the cell's.
    ClickableGraphicsWidget* nameLabel() const { return nameLabel_; }
    ClickableGraphicsWidget* thumbnail() const { return thumbnail_; }

signals:
    // A plain click let go on the cell.
    void pixmapClicked();
    // A click with Ctrl: the cell is taken out of the selection or added.
    void pixmapToggleClicked();
    // A click with Shift (and not Ctrl). A click with another modifier
    // alone (Alt, say) emits nothing.
    void pixmapExtendClicked();
    // A double click: the preset is to be used at once.
    void pixmapActivated();
    // A right click: the receiver runs the cell's menu while the event lives.
    void contextMenuRequested(QModelIndex modelIndex, QGraphicsSceneContextMenuEvent* event);

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    void relayClicks(ClickableGraphicsWidget* source);
    void fitThumbnail();
    void centreThumbnail();

    BrowseControlMaster* master_;
    QPersistentModelIndex index_;
    QSizeF frameSize_{-1, -1};
    QString text_;
    QPixmap pixmap_;
    QSize renderedSize_{-1, -1};
    QPixmap fitted_;
    bool current_ = false;
    ClickableGraphicsWidget* nameLabel_;
    ClickableGraphicsWidget* thumbnail_;
};

#pragma once

class QGraphicsItem;
class QModelIndex;
class QPoint;
class QWidget;
class ThumbnailControlFrame;

// Where a thumbnail view gets the control frames of the thumbnails it
// reveals, and gives them back when they scroll out of view.
class ThumbnailFramePool
{
public:
    virtual ~ThumbnailFramePool() = default;
    // Idle frames wait under this item; null when the view lets go.
    virtual void setFrameParent(QGraphicsItem* item) = 0;
    virtual ThumbnailControlFrame* reserveControlFrame(const QModelIndex& index, bool& wasNew) = 0;
    virtual void releaseControlFrame(ThumbnailControlFrame* frame) = 0;
    // A right click on the view's empty area: the menu of the current item,
    // when the pool's owner has one. False when nothing was shown.
    virtual bool showBackgroundContextMenu(QWidget* parent, const QPoint& globalPos, const QModelIndex& current)
    {
        (void)parent;
        (void)globalPos;
        (void)current;
        return false;
    }
};

#pragma once

class QGraphicsItem;
class QModelIndex;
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
};

#pragma once

class QGraphicsItem;
class QGraphicsWidget;
class QPersistentModelIndex;
class QPoint;
class QWidget;
class ThumbnailControlFrame;
class ThumbnailControlState;

// What a thumbnail's control frame asks of the master that pools it: the
// view's control choices, the launch, file operations in flight, the
// context menu, and the star-rating item (drawn by a higher library).
class ThumbnailFrameHost
{
public:
    virtual ~ThumbnailFrameHost() = default;
    virtual ThumbnailControlState* controlState() const = 0;
    virtual bool isStandalone() const = 0;
    virtual bool fileOperationInProgress() const = 0;
    virtual void showContextMenu(QWidget* parent, const QPoint& globalPos, const QPersistentModelIndex& index,
                                 ThumbnailControlFrame* frame) = 0;
    // An item with an int "starRating" property and the signals
    // starRatingChanged(int) and clicked(int); null for none.
    virtual QGraphicsWidget* createRatingPicker(QGraphicsItem* parent) = 0;
    // Five stars of 12 px, or of 20 px.
    virtual void setRatingPickerSmall(QGraphicsWidget* picker, bool small) = 0;
};

#pragma once

#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QVector>

#include <functional>

class BrowseCategoryControlFrame;
class BrowseControlFrame;
class QGraphicsItem;

// The frame pool of a preset grid: frames given back are parked under a
// hidden item and handed out again last in, first out, so scrolling a long
// grid makes no new frames once the pool is warm. A frame is set up (its
// connections made) once, when it is made, and keeps that set-up through
// every reuse.
class BrowseControlMaster : public QObject
{
    Q_OBJECT

public:
    // A frame given back that is not out (given back already, or never
    // handed out) is left alone.
    explicit BrowseControlMaster(QObject* parent = nullptr);

    // The hidden item the parked frames live under. Setting one again, even
    // the same, deletes the parked frames; frames out are not touched. The
    // grid sets none while it goes, so the parked frames go before the item.
    void setParkingItem(QGraphicsItem* parking);

    // init runs on a frame only when it is made. The frame is handed out
    // under the parking item: the caller makes it its own child.
    BrowseControlFrame* takeControlFrame(const std::function<void(BrowseControlFrame*)>& init = {});
    void recycleControlFrame(BrowseControlFrame* frame);
    // Makes a frame, sets it up and parks it, ready for a take.
    void addControlFrame(const std::function<void(BrowseControlFrame*)>& init = {});
    BrowseCategoryControlFrame* takeCategoryFrame(const std::function<void(BrowseCategoryControlFrame*)>& init = {});
    void recycleCategoryFrame(BrowseCategoryControlFrame* frame);
    void addCategoryFrame(const std::function<void(BrowseCategoryControlFrame*)>& init = {});

    // The arrows the headers draw: loaded once, shared by every header.
    const QPixmap& rightArrowPixmap() const { return rightArrow_; }
    const QPixmap& downArrowPixmap() const { return downArrow_; }
    const QPixmap& leftArrowPixmap() const { return leftArrow_; }

    int parkedControlFrames() const { return controlFrames_.size(); }
    int createdControlFrames() const { return created_; }

private:
    QGraphicsItem* parking_ = nullptr;
    bool parkingSet_ = false;
    QVector<BrowseControlFrame*> controlFrames_;
    QVector<BrowseCategoryControlFrame*> categoryFrames_;
    QSet<BrowseControlFrame*> controlFramesOut_;
    QSet<BrowseCategoryControlFrame*> categoryFramesOut_;
    int created_ = 0;
    QPixmap rightArrow_;
    QPixmap downArrow_;
    QPixmap leftArrow_;
};

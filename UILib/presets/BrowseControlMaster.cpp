/*
 * Keeps parked frames on two stacks, one for preset cells and one for category headers, each with
 * a set of the frames that are out. A take moves a frame from stack to set, making one first if
 * the stack is empty; a recycle drops its index and moves it back under the parking item. New
 * frames are born as children of whatever parking item is set at that moment.
 */
#include "BrowseControlMaster.h"

#include "BrowseCategoryControlFrame.h"
#include "BrowseControlFrame.h"
#include "HiDpiPixmap.h"

BrowseControlMaster::BrowseControlMaster(QObject* parent)
    : QObject(parent),
      rightArrow_(loadHiDpiPixmap(QStringLiteral(":/res/R-Arrow-Side-Passive.png"))),
      downArrow_(loadHiDpiPixmap(QStringLiteral(":/res/D-Arrow-Side-Passive.png"))),
      leftArrow_(loadHiDpiPixmap(QStringLiteral(":/res/L-Arrow-Side-Passive.png")))
{
}

void BrowseControlMaster::setParkingItem(QGraphicsItem* parking)
{
    // The parked frames are children of the old item, so they go before it can take them along and
    // leave dangling pointers in the lists.
    if (parkingSet_) {
        qDeleteAll(controlFrames_);
        qDeleteAll(categoryFrames_);
        controlFrames_.clear();
        categoryFrames_.clear();
    }
    parking_ = parking;
    parkingSet_ = true;
}

void BrowseControlMaster::addControlFrame(const std::function<void(BrowseControlFrame*)>& init)
{
    auto* frame = new BrowseControlFrame(this, parking_);
    ++created_;
    if (init)
        init(frame);
    controlFrames_.append(frame);
}

BrowseControlFrame* BrowseControlMaster::takeControlFrame(const std::function<void(BrowseControlFrame*)>& init)
{
    // A new frame lands on top of the stack, so the takeLast below hands out that very one.
    if (controlFrames_.isEmpty())
        addControlFrame(init);
    BrowseControlFrame* frame = controlFrames_.takeLast();
    controlFramesOut_.insert(frame);
    return frame;
}

void BrowseControlMaster::recycleControlFrame(BrowseControlFrame* frame)
{
    // A second recycle would otherwise stack the frame twice and hand it to two cells.
    if (!controlFramesOut_.remove(frame))
        return;
    // A parked frame holds no preset.
    frame->setModelIndex(QPersistentModelIndex());
    frame->setPixmap(QPixmap());
    frame->setCurrent(false);
    frame->setParentItem(parking_);
    controlFrames_.append(frame);
}

void BrowseControlMaster::addCategoryFrame(const std::function<void(BrowseCategoryControlFrame*)>& init)
{
    auto* frame = new BrowseCategoryControlFrame(this, parking_);
    if (init)
        init(frame);
    categoryFrames_.append(frame);
}

BrowseCategoryControlFrame* BrowseControlMaster::takeCategoryFrame(
    const std::function<void(BrowseCategoryControlFrame*)>& init)
{
    if (categoryFrames_.isEmpty())
        addCategoryFrame(init);
    BrowseCategoryControlFrame* frame = categoryFrames_.takeLast();
    categoryFramesOut_.insert(frame);
    return frame;
}

void BrowseControlMaster::recycleCategoryFrame(BrowseCategoryControlFrame* frame)
{
    if (!categoryFramesOut_.remove(frame))
        return;
    frame->setModelIndex(QPersistentModelIndex());
    frame->setParentItem(parking_);
    categoryFrames_.append(frame);
}

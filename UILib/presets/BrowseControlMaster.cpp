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
    if (parkingSet_) {
        qDeleteAll(controlFrames_);
        qDeleteAll(categoryFrames_);
        controlFrames_.clear();
        categoryFrames_.clear();
    }
    parking_ = parking;
    parkingSet_ = true;
}

BrowseControlFrame* BrowseControlMaster::takeControlFrame(QGraphicsItem* parent,
                                                          const std::function<void(BrowseControlFrame*)>& init)
{
    BrowseControlFrame* frame = nullptr;
    if (!controlFrames_.isEmpty()) {
        frame = controlFrames_.takeLast();
    } else {
        frame = new BrowseControlFrame;
        ++created_;
        if (init)
            init(frame);
    }
    controlFramesOut_.insert(frame);
    frame->setParentItem(parent);
    return frame;
}

void BrowseControlMaster::recycleControlFrame(BrowseControlFrame* frame)
{
    if (!controlFramesOut_.remove(frame))
        return;
    frame->setIndex(QModelIndex());
    frame->setPixmap(QPixmap());
    frame->setCurrent(false);
    frame->setParentItem(parking_);
    controlFrames_.append(frame);
}

BrowseCategoryControlFrame* BrowseControlMaster::takeCategoryFrame(
    QGraphicsItem* parent, const std::function<void(BrowseCategoryControlFrame*)>& init)
{
    BrowseCategoryControlFrame* frame = nullptr;
    if (categoryFrames_.isEmpty()) {
        frame = new BrowseCategoryControlFrame;
        frame->setArrows(downArrow_, leftArrow_, rightArrow_);
        if (init)
            init(frame);
    } else {
        frame = categoryFrames_.takeLast();
    }
    categoryFramesOut_.insert(frame);
    frame->setParentItem(parent);
    return frame;
}

void BrowseControlMaster::recycleCategoryFrame(BrowseCategoryControlFrame* frame)
{
    if (!categoryFramesOut_.remove(frame))
        return;
    frame->setIndex(QModelIndex());
    frame->setParentItem(parking_);
    categoryFrames_.append(frame);
}

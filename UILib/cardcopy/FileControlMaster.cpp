/*
 * Keeps two pools of the same shape, one for file cells and one for folder headers, each with an
 * idle list and an in-use set. A take moves a cell from list to set; a release moves it back and
 * reparents it to the parking item. The parking item has to be set before the first take, and
 * setting it to null at the end frees the idle cells.
 */
#include "FileControlMaster.h"

#include "DirControlFrame.h"
#include "FileControlFrame.h"
#include "HiDpiPixmap.h"

FileControlMaster::FileControlMaster(QObject* parent)
    : QObject(parent)
    , checkBoxChecked_(loadHiDpiPixmap(QStringLiteral(":/res/checkbox-checked.png")))
    , checkBoxUnchecked_(loadHiDpiPixmap(QStringLiteral(":/res/checkbox-unchecked.png")))
    , arrowRight_(loadHiDpiPixmap(QStringLiteral(":/res/R-Arrow-Side-Passive.png")))
    , arrowDown_(loadHiDpiPixmap(QStringLiteral(":/res/D-Arrow-Side-Passive.png")))
    , arrowLeft_(loadHiDpiPixmap(QStringLiteral(":/res/L-Arrow-Side-Passive.png")))
{
}

FileControlMaster::~FileControlMaster() = default;

void FileControlMaster::setParkingItem(QGraphicsItem* item)
{
    // The lists are emptied together with the deletes, or the next take would hand out a dead
    // cell.
    if (parkingItem_) {
        qDeleteAll(idleFileFrames_);
        idleFileFrames_.clear();
        qDeleteAll(idleDirFrames_);
        idleDirFrames_.clear();
    }
    parkingItem_ = item;
}

FileControlFrame* FileControlMaster::takeFileControlFrame(const FileFrameInit& init)
{
    if (idleFileFrames_.isEmpty()) {
        auto* frame = new FileControlFrame(this, parkingItem_);
        init(frame);
        idleFileFrames_.append(frame);
    }
    FileControlFrame* frame = idleFileFrames_.takeLast();
    fileFramesInUse_.insert(frame);
    return frame;
}

void FileControlMaster::releaseFileControlFrame(FileControlFrame* frame)
{
    // A null, foreign or already returned cell is not in the set and is ignored, so the idle list
    // holds no cell twice.
    if (!fileFramesInUse_.remove(frame))
        return;
    frame->setParentItem(parkingItem_);
    idleFileFrames_.append(frame);
}

DirControlFrame* FileControlMaster::takeDirControlFrame(const DirFrameInit& init)
{
    if (idleDirFrames_.isEmpty()) {
        auto* frame = new DirControlFrame(this, parkingItem_);
        init(frame);
        idleDirFrames_.append(frame);
    }
    DirControlFrame* frame = idleDirFrames_.takeLast();
    dirFramesInUse_.insert(frame);
    return frame;
}

void FileControlMaster::releaseDirControlFrame(DirControlFrame* frame)
{
    if (!dirFramesInUse_.remove(frame))
        return;
    frame->setParentItem(parkingItem_);
    idleDirFrames_.append(frame);
}

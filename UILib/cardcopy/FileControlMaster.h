#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSet>

#include <functional>

class DirControlFrame;
class FileControlFrame;
class QGraphicsItem;

// Pools the grid's file cells and folder headers so that scrolling builds no
// widgets: idle ones wait, hidden, under the parking item and the most
// recently returned is handed out first. Also holds the pictures every cell
// shows, loaded once per grid. Cells belong to the item tree, never to it.
class FileControlMaster : public QObject
{
    Q_OBJECT

public:
    using FileFrameInit = std::function<void(FileControlFrame*)>;
    using DirFrameInit = std::function<void(DirControlFrame*)>;

    explicit FileControlMaster(QObject* parent = nullptr);
    ~FileControlMaster() override;

    // A change deletes the idle cells of the old parking item; cells in use
    // stay valid.
    void setParkingItem(QGraphicsItem* item);
    QGraphicsItem* parkingItem() const { return parkingItem_; }

    // `init` runs once for each newly built cell (to connect its signals).
    FileControlFrame* takeFileControlFrame(const FileFrameInit& init);
    void releaseFileControlFrame(FileControlFrame* frame);
    DirControlFrame* takeDirControlFrame(const DirFrameInit& init);
    void releaseDirControlFrame(DirControlFrame* frame);

    int idleFileFrameCount() const { return idleFileFrames_.size(); }
    int fileFramesInUseCount() const { return fileFramesInUse_.size(); }
    int idleDirFrameCount() const { return idleDirFrames_.size(); }

    const QPixmap& checkedPixmap() const { return checkBoxChecked_; }
    const QPixmap& uncheckedPixmap() const { return checkBoxUnchecked_; }
    const QPixmap& rightArrowPixmap() const { return arrowRight_; }
    const QPixmap& downArrowPixmap() const { return arrowDown_; }
    const QPixmap& leftArrowPixmap() const { return arrowLeft_; }

private:
    QGraphicsItem* parkingItem_ = nullptr;
    QList<FileControlFrame*> idleFileFrames_;
    QSet<FileControlFrame*> fileFramesInUse_;
    QList<DirControlFrame*> idleDirFrames_;
    QSet<DirControlFrame*> dirFramesInUse_;
    QPixmap checkBoxChecked_;
    QPixmap checkBoxUnchecked_;
    QPixmap arrowRight_;
    QPixmap arrowDown_;
    QPixmap arrowLeft_;
};

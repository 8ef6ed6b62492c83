#pragma once

#include <QGraphicsWidget>

class QPixmap;

// The controls over a thumbnail: rotate and flip buttons, the edited marker
// and the virtual-copy dog-ear. This form holds the pixmaps all frames
// share and picks the marker for its background; the buttons come with the
// browser's thumbnails.
class ThumbnailControlFrame : public QGraphicsWidget
{
    Q_OBJECT

public:
    enum Button { RotateLeft = 0, RotateRight = 1, FlipHorizontal = 2, FlipVertical = 3 };

    explicit ThumbnailControlFrame(QGraphicsItem* parent = nullptr);

    // The 36 process-wide pixmaps, loaded by the first frame and kept.
    static void loadPixmaps();
    // 1..36 in loading order; null before loading.
    static const QPixmap* pixmap(int entry);
    static const QPixmap* buttonPixmap(Button button, bool active, bool reverse, bool small);

    void setCurrent(bool current) { current_ = current; }
    void setSelected(bool selected) { selected_ = selected; }
    // The cell's size and where in it the image is drawn; the controls lay
    // out over them.
    void setCellSize(const QSizeF& size);
    QSizeF cellSize() const { return cellSize_; }
    void setImageRect(const QRectF& rect) { imageRect_ = rect; }
    QRectF imageRect() const { return imageRect_; }
    // A file operation on the item runs: no drag starts from it.
    bool isFileOperationInProgress() const { return fileOperationInProgress_; }
    void setFileOperationInProgress(bool inProgress) { fileOperationInProgress_ = inProgress; }
    // The dog-ear over this frame's background.
    const QPixmap* virtualCopyPixmap() const;

private:
    bool current_ = false;
    bool selected_ = false;
    QSizeF cellSize_{-1, -1};
    QRectF imageRect_;
    bool fileOperationInProgress_ = false;
};

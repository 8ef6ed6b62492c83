#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QListWidget>
#include <QPair>
#include <QVector>

#include <functional>

class QPropertyAnimation;
class QScrollBar;

namespace amplon {

// The strip of a batch's images: one item a file index, its picture drawn
// on a base square and framed; the current item and the selection; a queue
// of items whose thumbnails are still to come, nearest to the current item
// first; pictures that grow in 20 % steps as the strip grows. One row, or
// wrapping rows for a vertical strip, with or without captions. Arrow keys
// step, Shift and Ctrl clicks select. A drag moves the strip, a third as far
// past its ends; a flick coasts on and springs back at the ends. Rendering the thumbnails is the
// window's business.
class MultipleThumbnailsWidget : public QListWidget
{
    Q_OBJECT

public:
    enum Orientation
    {
        Horizontal = 1,
        Vertical = 2
    };

    // orientation: one row scrolled sideways, or wrapping rows scrolled up
    // and down. captions: the names under the pictures. wrap: next and
    // previous go round at the ends. spacingFraction: extra grid space
    // along the strip, of the icon's size. aspectRatio: width to height for
    // heightForWidth; 0 for none.
    MultipleThumbnailsWidget(QWidget* parent, int minimumItemSize, int orientation = Horizontal, int captions = 0,
                             bool wrap = false, float spacingFraction = 0.0f, float aspectRatio = 0.0f);

    int heightForWidth(int width) const override;

    // The item of fileIndex at the end, its picture from image when there
    // is one; it is queued for its thumbnail.
    void addImage(int fileIndex, QImage const& image, QString const& name, QString const& toolTip);
    void updateImage(int fileIndex, QImage const& image);
    // An item's two pictures (normal and selected) of an image at a size,
    // made on any thread.
    struct ItemPictures
    {
        QImage normal;
        QImage selected;
        int size = 0;
        // The memory for the pictures could not be had.
        bool outOfMemory = false;
    };
    static ItemPictures itemPictures(QImage const& image, int size);
    // As updateImage, with the pictures made already where they are of the
    // strip's present size.
    void updateImage(int fileIndex, QImage const& image, ItemPictures pictures);
    void queueAll();
    void queueImage(int fileIndex);
    // Queues every selected item not yet pending; the selected items' file
    // indexes in the order of selectedItems().
    QList<int> queueSelected();
    // Each says once that the selection changed, however many items did.
    void setAllSelected(bool selected);
    // Says so after the deselection and again after the current item's.
    void selectOnlyCurrent();
    // The pending item nearest to the current row, taken off the queue; -1
    // when none is left.
    int takeNearestPending();
    int pendingCount() const { return pending.size(); }
    int maximumItemSize() const { return maximumSize; }
    int fileIndexAt(int row) const;
    int rowOf(int fileIndex) const;
    QList<int> selectedFileIndexes() const;
    // Makes row current, selecting by flags, saying so when asked, and
    // scrolls to it in 500 ms.
    void setCurrentRowSelecting(int row, QItemSelectionModel::SelectionFlags flags, bool emitChange, bool force);
    // The same, the scroll animated only when asked and the strip is shown.
    // An item within 50 px of an edge is centred when flags select;
    // otherwise it is only scrolled into view.
    void setCurrentRowAnimated(int row, QItemSelectionModel::SelectionFlags flags, bool emitChange, bool animate,
                               bool force);
    // A scale and the image's rectangle fitted into fractions of size.
    static QRect fitRect(QRect const& image, QSize const& size, double fx, double fy, double* scale = nullptr);
    static QIcon makeIcon(QImage const& image, int size);
    static QIcon placeholderIcon(int size);
    static QIcon iconOf(ItemPictures pictures);
    // The items' own rule (no border, black selection) followed by extra.
    void setListStyleSheet(QString const& extra);

    // The clock the drag's speed is measured by, in milliseconds (tests
    // give their own).
    void setDragClock(std::function<qint64()> clock);
    QPropertyAnimation* scrollAnimation() const { return animation; }
    int lowerScrollLimit() const { return lowerLimit; }
    int upperScrollLimit() const { return upperLimit; }

signals:
    void CurrentItemChangedSignal(int oldIndex, int newIndex);
    void MaximumItemSizeChanged(int newMaximumItemSize);
    // An item's pictures could not be made for want of memory: it has none.
    void RanOutOfMemory();

public slots:
    void filesRemoved(QList<int> fileIndexes);
    void GotoNextImage();
    void GotoPreviousImage();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void OnRangeChanged(int minRange, int maxRange);

private:
    void updateSizes(QSize size);
    // The scroll bar of the strip's direction, and a point's place along it.
    QScrollBar* stripBar() const;
    int alongStrip(QPoint const& point) const;
    // A value past an end moved back to a third of the way.
    int compressed(int value) const;

    int const orientation;
    int const captions;
    bool const wrapAround;
    float const spacingFraction;
    float const aspectRatio;
    int maximumSize;
    // File indices, not items: the list may be cleared or an image leave
    // the run while it waits, and an index simply no longer finds a row.
    QList<int> pending;
    QPoint pressAt;
    int pressValue = 0;
    bool dragging = false;
    QPropertyAnimation* animation;
    std::function<qint64()> dragClock;
    // (position along the strip, milliseconds) of the drag so far.
    QVector<QPair<int, qint64>> samples;
    int lowerLimit = 0;
    int upperLimit = 0;
    // The empty square of items still waiting, for one size.
    QIcon emptyIcon;
    int emptyIconSize = 0;
};

} // namespace amplon

#pragma once

#include <QModelIndexList>
#include <QObject>

class ThumbnailModel;

// The thumbnail grid as the preview area follows it: the grid's thumbnails
// in its order, which one is current and which are selected, and the grid's
// own gestures, which a view's controls bar repeats for its item. The grid
// installs one; tests install a fake.
class PreviewThumbnailList : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual int count() const = 0;
    // Null when out of range.
    virtual ThumbnailModel* at(int index) const = 0;
    // Null for an invalid index or one outside the list.
    virtual ThumbnailModel* find(const QModelIndex& index) const = 0;
    // -1 when nothing is current.
    virtual int currentIndex() const = 0;
    ThumbnailModel* currentThumbnail() const { return at(currentIndex()); }
    virtual bool inBatch() const = 0;
    virtual int numSelected() const = 0;
    virtual QModelIndexList selectedIndexes() const = 0;
    virtual void sortInListOrder(QModelIndexList& indexes) const = 0;

    // The grid's gestures on one thumbnail.
    virtual bool setCurrentThumbnail(ThumbnailModel* thumbnail, bool scrollMode) = 0;
    virtual void toggleThumbnailSelection(ThumbnailModel* thumbnail) = 0;
    virtual void extendSelectionTo(ThumbnailModel* thumbnail) = 0;
    virtual void startDrag(ThumbnailModel* thumbnail) = 0;
    virtual void moveCurrent(Qt::Orientation direction, bool forward, bool extendSelection) = 0;

signals:
    void inserted(int index);
    void removed(int index);
    void moved(int fromIndex, int toIndex, int count);
    void cleared();
    void sorted();
    void batchBegun();
    void batchFinalized();
    void selectionChanged();
    void currentChanged(int current);
};

#pragma once

#include <QItemSelection>
#include <QModelIndex>
#include <QObject>

class MediaItemsModel;

// Keeps the browser counter's numbers for one items model: selected items,
// items the model shows, all items of its source, and whether a filter
// narrows what is shown. Exact after every reset, kept up incrementally
// between resets. The model owns its tracker as a child object.
class MediaItemsCountTracker : public QObject
{
    Q_OBJECT

public:
    explicit MediaItemsCountTracker(MediaItemsModel* model);

    int numSelected() const { return numSelected_; }
    int numFiltered() const { return numFiltered_; }
    int numTotal() const { return numTotal_; }
    bool activeFilter() const { return activeFilter_; }

signals:
    void countChanged(int numSelected, int numFiltered, int numTotal, bool activeFilter);

protected slots:
    void onModelReset();
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void onRowsRemoved(const QModelIndex& parent, int first, int last);
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void checkActiveFilter();
    void onTotalMediaItemsCountChanged();

private:
    // Items in the rows: in a grouped model a top-level row is a group and
    // counts its items.
    int itemsIn(const QModelIndex& parent, int first, int last) const;
    bool isFilterActive() const;
    void announce();

    MediaItemsModel* model_;
    int numSelected_ = 0;
    int numFiltered_ = 0;
    int numTotal_ = 0;
    bool activeFilter_ = false;
};

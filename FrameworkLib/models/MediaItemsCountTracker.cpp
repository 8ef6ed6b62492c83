/*
 * Follows one items model through its signals and reports four values together in countChanged. A
 * model reset recounts everything, while row and selection signals adjust the shown and selected
 * numbers by their difference. The total is read from the model each time and never computed here.
 * A removal takes two steps: the rows are counted before they go, and the result is announced
 * afterwards.
 */
#include "MediaItemsCountTracker.h"

#include "FilterSortSettings.h"
#include "MediaItemsModel.h"

#include <QItemSelectionModel>

MediaItemsCountTracker::MediaItemsCountTracker(MediaItemsModel* model)
    : QObject(model)
    , model_(model)
{
    if (!model_)
        return;
    activeFilter_ = isFilterActive();
    if (activeFilter_)
        emit countChanged(0, 0, 0, true);

    connect(model_, &QAbstractItemModel::modelReset, this, &MediaItemsCountTracker::onModelReset);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &MediaItemsCountTracker::onRowsInserted);
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, &MediaItemsCountTracker::onRowsAboutToBeRemoved);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &MediaItemsCountTracker::onRowsRemoved);
    connect(model_, &MediaItemsModel::totalMediaItemsCountChanged, this, &MediaItemsCountTracker::onTotalMediaItemsCountChanged);
    if (QItemSelectionModel* selection = model_->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, &MediaItemsCountTracker::onSelectionChanged);
    if (FilterSortSettings* settings = model_->filterSortSettings()) {
        // Any of these settings can switch filtering on or off, so all lead to the same check. A
        // new setting that counts as a filter needs its connection here, or the flag goes stale.
        connect(settings, &FilterSortSettings::flagFilterChanged, this, &MediaItemsCountTracker::checkActiveFilter);
        connect(settings, &FilterSortSettings::ratingComparisonChanged, this, &MediaItemsCountTracker::checkActiveFilter);
        connect(settings, &FilterSortSettings::ratingChanged, this, &MediaItemsCountTracker::checkActiveFilter);
        connect(settings, &FilterSortSettings::colorLabelFilterChanged, this, &MediaItemsCountTracker::checkActiveFilter);
        connect(settings, &FilterSortSettings::keywordsChanged, this, &MediaItemsCountTracker::checkActiveFilter);
        connect(settings, &FilterSortSettings::searchTextChanged, this, &MediaItemsCountTracker::checkActiveFilter);
        connect(settings, &FilterSortSettings::thumbnailTaggingAllowedChanged, this, &MediaItemsCountTracker::checkActiveFilter);
    }
}

bool MediaItemsCountTracker::isFilterActive() const
{
    const FilterSortSettings* settings = model_->filterSortSettings();
    return settings && settings->isFilterActive();
}

void MediaItemsCountTracker::announce()
{
    emit countChanged(numSelected_, numFiltered_, numTotal_, activeFilter_);
}

// Rows 2 to 4 of a flat model, or inside a group, give 4 - 2 + 1 = 3. Two top-level rows of a
// grouped model with 5 and 2 children give 7.
int MediaItemsCountTracker::itemsIn(const QModelIndex& parent, int first, int last) const
{
    if (!model_->isGrouped() || parent.isValid())
        return last - first + 1;
    int items = 0;
    for (int row = first; row <= last; ++row)
        items += model_->rowCount(model_->index(row, 0, parent));
    return items;
}

void MediaItemsCountTracker::onModelReset()
{
    const QItemSelectionModel* selection = model_->selectionModel();
    // QItemSelectionModel drops its selection on a model reset without emitting selectionChanged,
    // so the number has to be read anew.
    numSelected_ = selection ? selection->selectedIndexes().size() : 0;
    numFiltered_ = model_->mediaItemCount();
    numTotal_ = model_->totalMediaItemsCount();
    announce();
}

void MediaItemsCountTracker::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    numFiltered_ += itemsIn(parent, first, last);
    numTotal_ = model_->totalMediaItemsCount();
    announce();
}

// Nothing is announced yet: onRowsRemoved follows, reads the new total and reports both numbers at
// once.
void MediaItemsCountTracker::onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    // Group rows are counted while their items are still there.
    numFiltered_ -= itemsIn(parent, first, last);
}

void MediaItemsCountTracker::onRowsRemoved(const QModelIndex&, int, int)
{
    numTotal_ = model_->totalMediaItemsCount();
    announce();
}

void MediaItemsCountTracker::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The signal carries only the difference: with 5 selected, 3 added and 1 dropped give 7.
    numSelected_ += selected.indexes().size() - deselected.indexes().size();
    announce();
}

void MediaItemsCountTracker::checkActiveFilter()
{
    const bool active = isFilterActive();
    // A second filter set on top of an active one changes no flag and is not announced.
    if (active == activeFilter_)
        return;
    activeFilter_ = active;
    announce();
}

void MediaItemsCountTracker::onTotalMediaItemsCountChanged()
{
    numTotal_ = model_->totalMediaItemsCount();
    announce();
}

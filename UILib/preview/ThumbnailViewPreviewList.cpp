/*
 * Adapts a thumbnail group view to the list interface that the preview area follows. It keeps no
 * copy of the list: reads go to the view's model list at call time, and that list's signals are
 * passed on as the adapter's own. Gestures on a thumbnail first look up its position in the view
 * and do nothing when there is none.
 */
#include "ThumbnailViewPreviewList.h"

#include "MediaItemsModel.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "ThumbnailModelList.h"

#include <QItemSelectionModel>

#include <algorithm>

// The view is also the QObject parent, so it owns this object and m_view can be a plain pointer.
ThumbnailViewPreviewList::ThumbnailViewPreviewList(ThumbnailGroupView* view)
    : PreviewThumbnailList(view), m_view(view)
{
    ThumbnailModelList* list = view->modelList();
    // These connections stay with the list object fetched here, while the other methods ask the
    // view for its list at each call. Both agree as long as the view keeps the same list.
    connect(list, &ThumbnailModelList::inserted, this, &PreviewThumbnailList::inserted);
    connect(list, &ThumbnailModelList::removed, this, &PreviewThumbnailList::removed);
    connect(list, &ThumbnailModelList::moved, this, &PreviewThumbnailList::moved);
    connect(list, &ThumbnailModelList::cleared, this, &PreviewThumbnailList::cleared);
    connect(list, &ThumbnailModelList::sorted, this, &PreviewThumbnailList::sorted);
    connect(list, &ThumbnailModelList::batchBegun, this, &PreviewThumbnailList::batchBegun);
    connect(list, &ThumbnailModelList::batchFinalized, this, &PreviewThumbnailList::batchFinalized);
    connect(list, &ThumbnailModelList::selectionChanged, this, &PreviewThumbnailList::selectionChanged);
    connect(list, &ThumbnailModelList::currentChanged, this, &PreviewThumbnailList::currentChanged);
}

int ThumbnailViewPreviewList::count() const
{
    return m_view->modelList()->count();
}

ThumbnailModel* ThumbnailViewPreviewList::at(int index) const
{
    return m_view->modelList()->at(index);
}

ThumbnailModel* ThumbnailViewPreviewList::find(const QModelIndex& index) const
{
    // The position is passed on unchecked, so the null result for a foreign index comes from at()
    // being given a position out of range.
    return m_view->modelList()->at(m_view->positionForIndex(index));
}

int ThumbnailViewPreviewList::currentIndex() const
{
    return m_view->modelList()->currentPosition();
}

bool ThumbnailViewPreviewList::inBatch() const
{
    return m_view->modelList()->isInBatch();
}

int ThumbnailViewPreviewList::numSelected() const
{
    return m_view->modelList()->selectedPositions().size();
}

QModelIndexList ThumbnailViewPreviewList::selectedIndexes() const
{
    QModelIndexList indexes;
    // Positions without a thumbnail are skipped, so the result can be shorter than numSelected().
    for (int position : m_view->modelList()->selectedPositions())
        if (ThumbnailModel* thumbnail = at(position))
            indexes << QModelIndex(thumbnail->persistentIndex());
    return indexes;
}

void ThumbnailViewPreviewList::sortInListOrder(QModelIndexList& indexes) const
{
    // Negative positions sort to the front: 4, -1, 2 becomes -1, 2, 4. Indexes with equal
    // positions keep their relative order.
    std::stable_sort(indexes.begin(), indexes.end(), [this](const QModelIndex& a, const QModelIndex& b) {
        return m_view->positionForIndex(a) < m_view->positionForIndex(b);
    });
}

// Negative for null or for a thumbnail without a position in the view; callers test for that
// before acting.
int ThumbnailViewPreviewList::positionOf(ThumbnailModel* thumbnail) const
{
    return thumbnail ? m_view->positionForIndex(thumbnail->persistentIndex()) : -1;
}

bool ThumbnailViewPreviewList::setCurrentThumbnail(ThumbnailModel* thumbnail, bool)
{
    const int position = positionOf(thumbnail);
    if (position < 0)
        return false;
    // Replaces the whole selection, unlike the toggle below, which leaves the other thumbnails'
    // selection to stand. The scroll mode has no effect here.
    m_view->selectPosition(position, QItemSelectionModel::ClearAndSelect);
    return true;
}

void ThumbnailViewPreviewList::toggleThumbnailSelection(ThumbnailModel* thumbnail)
{
    const int position = positionOf(thumbnail);
    if (position >= 0)
        m_view->selectPosition(position, QItemSelectionModel::Toggle);
}

void ThumbnailViewPreviewList::startDrag(ThumbnailModel* thumbnail)
{
    if (positionOf(thumbnail) >= 0)
        m_view->startDrag(thumbnail);
}

void ThumbnailViewPreviewList::extendSelectionTo(ThumbnailModel* thumbnail)
{
    const int position = positionOf(thumbnail);
    if (position >= 0)
        m_view->extendSelectionTo(position);
}

void ThumbnailViewPreviewList::moveCurrent(Qt::Orientation direction, bool forward, bool extendSelection)
{
    m_view->moveCurrent(direction, forward, extendSelection);
}

// How the view's thumbnail list follows its media-items model: resets,
// inserts, removals, moves and re-sorts applied in place, with thumbnail
// models recycled by item id across resets.
#include "ThumbnailGroupView.h"

#include "GroupTracker.h"
#include "MediaItemsModel.h"
#include "ThumbnailGroup.h"
#include "ThumbnailModel.h"
#include "ThumbnailModelList.h"

#include <QGraphicsScene>
#include <QItemSelectionModel>
#include <QTimer>

namespace {

// A pooled model unused over this many resets is deleted.
constexpr int PoolGenerations = 10;

}  // namespace

// The list holds the connections to the model and to its selection model, so this one loop unbinds
// both.
void ThumbnailGroupView::disconnectModel()
{
    for (const QMetaObject::Connection& connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
}

// Unbinds the old model while m_model still points to it, then binds the new one and fills the
// list as a reset would. A null model leaves the view empty and unconnected.
void ThumbnailGroupView::setModel(MediaItemsModel* model)
{
    if (m_model) {
        disconnectModel();
        if (scene()) {
            scene()->setFocusItem(nullptr);
            scene()->clearSelection();
        }
        // The reset path moves the thumbnails into the pool, and deletePool then destroys them.
        // They were built on the old model, so none may be recycled for the next one.
        onModelAboutToBeReset();
        deletePool();
    }
    m_model = model;
    if (!m_group)
        createGroup(true);
    m_group->setModel(model);
    // The tracker is read only after the group has its new model. A null tracker means a flat
    // list, and the handlers below branch on that.
    m_modelList->setGroupTracker(m_group->groupTracker());
    if (!model)
        return;
    // The first fill runs before the signals are connected, so the handlers only ever hear of
    // changes to a list that is already complete.
    onModelReset();
    m_modelConnections
        << connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &ThumbnailGroupView::onModelAboutToBeReset)
        << connect(model, &QAbstractItemModel::modelReset, this, &ThumbnailGroupView::onModelReset)
        << connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
                   &ThumbnailGroupView::onRowsAboutToBeInserted)
        << connect(model, &QAbstractItemModel::rowsInserted, this, &ThumbnailGroupView::onRowsInserted)
        << connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, &ThumbnailGroupView::onRowsAboutToBeMoved)
        << connect(model, &QAbstractItemModel::rowsMoved, this, &ThumbnailGroupView::onRowsMoved)
        << connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this,
                   [this] { onLayoutAboutToBeChanged(); })
        << connect(model, &QAbstractItemModel::layoutChanged, this, [this] { onLayoutChanged(); })
        << connect(model, &QAbstractItemModel::rowsRemoved, this, &ThumbnailGroupView::onRowsRemoved)
        << connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                   &ThumbnailGroupView::onRowsAboutToBeRemoved)
        << connect(model, &QAbstractItemModel::dataChanged, this, &ThumbnailGroupView::onDataChanged)
        << connect(model, &QObject::destroyed, this, [this] {
               // The owner let the model go first: forget it without touching it.
               disconnectModel();
               // By the time destroyed is emitted only the QObject part of the model is left. The
               // pointer is dropped first so that the clearing below can't reach it through
               // m_model.
               m_model = nullptr;
               clearThumbnails();
               deletePool();
               m_group->setModel(nullptr);
               m_modelList->setGroupTracker(nullptr);
           });
    // A selection made before this view was bound sends no signal here, so it is replayed as if
    // all of it had just been selected.
    if (QItemSelectionModel* selection = model->selectionModel()) {
        onSelectionChanged(selection->selection(), QItemSelection());
        const QModelIndex current = selection->currentIndex();
        const int position = positionForIndex(current);
        // A current item of this model is also made part of the selection. An index that has no
        // position here clears the list's current instead.
        if (position >= 0) {
            if (!selection->isSelected(current))
                selection->select(current, QItemSelectionModel::Select);
            m_modelList->setCurrent(position);
        } else {
            m_modelList->clearCurrent();
        }
        m_extendEnd = nullptr;
        // These join the same list as the model's connections, so disconnectModel drops them too
        // and a later setModel doesn't leave the view listening to the old selection.
        m_modelConnections << connect(selection, &QItemSelectionModel::currentChanged, this,
                                      &ThumbnailGroupView::onCurrentChanged)
                           << connect(selection, &QItemSelectionModel::selectionChanged, this,
                                      &ThumbnailGroupView::onSelectionChanged);
    }
}

// Opens a run of inserts or removals in both the list and the group, which must end with the same
// number of rows. m_updating is a flag, not a count, so pairs must not nest: an inner end would
// clear it for the outer one.
void ThumbnailGroupView::beginBatchUpdate()
{
    m_modelList->beginBatch();
    m_group->beginUpdate();
    m_updating = true;
}

// Closes in the reverse order of beginBatchUpdate. The scene rect is computed only once the list
// and the group are both settled, and the reveal is marked as due.
void ThumbnailGroupView::endBatchUpdate()
{
    m_updating = false;
    m_group->endUpdate();
    m_modelList->endBatch();
    updateSceneRect();
    m_revealDirty = true;
}

// Turns a group and a row into a position in the flat list. With groups of 3 and 5 items, row 2 of
// group 1 is 3 + 2 = 5. Without a tracker or a valid group the row is already flat.
int ThumbnailGroupView::flatPosition(const QModelIndex& groupIndex, int row) const
{
    GroupTracker* tracker = m_group ? m_group->groupTracker() : nullptr;
    if (!tracker || !groupIndex.isValid())
        return row;
    return tracker->itemsBefore(groupIndex.row()) + row;
}

// Puts a thumbnail for the index at a flat position, taking the pooled model with the item's id if
// there is one. Callers run inside a batch and insert in ascending order, so that each position
// exists by the time it is filled.
void ThumbnailGroupView::insertThumbnail(const QModelIndex& index, int position)
{
    if (!index.isValid())
        return;
    const MediaItemPtr item = m_model->mediaItem(index);
    const QUuid id = item ? item->id() : QUuid();
    ThumbnailModel* thumbnail = nullptr;
    // A null id is never looked up: items without one can't be told apart, and poolThumbnail
    // doesn't keep them.
    auto pooled = id.isNull() ? m_modelPool.end() : m_modelPool.find(id);
    if (pooled != m_modelPool.end()) {
        thumbnail = pooled->model;
        // Leaving the pool hands the model over to the list. Were the entry kept, deletePool or
        // pruneModelPool would delete a thumbnail still in use.
        m_modelPool.erase(pooled);
        thumbnail->setIndex(QPersistentModelIndex(index));
    } else {
        thumbnail = new ThumbnailModel(m_model, QPersistentModelIndex(index), m_renderer, m_controlState);
    }
    // Set on recycled models as well as new ones, since the profile, the pixel ratio or the tile
    // size may have changed while a model lay in the pool.
    thumbnail->setCopyPaster(m_copyPaster);
    thumbnail->setDisplayProfile(m_displayProfile, m_devicePixelRatio);
    thumbnail->setSize(m_group->tileSize());
    m_modelList->insert(position, thumbnail);
    // The group counts rows on its own, so each insert into the list needs its addRow, as each
    // removal needs its removeRow.
    m_group->addRow();
}

// Strips a thumbnail of every reference the view holds before it leaves the list. The order
// matters because the last step may delete it, and a pointer left in one of the sets would then
// dangle.
void ThumbnailGroupView::removeThumbnailAt(int position)
{
    ThumbnailModel* thumbnail = m_modelList->at(position);
    if (!thumbnail)
        return;
    if (m_near.contains(thumbnail))
        setThumbnailNear(thumbnail, false);
    if (m_revealed.contains(thumbnail))
        setThumbnailRevealed(thumbnail, position, false);
    if (m_extendEnd == thumbnail)
        m_extendEnd = nullptr;
    if (m_modelList->current() == thumbnail)
        m_modelList->clearCurrent();
    m_stale.remove(thumbnail);
    m_batch.remove(thumbnail);
    m_kept.remove(thumbnail);
    // A parked frame shows this item: it goes back before the item does.
    if (ThumbnailControlFrame* frame = m_parkedFrames.take(thumbnail))
        releaseFrame(thumbnail, frame);
    // Out of the list before it is pooled, since poolThumbnail deletes a model whose item has no
    // id.
    m_modelList->removeAt(position);
    m_group->removeRow();
    poolThumbnail(thumbnail);
}

void ThumbnailGroupView::poolThumbnail(ThumbnailModel* thumbnail)
{
    // Kept unbound under its item's id for the next resets; one without an id goes.
    const QUuid id = thumbnail->id();
    if (id.isNull()) {
        delete thumbnail;
        return;
    }
    // The id is read before this call because reset unbinds the model from its item.
    thumbnail->reset();
    PooledThumbnail& entry = m_modelPool[id];
    // Two items with the same id share one entry: the later model replaces the earlier one, which
    // is deleted here as nothing else owns it.
    if (entry.model && entry.model != thumbnail)
        delete entry.model;
    // The stamp is the current reset count, from which pruneModelPool tells how long the model has
    // lain unused.
    entry = { thumbnail, m_generation };
}

// Empties the view, keeping the models in the pool. Both loops walk copies, so the calls may
// change m_near and m_revealed meanwhile.
void ThumbnailGroupView::clearThumbnails()
{
    for (ThumbnailModel* thumbnail : QSet<ThumbnailModel*>(m_near))
        setThumbnailNear(thumbnail, false);
    const QList<ThumbnailModel*> revealed = m_revealed.keys();
    // The position is given as -1 because the whole list is going and no single place in it
    // matters.
    for (ThumbnailModel* thumbnail : revealed)
        setThumbnailRevealed(thumbnail, -1, false);
    m_extendEnd = nullptr;
    m_modelList->clearCurrent();
    m_stale.clear();
    m_batch.clear();
    // Parked frames are still bound to their thumbnails, so they go back before the models are
    // reset or deleted below.
    releaseParked();
    for (int position = 0; position < m_modelList->count(); ++position)
        poolThumbnail(m_modelList->at(position));
    // Until this call the list still points to models that poolThumbnail may have deleted, so
    // nothing may read it in between.
    m_modelList->clear();
    if (m_group)
        m_group->clearRows();
}

// Counts one more reset and deletes what has waited too long. A model pooled at generation 3
// survives while the count is 12, as 3 > 2, and goes when it reaches 13, as 3 <= 3.
void ThumbnailGroupView::pruneModelPool()
{
    ++m_generation;
    for (auto it = m_modelPool.begin(); it != m_modelPool.end();) {
        if (it->generation <= m_generation - PoolGenerations) {
            delete it->model;
            it = m_modelPool.erase(it);
        } else {
            ++it;
        }
    }
}

// Deletes only what is in the pool. Both callers clear the list first, so by then every thumbnail
// with an id is here.
void ThumbnailGroupView::deletePool()
{
    for (const PooledThumbnail& entry : qAsConst(m_modelPool))
        delete entry.model;
    m_modelPool.clear();
}

void ThumbnailGroupView::onModelAboutToBeReset()
{
    // Pruning comes first so that the models pooled just below carry the new generation and get
    // their full term.
    pruneModelPool();
    beginBatchUpdate();
    clearThumbnails();
    m_group->onModelAboutToBeReset();
    endBatchUpdate();
}

void ThumbnailGroupView::onModelReset()
{
    // The group rereads the model first, because the group sizes that the loops below walk come
    // from its tracker.
    m_group->onModelReset();
    beginBatchUpdate();
    if (GroupTracker* tracker = m_group->groupTracker()) {
        // One position runs on across all groups, so the flat order is group by group, each in row
        // order.
        int position = 0;
        for (int g = 0; g < tracker->groupCount(); ++g) {
            const QModelIndex groupIndex = m_model->index(g, 0);
            for (int j = 0; j < tracker->groupSize(g); ++j)
                insertThumbnail(m_model->index(j, 0, groupIndex), position++);
        }
    } else {
        const int count = m_model->mediaItemCount();
        for (int row = 0; row < count; ++row)
            insertThumbnail(m_model->indexForFlatRow(row), row);
    }
    endBatchUpdate();
    viewport()->update();
    repaintIfStarved();
}

// Hides the thumbnails whose positions are about to shift, while the tracker still has the old
// sizes. An insert at the very end shifts nothing and hides nothing.
void ThumbnailGroupView::onRowsAboutToBeInserted(const QModelIndex& parent, int start, int)
{
    GroupTracker* tracker = m_group->groupTracker();
    if (!tracker) {
        if (start < m_modelList->count())
            hideFrom(start);
        return;
    }
    if (parent.isValid()) {
        const int group = parent.row();
        // With groups of 4 and 6, new rows at row 6 of group 1 come after everything. At row 4 of
        // group 0 they push the whole second group along, so that case hides from position 4.
        if (group == tracker->groupCount() - 1 && start == tracker->groupSize(group))
            return;
        hideFrom(tracker->itemsBefore(group) + start);
    } else if (start < tracker->groupCount()) {
        hideFrom(tracker->itemsBefore(start));
    }
}

void ThumbnailGroupView::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    // The tracker learns the new sizes first: positions come from it.
    m_group->onRowsInserted(parent, first, last);
    GroupTracker* tracker = m_group->groupTracker();
    beginBatchUpdate();
    if (!tracker) {
        for (int row = first; row <= last; ++row)
            insertThumbnail(m_model->index(row, 0), row);
    } else if (!parent.isValid()) {
        // New groups arrive with their items already in them, and no separate insert is handled
        // for those, so each group's rows are added here.
        for (int g = first; g <= last; ++g) {
            const QModelIndex groupIndex = m_model->index(g, 0);
            const int offset = tracker->itemsBefore(g);
            for (int j = 0; j < tracker->groupSize(g); ++j)
                insertThumbnail(m_model->index(j, 0, groupIndex), offset + j);
        }
    } else {
        const int offset = tracker->itemsBefore(parent.row());
        for (int row = first; row <= last; ++row)
            insertThumbnail(m_model->index(row, 0, parent), offset + row);
    }
    endBatchUpdate();
    viewport()->update();
    repaintIfStarved();
}

// Hides to the end of the list, not just the removed range, since everything behind it moves up.
void ThumbnailGroupView::onRowsAboutToBeRemoved(const QModelIndex& parent, int start, int)
{
    GroupTracker* tracker = m_group->groupTracker();
    if (!tracker)
        hideFrom(start);
    else if (parent.isValid())
        hideFrom(tracker->itemsBefore(parent.row()) + start);
    else
        hideFrom(tracker->itemsBefore(start));
}

void ThumbnailGroupView::onRowsRemoved(const QModelIndex& parent, int first, int last)
{
    // The range is read from the tracker before it hears of the removal.
    GroupTracker* tracker = m_group->groupTracker();
    int from = first;
    int to = last;
    if (tracker && parent.isValid()) {
        const int offset = tracker->itemsBefore(parent.row());
        from = offset + first;
        to = offset + last;
    } else if (tracker) {
        // Whole groups go: with sizes 4, 3 and 5, removing groups 1 to 2 gives from = 4 and to = 7
        // + 5 - 1 = 11.
        from = tracker->itemsBefore(first);
        to = tracker->itemsBefore(last) + tracker->groupSize(last) - 1;
    }
    beginBatchUpdate();
    // Runs backwards so that a removal doesn't shift the positions still to be removed.
    for (int position = qMin(to, m_modelList->count() - 1); position >= from; --position)
        removeThumbnailAt(position);
    m_group->onRowsRemoved(parent, first, last);
    endBatchUpdate();
    viewport()->update();
    repaintIfStarved();
}

void ThumbnailGroupView::onRowsAboutToBeMoved(const QModelIndex& sourceParent, int sourceStart, int sourceEnd,
                                              const QModelIndex& destinationParent, int destinationRow)
{
    GroupTracker* tracker = m_group->groupTracker();
    if (!tracker) {
        // The destination row is counted before the move. Rows 2 to 4 going to row 8 give the
        // range 2 to 10, which covers the changed positions 2 to 7. Rows 6 to 7 going to row 2
        // give 2 to 7.
        hideFrom(qMin(destinationRow, sourceStart), qMax(sourceEnd, sourceEnd + destinationRow - sourceStart));
    } else if (sourceParent.isValid()) {
        hideFrom(qMin(tracker->itemsBefore(destinationParent.row()) + destinationRow,
                      tracker->itemsBefore(sourceParent.row()) + sourceStart));
    } else {
        // Whole groups move: every position after the first moved one changes.
        hideFrom(tracker->itemsBefore(qMin(sourceStart, destinationRow)));
    }
    // When the current item is among the moved ones, the view scrolls after it. The zero timer
    // delays that to the event loop, when the move is done and the positions are valid again.
    QItemSelectionModel* selection = selectionModel();
    const QModelIndex current = selection ? selection->currentIndex() : QModelIndex();
    if (current.isValid() && current.parent() == sourceParent && current.row() >= sourceStart
        && current.row() <= sourceEnd)
        QTimer::singleShot(0, this, [this] { ensureCurrentVisible(); });
}

// Repeats in the list a move the model has made. Qt gives the target row as counted before the
// move, while the list wants the block's place once it has been taken out.
void ThumbnailGroupView::moveThumbnails(const QModelIndex& parent, int start, int end,
                                        const QModelIndex& destination, int row)
{
    const int n = end - start + 1;
    GroupTracker* tracker = m_group->groupTracker();
    if (!tracker) {
        // Moving rows 2 to 4 to row 8 becomes a move to 8 - 3 = 5. A move upwards needs no
        // correction.
        m_modelList->move(start, row - (start < row ? n : 0), n);
        return;
    }
    if (!parent.isValid()) {
        // Whole groups moved: the list follows the model's new order.
        m_modelList->sort();
        return;
    }
    const int offset = tracker->itemsBefore(parent.row());
    if (parent.row() == destination.row()) {
        m_modelList->move(start + offset, offset + (start < row ? row - n : row), n);
        return;
    }
    // The tracker already has the new sizes, so an earlier destination group has grown by n and
    // pushed the source offset up. With groups of 4 and 6, two items from row 1 of group 1 to
    // group 0 give an offset of 6, and 1 + 6 - 2 = 5 is where they still stand.
    const int from = destination.row() < parent.row() ? start + offset - n : start + offset;
    m_modelList->move(from, tracker->itemsBefore(destination.row()) + row, n);
}

void ThumbnailGroupView::onRowsMoved(const QModelIndex& parent, int start, int end,
                                     const QModelIndex& destination, int row)
{
    // The group goes first, because moveThumbnails counts on a tracker that knows the new sizes.
    m_group->onRowsMoved(parent, start, end, destination, row);
    moveThumbnails(parent, start, end, destination, row);
    if (m_group->groupTracker() && parent.isValid() && parent != destination) {
        // Items changed group: the group sizes and so the layout changed.
        beginBatchUpdate();
        // The empty batch is there for its end, which closes the group's update, recomputes the
        // scene rect and marks the reveal as due.
        endBatchUpdate();
    } else {
        // No group changed its size, so it is enough to bring the cells in view up to date.
        updateRevealedThumbnails();
    }
    viewport()->update();
    repaintIfStarved();
}

void ThumbnailGroupView::onLayoutAboutToBeChanged()
{
    // A re-sort can change any position, so every thumbnail is hidden.
    hideFrom(0);
    m_group->onLayoutAboutToBeChanged();
}

void ThumbnailGroupView::onLayoutChanged()
{
    // The list takes the new order before the scene's new extent can
    // scroll and reveal by position.
    m_updating = true;
    m_group->onLayoutChanged();
    m_modelList->sort();
    m_updating = false;
    updateSceneRect();
    updateRevealedThumbnails();
    viewport()->update();
    repaintIfStarved();
}

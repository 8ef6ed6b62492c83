// Which thumbnails have cells and ask for renders: the ones in view, the
// page ahead in the scrolling direction in one batch, and a few more while
// the renderer is idle. Revealing driven by painting runs at most every 20 ms;
// a stream of rows arriving, going or moving paints at least every 100 ms.
#include "ThumbnailGroupView.h"

#include "CopyPaster.h"
#include "MediaItemsModel.h"
#include "ThumbnailControlFrame.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroup.h"
#include "ThumbnailModel.h"
#include "ThumbnailModelList.h"
#include "ThumbnailRenderer.h"

#include <QThread>
#include <QTimer>

#include <algorithm>

// The viewport corners are mapped through the view's transform, which gives a polygon, so the
// bounding rectangle is what the group gets. The result is in scene coordinates, the same as the
// tiles' geometry.
QRectF ThumbnailGroupView::visibleRect() const
{
    return mapToScene(QRect(0, 0, viewport()->width(), viewport()->height())).boundingRect();
}

// Returns a copy of the keys, so a caller can walk it while cells come and go.
QSet<ThumbnailModel*> ThumbnailGroupView::revealedThumbnails() const
{
    QSet<ThumbnailModel*> revealed;
    for (auto it = m_revealed.cbegin(); it != m_revealed.cend(); ++it)
        revealed.insert(it.key());
    return revealed;
}

void ThumbnailGroupView::onScrolled()
{
    updateRevealedRect();
    updateRevealedThumbnails();
}

void ThumbnailGroupView::revealNow()
{
    updateRevealedRect();
    updateRevealedThumbnails();
}

// Hands the visible rectangle to the group only while the view is shown and ready. Callers do this
// before they choose cells.
void ThumbnailGroupView::updateRevealedRect()
{
    if (m_group && isVisible() && m_ready)
        m_group->setVisibleRect(visibleRect());
}

// Compares the positions in view with the cells in m_revealed: cells out of view are hidden first,
// then newcomers are revealed, then the page ahead is queued and whatever is still parked goes
// back. While m_updating is set it does nothing.
void ThumbnailGroupView::updateRevealedThumbnails()
{
    if (!m_group || !isVisible() || !m_ready || m_updating)
        return;
    const QRectF visible = visibleRect();
    int first = 0;
    // A last below first means an empty range. When the list is empty or no tile meets the
    // rectangle, the loop below adds no position, so the cells still shown are all hidden.
    int last = -1;
    if (m_modelList->count() == 0 || m_group->thumbnailsIntersecting(visible, first, last) == 0)
        last = first - 1;
    // The group's range may run past the end of the model list, so it is cut to the last valid
    // position.
    last = qMin(last, m_modelList->count() - 1);
    // Those that stay keep their cells; those that left give theirs back
    // before the newcomers take one.
    QSet<int> positions;
    for (int position = first; position <= last; ++position)
        positions.insert(position);
    // A copy of the cells, because setThumbnailRevealed takes entries out of m_revealed during the
    // loop.
    const QList<ThumbnailGraphicsWidget*> cells = m_revealed.values();
    for (ThumbnailGraphicsWidget* cell : cells) {
        // A cell whose position is still wanted stays, and its position leaves the set, so what is
        // left over is what must enter. With cells at 3 to 6 and 5 to 8 in view, 3 and 4 are
        // hidden, 5 and 6 stay, and 7 and 8 enter.
        if (positions.remove(cell->index()))
            continue;
        setThumbnailRevealed(cell->model(), cell->index(), false);
    }
    QList<int> entering = positions.values();
    // A QSet has no order, so the newcomers are sorted by layout position before they are revealed
    // one by one.
    m_group->sortByPosition(entering, Qt::Horizontal);
    for (int position : qAsConst(entering)) {
        ThumbnailModel* thumbnail = m_modelList->at(position);
        if (!thumbnail)
            continue;
        // The reveal takes over from here, so a request still waiting in either set is dropped and
        // does not follow it a second time.
        m_stale.remove(thumbnail);
        m_batch.remove(thumbnail);
        setThumbnailRevealed(thumbnail, position, true);
    }
    // The page ahead is asked for now, so scrolling finds it rendered.
    QRectF nearRect = visible;
    // One whole view further on: to the right in a filmstrip, otherwise down. With 0 to 800 in
    // view vertically, the rectangle covers 800 to 1600.
    if (isFilmstrip())
        nearRect.translate(visible.width(), 0);
    else
        nearRect.translate(0, visible.height());
    QSet<ThumbnailModel*> nearNow;
    QList<int> nearPositions;
    int nearFirst = 0;
    int nearLast = -1;
    if (m_modelList->count() > 0 && m_group->thumbnailsIntersecting(nearRect, nearFirst, nearLast) > 0)
        for (int position = nearFirst; position <= qMin(nearLast, m_modelList->count() - 1); ++position) {
            ThumbnailModel* thumbnail = m_modelList->at(position);
            // A tile across the edge of the view meets both rectangles. It is already revealed and
            // must not count as near too, because leaving the near set cancels a pending render.
            if (!m_revealed.contains(thumbnail)) {
                nearNow.insert(thumbnail);
                nearPositions << position;
            }
        }
    // Loops over a copy, since setThumbnailNear removes from m_near. Those no longer ahead go
    // first, then the new ones are added in layout order.
    for (ThumbnailModel* thumbnail : QSet<ThumbnailModel*>(m_near))
        if (!nearNow.contains(thumbnail))
            setThumbnailNear(thumbnail, false);
    m_group->sortByPosition(nearPositions, Qt::Horizontal);
    for (int position : qAsConst(nearPositions))
        if (!m_near.contains(m_modelList->at(position)))
            setThumbnailNear(m_modelList->at(position), true);
    releaseParked();
}

// Ends the round that hideFrom began: frames and cells that no reveal took back are returned.
// Clearing m_kept as well means a later hide releases its cell and frame at once.
void ThumbnailGroupView::releaseParked()
{
    // Frames first: a parked frame may still hang under a parked cell.
    for (auto it = m_parkedFrames.cbegin(); it != m_parkedFrames.cend(); ++it)
        releaseFrame(it.key(), it.value());
    m_parkedFrames.clear();
    for (ThumbnailGraphicsWidget* cell : qAsConst(m_parkedCells))
        if (m_group)
            m_group->releaseCell(cell);
    m_parkedCells.clear();
    m_kept.clear();
}

// Moves one thumbnail into or out of m_revealed, together with its cell and control frame. Hiding
// either releases both or, for a thumbnail in m_kept, parks them for the next reveal. Both ways
// end with the thumbnail's own state and then the signal, when the map is already up to date.
void ThumbnailGroupView::setThumbnailRevealed(ThumbnailModel* thumbnail, int position, bool revealed)
{
    if (!thumbnail)
        return;
    if (revealed) {
        m_near.remove(thumbnail);
        bool created = false;
        // A cell parked at this position is used before a new one is asked for. Its geometry is
        // set again because the layout may have changed while it was parked.
        ThumbnailGraphicsWidget* cell = m_parkedCells.take(position);
        if (cell)
            cell->setGeometry(m_group->geometryFor(position));
        else
            cell = m_group->acquireCell(position, &created);
        // Without a cell the thumbnail does not enter m_revealed, so the next update finds its
        // position missing and tries again.
        if (!cell)
            return;
        // Only a newly made cell is connected. A reused one still has its connections, and
        // connecting it again would run each slot twice for one click.
        if (created) {
            connect(cell, &ThumbnailGraphicsWidget::clickCurrent, this, &ThumbnailGroupView::onClickCurrent);
            connect(cell, &ThumbnailGraphicsWidget::toggleSelection, this, &ThumbnailGroupView::onToggleSelection);
            connect(cell, &ThumbnailGraphicsWidget::extendSelection, this, &ThumbnailGroupView::onExtendSelection);
            connect(cell, &ThumbnailGraphicsWidget::activated, this, &ThumbnailGroupView::onActivated);
            connect(cell, &ThumbnailGraphicsWidget::startDrag, this, &ThumbnailGroupView::onStartDrag);
        }
        cell->show();
        m_revealed.insert(thumbnail, cell);
        thumbnail->setSize(m_group->tileSize());
        ThumbnailControlFrame* frame = m_parkedFrames.take(thumbnail);
        if (frame) {
            // Still bound to this thumbnail: only shown again.
            frame->setImageRect(thumbnail->displayPixmap().isNull() ? QRectF(0, 0, 0, 0) : thumbnail->imageRect());
            frame->show();
        } else {
            frame = reserveFrame(thumbnail);
        }
        cell->attach(thumbnail, frame);
        if (thumbnail->isMarked())
            thumbnail->setMarked(true, m_copyPaster && m_copyPaster->isCut());
        // The second argument tells the thumbnail that hideFrom hid it for a model change, not
        // that it scrolled into view.
        thumbnail->setRevealed(true, m_kept.contains(thumbnail));
        emit thumbnailRevealChanged(thumbnail, true);
        return;
    }
    if (thumbnail->isMarked())
        thumbnail->setMarked(false, false);
    // take() gives null for a thumbnail that has no cell. Then only its state is reset and the
    // signal sent.
    if (ThumbnailGraphicsWidget* cell = m_revealed.take(thumbnail)) {
        ThumbnailControlFrame* frame = cell->detach();
        if (m_kept.contains(thumbnail)) {
            // Back in view after the model's change, most likely: the frame
            // waits bound to it, the cell at its position.
            if (frame) {
                frame->hide();
                m_parkedFrames.insert(thumbnail, frame);
            }
            // Cells are parked by position and frames by thumbnail, because a row change can part
            // them. If a thumbnail moves from 4 to 5, it gets its own frame back inside the cell
            // parked at 5.
            m_parkedCells.insert(cell->index(), cell);
        } else {
            releaseFrame(thumbnail, frame);
            m_group->releaseCell(cell);
        }
    }
    thumbnail->setRevealed(false, m_kept.contains(thumbnail));
    emit thumbnailRevealChanged(thumbnail, false);
}

// Hides the cells from one position to another, both included; a negative end means to the last
// one. So 3 and 5 hide positions 3, 4 and 5, while 3 and -1 hide 3 and everything after it.
void ThumbnailGroupView::hideFrom(int from, int to)
{
    const QList<ThumbnailGraphicsWidget*> cells = m_revealed.values();
    for (ThumbnailGraphicsWidget* cell : cells) {
        const int position = cell->index();
        if (position < from || (to >= 0 && position > to))
            continue;
        // Shown again from the cache once the change is through.
        m_kept.insert(cell->model());
        // The thumbnail has to be in m_kept before this call, which reads it to decide between
        // parking and releasing.
        setThumbnailRevealed(cell->model(), position, false);
    }
}

// Adds a thumbnail to the page ahead or takes it out. Taking it out also withdraws its request,
// whether that is already with the renderer or still waiting in the batch.
void ThumbnailGroupView::setThumbnailNear(ThumbnailModel* thumbnail, bool near)
{
    if (!thumbnail)
        return;
    if (!near) {
        if (thumbnail->isRenderPending())
            thumbnail->cancelRender();
        m_batch.remove(thumbnail);
        m_near.remove(thumbnail);
        return;
    }
    m_near.insert(thumbnail);
    // It stays in m_near even when nothing needs asking for, so the next update does not treat it
    // as new.
    if (thumbnail->hasRenderedImage() || thumbnail->isRenderPending() || m_batch.contains(thumbnail))
        return;
    m_batch.insert(thumbnail);
    // A running timer is left alone: later thumbnails join the same batch and do not push it back.
    if (!m_batchTimer->isActive())
        m_batchTimer->start();
}

// Sends the collected requests together. The set is copied and cleared first, so anything queued
// while they are sent goes into the next batch.
void ThumbnailGroupView::onBatchRenderTimeout()
{
    const QSet<ThumbnailModel*> batch = m_batch;
    m_batch.clear();
    for (ThumbnailModel* thumbnail : batch)
        thumbnail->requestRender(true);
}

void ThumbnailGroupView::paintEvent(QPaintEvent* event)
{
    // First: a row change made while this paint reveals cells must not
    // repaint from inside it.
    m_sincePaint.start();
    // The flag is cleared before the reveal, so a change that sets it again during the reveal is
    // kept for a later paint.
    if (m_revealDirty) {
        m_revealDirty = false;
        // By the clock, not by the timer: while a stream of changes keeps
        // the event loop busy, the timer's turn waits behind them.
        if (!m_sinceReveal.isValid() || m_sinceReveal.elapsed() >= m_revealTimer->interval()) {
            m_revealPending = false;
            updateRevealedRect();
            updateRevealedThumbnails();
            m_sinceReveal.start();
            m_revealTimer->start();
        } else {
            // Too soon after the last reveal, so this one is left to onRevealTimeout. With an
            // interval of 20 ms, a paint 8 ms after a reveal shows the cells as they are and the
            // timer brings the rest.
            m_revealPending = true;
            // A coarse timer may have fired a little early.
            if (!m_revealTimer->isActive())
                m_revealTimer->start();
        }
    }
    QGraphicsView::paintEvent(event);
}

// Makes up the reveal that a paint had to put off. Nothing is being painted at this point, so the
// view has to be asked to show the new cells.
void ThumbnailGroupView::onRevealTimeout()
{
    if (!m_revealPending)
        return;
    m_revealDirty = false;
    m_revealPending = false;
    updateRevealedThumbnails();
    m_sinceReveal.start();
    m_revealTimer->start();
    viewport()->update();
}

void ThumbnailGroupView::repaintIfStarved()
{
    // A posted paint and the timers wait until the events posted before them
    // are through: photos arriving faster than a slow machine takes them
    // would leave the grid as it was until the stream ends.
    constexpr qint64 kMostMsWithoutPaint = 100;
    if (!isVisible() || !m_ready || m_updating)
        return;
    // Before the first paint the clock is not valid and the view paints at once. After that, a
    // call 60 ms after the last paint returns and one at 100 ms goes on.
    if (m_sincePaint.isValid() && m_sincePaint.elapsed() < kMostMsWithoutPaint)
        return;
    // The batch timer is starved just like the paint, so its work is done here. It is stopped
    // first so that it does not fire again for the same batch.
    if (m_batchTimer->isActive()) {
        m_batchTimer->stop();
        onBatchRenderTimeout();
    }
    m_revealDirty = true;
    // repaint() paints before it returns, while update() would only post another event behind the
    // stream. The flag set above makes that paint reveal cells too.
    viewport()->repaint();
}

// Sorts the changed roles into tagging, image, path and filled, then goes through the positions of
// the range. An empty role list means that anything may have changed, as usual in Qt.
void ThumbnailGroupView::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       const QVector<int>& roles)
{
    // In a grouped model, rows that are not media items have no thumbnail and are skipped.
    if (!m_model || (m_model->isGrouped() && !m_model->isMediaItemIndex(topLeft)))
        return;
    const bool all = roles.isEmpty();
    const bool tagging = all || MediaItemsModel::rolesAffectRatingFlagLabel(roles)
                         || roles.contains(MediaItemsModel::ItemFilledRole);
    const bool image = all || MediaItemsModel::rolesAffectImage(roles)
                       || roles.contains(MediaItemsModel::OverallValidityRole);
    const bool path = all || roles.contains(MediaItemsModel::FilePathRole);
    // An item revealed before its file was read renders now: its held
    // request went on with the read, or it is asked for again.
    const bool filled = roles.contains(MediaItemsModel::ItemFilledRole);
    if (!tagging && !image && !path)
        return;
    const int from = positionForIndex(topLeft);
    const int to = positionForIndex(bottomRight);
    // Indexes that do not map to an ordered range of positions are ignored.
    if (from < 0 || to < from)
        return;
    for (int position = from; position <= to; ++position) {
        ThumbnailModel* thumbnail = m_modelList->at(position);
        if (!thumbnail)
            continue;
        // A changed image always renders again, but a new path or a finished read only does so
        // while there is no rendered image yet. Thumbnails out of view are left until they are
        // revealed.
        const bool rerender = thumbnail->isRevealed()
                              && (image || ((path || filled) && !thumbnail->hasRenderedImage()));
        if (rerender)
            scheduleRerender(thumbnail);
        if (tagging)
            thumbnail->notifyTaggingDataChanged();
    }
}

// Asks for a new render of the revealed thumbnails with this id. One that is pending or in the
// batch already has its request on the way.
void ThumbnailGroupView::onItemInvalidated(QUuid itemID)
{
    for (auto it = m_revealed.cbegin(); it != m_revealed.cend(); ++it) {
        ThumbnailModel* thumbnail = it.key();
        if (thumbnail->id() == itemID && !thumbnail->isRenderPending() && !m_batch.contains(thumbnail))
            scheduleRerender(thumbnail);
    }
}

// Joins the batch while the view is visible. Otherwise the thumbnail waits in m_stale, which
// onShown sends.
void ThumbnailGroupView::scheduleRerender(ThumbnailModel* thumbnail)
{
    // A hidden view renders when it is shown again.
    if (!isVisible()) {
        m_stale.insert(thumbnail);
        return;
    }
    m_batch.insert(thumbnail);
    if (!m_batchTimer->isActive())
        m_batchTimer->start();
}

// Asks for each revealed thumbnail directly, without the batch timer, or leaves it in m_stale
// while the view is hidden.
void ThumbnailGroupView::refreshRevealed()
{
    for (auto it = m_revealed.cbegin(); it != m_revealed.cend(); ++it) {
        if (isVisible())
            it.key()->requestRender(true);
        else
            m_stale.insert(it.key());
    }
}

void ThumbnailGroupView::onControlBarVisibilityChanged()
{
    for (auto it = m_revealed.cbegin(); it != m_revealed.cend(); ++it)
        it.key()->refresh();
}

void ThumbnailGroupView::onControlSizeModeChanged()
{
    onControlBarVisibilityChanged();
}

// The reveal comes first because it takes newly revealed thumbnails out of m_stale; only the rest
// are asked for below. The activation waits until control is back in the event loop.
void ThumbnailGroupView::onShown()
{
    updateRevealedThumbnails();
    const QSet<ThumbnailModel*> stale = m_stale;
    m_stale.clear();
    for (ThumbnailModel* thumbnail : stale)
        thumbnail->requestRender(true);
    QTimer::singleShot(0, this, &ThumbnailGroupView::delayedActivate);
}

// The lists become sets, so each revealed thumbnail needs only two quick lookups. An id in both
// lists ends up unmarked.
void ThumbnailGroupView::onMarkChanged(const QList<QUuid>& unmarked, const QList<QUuid>& marked)
{
    const QSet<QUuid> off(unmarked.cbegin(), unmarked.cend());
    const QSet<QUuid> on(marked.cbegin(), marked.cend());
    for (auto it = m_revealed.cbegin(); it != m_revealed.cend(); ++it) {
        ThumbnailModel* thumbnail = it.key();
        if (off.contains(thumbnail->id()))
            thumbnail->setMarked(false, false);
        else if (on.contains(thumbnail->id()))
            thumbnail->setMarked(true, m_copyPaster && m_copyPaster->isCut());
    }
}

void ThumbnailGroupView::onSpeculatorRenderingChanged(bool rendering)
{
    if (m_renderer)
        m_renderer->setDetailedThumbnailsPermitted(!rendering);
}

void ThumbnailGroupView::onDetailedRenderingCompleteForItem(QUuid ID)
{
    if (m_renderer)
        m_renderer->setDetailedThumbnailPermittedFor(ID);
}

// Only the end of rendering matters here: it is the idle moment in which a few more thumbnails can
// be asked for.
void ThumbnailGroupView::onInProgressChanged(bool inProgress)
{
    if (inProgress)
        return;
    prefetchWhenIdle();
}

// Asks for a few thumbnails around those in view, first ones with no image at all, then better
// versions of those made from thumbnail data. It holds back while the renderer is busy, paused or
// held, or when nothing is revealed.
void ThumbnailGroupView::prefetchWhenIdle()
{
    if (!m_renderer || m_renderer->isInProgress() || m_renderer->isPaused() || m_renderer->isPrefetchHeld()
        || m_revealed.isEmpty())
        return;
    const int count = m_modelList->count();
    // Starts at count, one past the last position, and ends as the lowest revealed position. The
    // check below catches cells whose index no longer fits the list.
    int anchor = count;
    for (auto it = m_revealed.cbegin(); it != m_revealed.cend(); ++it)
        anchor = qMin(anchor, it.value()->index());
    if (anchor < 0 || anchor >= count)
        return;
    // Decides whether a request is worth making. The plain pass wants items with no image, neither
    // in the thumbnail nor in the cache; the detailed pass wants those whose image is missing from
    // the cache or came only from thumbnail data.
    auto wanted = [this](ThumbnailModel* thumbnail, bool detailed) {
        if (!thumbnail || thumbnail->isRenderPending() || m_batch.contains(thumbnail)
            || !thumbnail->persistentIndex().isValid() || thumbnail->isShowingPlaceholder())
            return false;
        // An item whose file has not been read yet renders once its scan fills it.
        const ImageMediaItemPtr item = thumbnail->currentImageItem();
        if (!item || !item->isFilled() || !isRenderableItem(*item))
            return false;
        bool fromData = false;
        const bool cached = m_renderer->isCached(thumbnail->id(), fromData);
        if (!detailed)
            return !thumbnail->hasRenderedImage() && !cached;
        if (thumbnail->hasRenderedImage() && !thumbnail->isFromThumbnailData())
            return false;
        return !cached || fromData;
    };
    // Outward from what is shown, a few at a time: each idle moment runs this again.
    int made = 0;
    // Walks forward from the anchor and then backward, wrapping round the ends, until the limit is
    // reached. With 10 items and the anchor at 2, three steps back give -1, which becomes 9. The
    // count in made carries over from one pass to the next.
    auto pass = [&](int reach, int limit, bool detailed) {
        for (int direction : { 1, -1 })
            for (int step = 0; step <= reach + 1 && made < limit; ++step) {
                int position = anchor + direction * step;
                if (position >= count)
                    position -= count;
                if (position < 0)
                    position += count;
                ThumbnailModel* thumbnail = m_modelList->at(position);
                if (wanted(thumbnail, detailed)) {
                    thumbnail->requestRender(!detailed);
                    ++made;
                }
            }
    };
    // Half the ideal thread count, at least one, and half of that for the detailed pass. With 8
    // threads the limits are 4 and 2: if the first pass made 1 request, the second may add one
    // more, and if it made 2 or more, there is no second pass.
    const int firstLimit = qMax(1, QThread::idealThreadCount() / 2);
    pass(qMin(count / 2, 999), firstLimit, false);
    const int secondLimit = firstLimit > 1 ? firstLimit / 2 : 1;
    if (made < secondLimit)
        pass(qMin(count / 2, 499), secondLimit, true);
}

bool ThumbnailGroupView::isRenderableItem(const ImageMediaItem& item)
{
    return !item.id().isNull() && item.isRenderable();
}

// Appends in the order the selection gives, which need not be the layout's; sortThumbnailModels
// puts such a list in order.
void ThumbnailGroupView::selectedThumbnailModels(QList<ThumbnailModel*>& out) const
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return;
    for (const QModelIndex& index : selection->selectedIndexes())
        if (ThumbnailModel* thumbnail = m_modelList->at(positionForIndex(index)))
            out << thumbnail;
}

// Sorts by way of positions and rebuilds the list from them. Null entries and thumbnails no longer
// in the model drop out, and without a group the given order stays.
void ThumbnailGroupView::sortThumbnailModels(QList<ThumbnailModel*>& list) const
{
    QList<int> positions;
    for (ThumbnailModel* thumbnail : qAsConst(list)) {
        const int position = thumbnail ? positionForIndex(thumbnail->persistentIndex()) : -1;
        if (position >= 0)
            positions << position;
    }
    if (m_group)
        m_group->sortByPosition(positions, Qt::Horizontal);
    list.clear();
    for (int position : qAsConst(positions))
        list << m_modelList->at(position);
}

// Appends up to count thumbnails that follow start, going on from the beginning after the end.
// With 5 in all, start at 3 and a count of 3, it adds 4, 0 and 1. A start that is null or not in
// the model adds nothing.
void ThumbnailGroupView::thumbnailModelsFrom(QList<ThumbnailModel*>& out, ThumbnailModel* start, int count) const
{
    const int total = m_modelList->count();
    const int position = start ? positionForIndex(start->persistentIndex()) : -1;
    if (position < 0 || total < 2)
        return;
    // Circular, after start and never start itself.
    for (int step = 1; step <= qMin(count, total - 1); ++step)
        out << m_modelList->at((position + step) % total);
}

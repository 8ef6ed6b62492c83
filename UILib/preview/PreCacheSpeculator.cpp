/*
 * Plans which images the media cache should render ahead of need. Changes of selection, current
 * image and revealed thumbnails start one countdown, at whose end adjustQueue() rebuilds queue_
 * from the active view and hands it to the cache. Each plan runs in two passes, the first allowing
 * thumbnails and the second not, with onPreCacheJobDone() moving from one to the other. A view
 * must be attached before onReadyForSpeculation(), and until that call plans stay empty. Pausing
 * is counted, and a plan that falls due meanwhile is made up for on resuming.
 */
#include "PreCacheSpeculator.h"

#include "ImageMediaItem.h"
#include "MainWidget.h"
#include "MediaCache.h"
#include "SpeculationView.h"
#include "ThumbnailModel.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSettings>
#include <QTimer>

namespace {

// The limit is compared with the length of the whole queue_. One neighbourhood can fill it alone,
// 1 + 10 + 5 = 16, after which a later one adds at most its anchor.
constexpr int kEntriesPerPart = 16;
constexpr int kForward = 10;
constexpr int kBackward = 5;
constexpr int kAfterVisible = 10;

} // namespace

PreCacheSpeculator::PreCacheSpeculator(MediaCache* cache, QAbstractItemModel* itemsModel,
                                       QItemSelectionModel* selection, QObject* parent)
    : QObject(parent)
    , cache_(cache)
    , adjustTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("PreCacheSpeculator"));
    adjustTimer_->setSingleShot(true);
    adjustTimer_->setInterval(kShortDelay);
    connect(adjustTimer_, &QTimer::timeout, this, [this] {
        // A long wait is for the one plan after a pan or zoom; the next
        // countdowns are short again.
        if (longDelayed_) {
            longDelayed_ = false;
            adjustTimer_->setInterval(kShortDelay);
        }
        adjustQueue();
    });
    // Selection changes start a countdown, while row changes below only prolong one that is
    // already running.
    if (selection) {
        connect(selection, &QItemSelectionModel::currentChanged, this, &PreCacheSpeculator::batchAdjustQueue);
        connect(selection, &QItemSelectionModel::selectionChanged, this, &PreCacheSpeculator::batchAdjustQueue);
    }
    if (itemsModel) {
        connect(itemsModel, &QAbstractItemModel::rowsInserted, this, &PreCacheSpeculator::delayAdjustQueue);
        connect(itemsModel, &QAbstractItemModel::rowsRemoved, this, &PreCacheSpeculator::delayAdjustQueue);
        connect(itemsModel, &QAbstractItemModel::rowsMoved, this, &PreCacheSpeculator::delayAdjustQueue);
    }
    if (cache) {
        connect(cache, &MediaCache::preCacheJobDone, this, &PreCacheSpeculator::onPreCacheJobDone);
        connect(cache, &MediaCache::preCacheJobDoneForItem, this, &PreCacheSpeculator::onPreCacheJobDoneForItem);
        connect(cache, &MediaCache::preCacheJobInterrupted, this, &PreCacheSpeculator::onPreCacheJobInterrupted);
    }
    enabled_ = QSettings().value(QStringLiteral("Debug/speculationEnabled"), enabled_).toBool();
}

PreCacheSpeculator::~PreCacheSpeculator()
{
    // If thumbnails were tracked, this also makes a last, empty plan, so the cache is told to stop
    // unless speculation is paused or disabled.
    detachFromView();
}

void PreCacheSpeculator::setEnabled(bool enabled)
{
    enabled_ = enabled;
    QSettings().setValue(QStringLiteral("Debug/speculationEnabled"), enabled);
}

void PreCacheSpeculator::setPreviewArea(MainWidget* area)
{
    // The guarded pointer lets the stored function outlive the preview: once it is gone the
    // function returns false and addEntry() queues nothing.
    QPointer<MainWidget> preview(area);
    areas_ = [preview](const ImageMediaItem& item, IntRect& full, IntRect& desired) {
        return preview && preview->preCacheAreas(item, full, desired);
    };
    if (area) {
        profile_ = area->colorProfile();
        connect(area, &MainWidget::colorProfileChanged, this, [this, preview] {
            if (preview)
                profile_ = preview->colorProfile();
        });
    }
}

void PreCacheSpeculator::attachGridView(SpeculationView* view)
{
    attach(view);
}

void PreCacheSpeculator::attachFilmstripView(SpeculationView* view)
{
    attach(view);
}

// Grid and filmstrip share one slot. The former view is detached first, so its thumbnails do not
// stay in the revealed set of the new one.
void PreCacheSpeculator::attach(SpeculationView* view)
{
    if (activeView_ && activeView_ != view)
        detachFromView();
    activeView_ = view;
}

void PreCacheSpeculator::detachFromView()
{
    if (revealTracking_) {
        // Cleared before adjustQueue(), which then skips the view and produces an empty plan.
        revealTracking_ = false;
        for (ThumbnailModel* thumbnail : revealedSet_)
            disconnect(destroyedConnections_.take(thumbnail));
        revealedSet_.clear();
        lastRevealed_ = nullptr;
        adjustQueue();
    }
    activeView_ = nullptr;
}

// A thumbnail is connected once, however often it is reported. The destroyed handler uses the
// pointer only as a key, because the object behind it is already being torn down.
void PreCacheSpeculator::track(ThumbnailModel* thumbnail)
{
    if (revealedSet_.contains(thumbnail))
        return;
    revealedSet_.insert(thumbnail);
    destroyedConnections_.insert(thumbnail, connect(thumbnail, &QObject::destroyed, this, [this, thumbnail] {
                                     // Gone without a new plan.
                                     revealedSet_.remove(thumbnail);
                                     destroyedConnections_.remove(thumbnail);
                                     if (lastRevealed_ == thumbnail)
                                         lastRevealed_ = nullptr;
                                 }));
}

void PreCacheSpeculator::untrack(ThumbnailModel* thumbnail)
{
    // For a thumbnail that was not tracked, take() yields an empty connection and disconnecting it
    // does nothing.
    disconnect(destroyedConnections_.take(thumbnail));
    revealedSet_.remove(thumbnail);
}

// Takes in the thumbnails already on view; later changes arrive through
// onThumbnailRevealChanged(). Further calls do nothing until the view is detached. The flag may be
// set last because the plan is made only when the timer fires.
void PreCacheSpeculator::onReadyForSpeculation()
{
    if (revealTracking_ || !activeView_)
        return;
    for (ThumbnailModel* thumbnail : activeView_->revealedThumbnails())
        track(thumbnail);
    announceRendering();
    if (!adjustTimer_->isActive())
        adjustTimer_->start();
    revealTracking_ = true;
}

void PreCacheSpeculator::onThumbnailRevealChanged(ThumbnailModel* thumbnailModel, bool revealed)
{
    if (!thumbnailModel)
        return;
    if (revealed) {
        track(thumbnailModel);
        lastRevealed_ = thumbnailModel;
    } else {
        untrack(thumbnailModel);
        if (lastRevealed_ == thumbnailModel)
            lastRevealed_ = nullptr;
        // Remembered for the next plan: after the view has emptied completely, adjustQueue() does
        // not use the last revealed thumbnail as its anchor.
        if (revealedSet_.isEmpty())
            revealedSetEmptied_ = true;
    }
    announceRendering();
    // A running countdown is left alone, so steady scrolling cannot put off the plan for ever.
    if (!adjustTimer_->isActive())
        adjustTimer_->start();
}

// Signals only the change from idle to rendering, so it can be called freely; endRendering() has
// no such check and emits each time.
void PreCacheSpeculator::announceRendering()
{
    if (rendering_)
        return;
    rendering_ = true;
    emit renderingChanged(true);
}

void PreCacheSpeculator::endRendering()
{
    rendering_ = false;
    emit renderingChanged(false);
}

// A burst of selection changes ends in a single plan, counted from the first of them.
void PreCacheSpeculator::batchAdjustQueue()
{
    announceRendering();
    if (!adjustTimer_->isActive())
        adjustTimer_->start();
}

void PreCacheSpeculator::delayAdjustQueue()
{
    // Starts the wait again only if a countdown is running and part of it has passed. Row changes
    // alone never cause a plan.
    if (adjustTimer_->isActive() && adjustTimer_->remainingTime() < adjustTimer_->interval())
        adjustTimer_->start();
}

void PreCacheSpeculator::startTimer(int interval)
{
    // The flag tells the timeout handler to put the short interval back after this one wait.
    longDelayed_ = interval == kLongDelay;
    adjustTimer_->setInterval(interval);
    adjustTimer_->start();
}

void PreCacheSpeculator::longDelayAdjustQueue()
{
    // Without a waiting plan there is nothing to postpone, so an idle timer stays idle.
    if (adjustTimer_->isActive())
        startTimer(kLongDelay);
}

void PreCacheSpeculator::setPaused(bool paused)
{
    if (paused) {
        // The count goes up on every call, but only the outermost pause withdraws the plan from
        // the cache, and only if one is being rendered. With two pauses, the first resume brings
        // the count to 1 and nothing happens; the second restarts planning.
        if (pauseCount_++ == 0 && !queue_.isEmpty() && rendering_) {
            adjustPending_ = true;
            queue_.clear();
            handOver({});
            firstPass_ = true;
            endRendering();
        }
        return;
    }
    // A resume without a matching pause is ignored, so the count cannot become negative.
    if (pauseCount_ == 0)
        return;
    if (--pauseCount_ == 0 && adjustPending_) {
        announceRendering();
        startTimer(kLongDelay);
    }
}

void PreCacheSpeculator::handOver(const QList<PreCacheEntry>& plan)
{
    if (cache_)
        cache_->setPreCacheQueue(plan);
    if (handOver_)
        handOver_(plan);
}

void PreCacheSpeculator::adjustQueue()
{
    // A countdown may end during a pause; the plan is then noted and made after the last resume.
    if (pauseCount_ > 0) {
        adjustPending_ = true;
        return;
    }
    adjustPending_ = false;
    firstPass_ = true;
    queue_.clear();
    if (revealTracking_ && activeView_) {
        // The selection goes first. addEntry() skips images already queued, so one that is both
        // selected and visible keeps its place and its nearCurrent mark.
        const QList<ThumbnailModel*> selected = activeView_->sortByViewOrder(activeView_->selectedThumbnails());
        if (!selected.isEmpty()) {
            // Starts at the current image, or at the first selected one if none is current.
            int anchor = 0;
            for (int i = 0; i < selected.size(); ++i)
                if (selected.at(i)->isCurrent()) {
                    anchor = i;
                    break;
                }
            addNeighbourhood(selected, anchor, true);
        }
        if (!revealedSet_.isEmpty()) {
            const QList<ThumbnailModel*> visible = activeView_->sortByViewOrder(revealedSet_.values());
            int anchor = -1;
            for (int i = 0; i < visible.size() && anchor < 0; ++i)
                if (visible.at(i)->isCurrent())
                    anchor = i;
            // Without a visible current image the plan starts where the user scrolled last. If
            // that thumbnail is not in the list, indexOf() gives -1 and qMax() makes it the first.
            if (anchor < 0 && !revealedSetEmptied_ && lastRevealed_)
                anchor = qMax(0, visible.indexOf(lastRevealed_));
            revealedSetEmptied_ = false;
            addNeighbourhood(visible, qMax(anchor, 0), false);
            // Looks past the end of the visible part, for scrolling onwards.
            const QList<ThumbnailModel*> after = activeView_->thumbnailsFrom(visible.last(), kAfterVisible);
            if (!after.isEmpty())
                addNeighbourhood(after, 0, false);
        }
    }
    if (enabled_) {
        // An empty plan empties the cache's list too: nothing stale keeps
        // rendering after the selection and the view moved on.
        handOver(queue_);
        if (!queue_.isEmpty())
            announceRendering();
        else if (rendering_)
            endRendering();
        return;
    }
    // While disabled the cache gets no plan, but listeners still see a run that ends: this pair
    // always finishes with renderingChanged(false).
    announceRendering();
    endRendering();
}

// Queues the anchor, then up to 10 thumbnails after it and 5 before it, wrapping round at both
// ends. With 20 thumbnails and anchor 2 the order is 2 to 12, then 1, 0, 19, 18, 17. The anchor
// must be a valid index unless the list is empty.
void PreCacheSpeculator::addNeighbourhood(const QList<ThumbnailModel*>& thumbnails, int anchor, bool nearCurrent)
{
    const int n = thumbnails.size();
    if (n == 0)
        return;
    QSet<int> visited;
    addEntry(thumbnails.at(anchor), nearCurrent);
    visited.insert(anchor);
    if (queue_.size() >= kEntriesPerPart)
        return;
    for (int i = 1; i <= kForward; ++i) {
        const int p = (anchor + i) % n;
        // Meeting a visited position means that the walk has gone round the whole list, so nothing
        // is left for the backward part either: 5 thumbnails from anchor 3 give 3, 4, 0, 1, 2.
        if (visited.contains(p))
            return;
        addEntry(thumbnails.at(p), nearCurrent);
        // Marked even if addEntry() turned the image down, since visited counts positions and not
        // entries.
        visited.insert(p);
        if (queue_.size() >= kEntriesPerPart)
            return;
    }
    for (int i = 1; i <= kBackward; ++i) {
        int p = anchor - i;
        while (p < 0)
            p += n;
        if (visited.contains(p))
            return;
        addEntry(thumbnails.at(p), nearCurrent);
        visited.insert(p);
        if (queue_.size() >= kEntriesPerPart)
            return;
    }
}

void PreCacheSpeculator::addEntry(ThumbnailModel* thumbnail, bool nearCurrent)
{
    const ImageMediaItemPtr item = thumbnail->currentImageItem();
    // Images that have no identity, cannot be rendered or have no usable size are left out and
    // take up no room in the limit.
    if (!item || item->id().isNull() || !item->isRenderable() || !item->imageSize().isValid()
        || item->imageSize().isEmpty())
        return;
    for (const PreCacheEntry& entry : qAsConst(queue_))
        if (entry.item == item)
            return;
    PreCacheEntry entry;
    entry.item = item;
    entry.colorProfile = profile_;
    // Set for thumbnails in the revealed set, whichever part of the plan adds them.
    entry.keepRequest = revealedSet_.contains(thumbnail);
    entry.secondFlag = nearCurrent;
    entry.allowThumbnail = true;
    // Fills in both rectangles. Without a preview area no entry passes, and the plan stays empty.
    if (!areas_ || !areas_(*item, entry.fullImageScaled, entry.desiredArea))
        return;
    if (entry.fullImageScaled.IsEmpty() || entry.desiredArea.IsEmpty())
        return;
    queue_.append(entry);
}

// At the end of the first pass the same queue goes out again with thumbnails disallowed. At the
// end of the second, or during a pause, the run is over and the flag is reset for the next plan.
void PreCacheSpeculator::onPreCacheJobDone()
{
    if (!firstPass_ || pauseCount_ > 0) {
        firstPass_ = true;
        endRendering();
        return;
    }
    firstPass_ = false;
    for (PreCacheEntry& entry : queue_)
        entry.allowThumbnail = false;
    handOver(queue_);
}

void PreCacheSpeculator::onPreCacheJobDoneForItem(QUuid ID, bool fromThumbnail)
{
    // Results made from a thumbnail are not announced as detailed.
    if (!fromThumbnail)
        emit detailedRenderingCompleteForItem(ID);
}

// The interrupted plan is not resumed; a new one is made from the state at the end of the
// countdown.
void PreCacheSpeculator::onPreCacheJobInterrupted()
{
    announceRendering();
    if (!adjustTimer_->isActive())
        adjustTimer_->start();
}

// Refreshes the rectangles in queue_ only. The cache receives them when the queue is next handed
// over, as at the start of the second pass.
void PreCacheSpeculator::onItemInvalidated(QUuid itemID)
{
    for (PreCacheEntry& entry : queue_)
        if (entry.itemId() == itemID && areas_)
            areas_(*entry.item, entry.fullImageScaled, entry.desiredArea);
}

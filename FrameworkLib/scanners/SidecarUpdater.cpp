/*
 * Gathers the items named in change notices and hands them to the writer. Most accepted changes
 * collect in pendingItems_ and pendingProperties_ until an "updated" notice picks a lane from the
 * properties and drains both; render-parameter notices drain them at once. Single-item location
 * changes also take a second path: the file's path is locked in the writer at the notice, then
 * released and the item written at the next mediaItemsUpdated. mutex_ guards the pending, moving
 * and held collections, and items are handed to the writer after it is released.
 */
#include "SidecarUpdater.h"

#include "MediaItem.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPool.h"
#include "SidecarWriter.h"

#include <QMutexLocker>
#include <QThread>

namespace {

// Returned by reference so that setMainWindowLookup can replace it. As a local static it is built
// at first use, whatever the order in which other statics are set up.
std::function<SidecarUpdater*()>& mainWindowLookup()
{
    static std::function<SidecarUpdater*()> lookup;
    return lookup;
}

// The notifiers whose changes are queued: the browser's item model, each
// image's undo and redo, keyword and collection edits, pasting, and the
// catalog undo's writes of a step undone or redone. Without the last, an
// undone rating stayed in the sidecar until the next start wrote what the
// catalog owed, and whatever read the sidecar meanwhile (another program, a
// copy of the folder, a host launch) took the undone value back.
constexpr int kAcceptedOrigins[] = {2, 3, 6, 7, 8};

} // namespace

SidecarUpdater::SidecarUpdater(std::shared_ptr<Brackenfold::FileSystemWatcher> watcher, int flushDelaySeconds)
    : SidecarUpdater(std::make_unique<SidecarWriter>(std::move(watcher)), flushDelaySeconds)
{
}

SidecarUpdater::SidecarUpdater(std::unique_ptr<SidecarWriter> writer, int flushDelaySeconds)
    : writer_(std::move(writer))
{
    // Queued calls that carry these types by name need them registered first.
    qRegisterMetaType<MediaList>("MediaList");
    qRegisterMetaType<MediaItemPtr>("MediaItemPtr");
    pool_ = new MediaItemsPool(QStringLiteral("SidecarUpdaterPool"), 0, this);
    // Both delays are set before the thread starts: a lane left at the default delay of 0 would be
    // due at the very next tick.
    writer_->queue().setInterval(kEditLane, flushDelaySeconds * 1000);
    writer_->queue().setInterval(kOtherLane, kOtherLaneMs);
    writer_->start();
}

SidecarUpdater::~SidecarUpdater()
{
    stopHandling();
    // An updater that goes without quit() first still writes what it holds.
    // After quit() the writer's final flush is already posted and its loop
    // may be gone, so a blocking dump could never be answered.
    if (!quitRequested_ && writer_ && writer_->isRunning()) {
        // This enqueue is posted ahead of the blocking dump, so the writer's thread takes it first
        // and the dump finds the items already in memory. quit() comes last because it requests an
        // interruption, which would end a batch early.
        queuePendingByChoice();
        writer_->requestDump({}, true);
        writer_->quit();
    }
}

SidecarUpdater* SidecarUpdater::current()
{
    const std::function<SidecarUpdater*()>& lookup = mainWindowLookup();
    return lookup ? lookup() : nullptr;
}

void SidecarUpdater::setMainWindowLookup(std::function<SidecarUpdater*()> lookup)
{
    mainWindowLookup() = std::move(lookup);
}

QString SidecarUpdater::stateName()
{
    return QObject::tr("Sidecar updater");
}

QString SidecarUpdater::stateText()
{
    const SidecarUpdater* updater = current();
    if (!updater || !updater->writer_)
        return QObject::tr("Stopped");
    // Asked before the queue: a batch being written has already left the queue, which may then be
    // empty.
    if (updater->writer_->isWriting())
        return QObject::tr("Writing");
    return updater->writer_->queue().isEmpty() ? QObject::tr("Idle") : QObject::tr("Active");
}

QStringList SidecarUpdater::stateDetails()
{
    const SidecarUpdater* updater = current();
    return updater && updater->writer_ ? updater->writer_->statusLines() : QStringList();
}

void SidecarUpdater::setFlushDelay(int seconds)
{
    // Items already waiting in the lane start over with the new delay: going from 60 to 2 seconds
    // makes them due about 2 s from now.
    writer_->queue().setInterval(kEditLane, seconds * 1000);
}

bool SidecarUpdater::isRunning() const
{
    return writer_ && writer_->isRunning();
}

void SidecarUpdater::quit()
{
    quitRequested_ = true;
    // Changes still waiting for their notice are written before the end.
    queuePendingByChoice();
    // Posted behind the enqueue above, and internalQuit posts itself again while an enqueue is
    // outstanding, so those items are queued before the final dump.
    QMetaObject::invokeMethod(writer_.get(), "internalQuit", Qt::QueuedConnection);
}

bool SidecarUpdater::accepted(int origin)
{
    for (int id : kAcceptedOrigins) {
        if (id == origin)
            return true;
    }
    return false;
}

bool SidecarUpdater::isLocation(int property)
{
    return property == MPR_FileName || property == MPR_FilePath || property == MPR_Path;
}

// A new location is no edit of the sidecar's content; for single-item notices trackLocationChange
// deals with it. The edit time alone causes no write either.
bool SidecarUpdater::triggersWrite(int property)
{
    return !isLocation(property) && property != MPR_EditTime;
}

// The first occurrence of an id fixes its position, the last one supplies the item: A1, B, A2,
// with A1 and A2 sharing an id, gives A2, B. Null items, deleted items and null ids are dropped.
MediaList SidecarUpdater::liveUniqueItems(const MediaList& items)
{
    QHash<QUuid, MediaItemPtr> unique;
    MediaList ordered;
    for (const MediaItemPtr& item : items) {
        if (!item || item->isDeleted() || item->id().isNull())
            continue;
        if (!unique.contains(item->id()))
            ordered << item;
        unique.insert(item->id(), item);
    }
    for (MediaItemPtr& item : ordered)
        item = unique.value(item->id());
    return ordered;
}

void SidecarUpdater::addPending(const MediaList& items, const QVector<int>& properties)
{
    QMutexLocker lock(&mutex_);
    // Appended, never replaced: earlier changes still waiting keep their
    // items, and a rating change keeps its lane.
    pendingItems_ += items;
    pendingProperties_ += properties;
}

// One lane serves the whole pending set, since properties are not tied to items. MPR_RenderParams
// with MPR_EditHistory gives kEditLane, one other property among them gives kOtherLane, and an
// empty list gives kEditLane. The caller holds mutex_.
int SidecarUpdater::chooseLane() const
{
    for (int property : pendingProperties_) {
        if (property != MPR_EditHistory && property != MPR_RenderParams)
            return kOtherLane;
    }
    return kEditLane;
}

void SidecarUpdater::queuePending(int lane)
{
    MediaList items;
    {
        QMutexLocker lock(&mutex_);
        if (pendingItems_.isEmpty())
            return;
        // Filtered at the hand-over too, so an item deleted while it waited is not queued.
        items = liveUniqueItems(pendingItems_);
        pendingItems_.clear();
        pendingProperties_.clear();
    }
    if (!items.isEmpty())
        writer_->enqueue(lane, items);
}

void SidecarUpdater::queuePendingByChoice()
{
    int lane;
    {
        // Released before queuePending, which locks mutex_ itself; a QMutex is not recursive by
        // default, so holding it would deadlock.
        QMutexLocker lock(&mutex_);
        lane = chooseLane();
    }
    queuePending(lane);
}

void SidecarUpdater::writeSoon(const MediaList& items)
{
    const MediaList live = liveUniqueItems(items);
    if (live.isEmpty())
        return;
    // Both calls are posted to the writer's thread in this order, so the dump picks the items out
    // of the lane instead of leaving them there for 5 s.
    writer_->enqueue(kOtherLane, live);
    writer_->requestDump(live, false);
}

void SidecarUpdater::trackLocationChange(const MediaItemPtr& item, const QVector<int>& properties)
{
    if (!item || item->id().isNull())
        return;
    bool location = false;
    for (int property : properties)
        location = location || isLocation(property);
    if (!location)
        return;
    QMutexLocker lock(&mutex_);
    // Only the first change before an update locks. A rename followed by a move thus holds one
    // lock on the first path, matching the single unlock in processLocationChange.
    if (movingPaths_.contains(item->id()))
        return;
    const FilePathString old = item->mediaFile().path();
    // The writer takes its own mutex while mutex_ is held, so code holding the writer's mutex must
    // never wait for mutex_.
    writer_->lockPath(old);
    movingPaths_.insert(item->id(), old);
    movingItems_.insert(item->id(), item);
}

void SidecarUpdater::processLocationChange()
{
    QHash<QUuid, FilePathString> paths;
    QHash<QUuid, MediaItemPtr> items;
    {
        QMutexLocker lock(&mutex_);
        paths.swap(movingPaths_);
        items.swap(movingItems_);
    }
    // Every item that moved: free its old path and write it at its new one.
    MediaList moved;
    for (auto it = paths.constBegin(); it != paths.constEnd(); ++it) {
        const MediaItemPtr item = items.value(it.key());
        // The stored path is unlocked, as the item may already carry its new one. False means no
        // lock was left, for instance after the writer's quit cleared them, and the item is then
        // not written here.
        if (writer_->unlockPath(it.value()))
            moved << item;
    }
    writeSoon(moved);
}

void SidecarUpdater::mediaItemsBatch(int, const MediaList& items, int batchKind)
{
    switch (batchKind) {
    case ItemsRemoved:
        for (const MediaItemPtr& item : items) {
            if (item)
                writer_->lockPath(item->mediaFile().path());
        }
        break;
    case ItemsAdded: {
        MediaList unlocked;
        for (const MediaItemPtr& item : items) {
            // Locks are counted per path: two items of one file lock it twice on removal, and it
            // opens when both are back (2, 1, 0). An added item whose path holds no lock is not
            // written here.
            if (item && writer_->unlockPath(item->mediaFile().path()))
                unlocked << item;
        }
        writeSoon(unlocked);
        break;
    }
    case CopiesAdded:
    case CopiesRemoved: {
        const MediaList live = liveUniqueItems(items);
        if (live.isEmpty())
            break;
        writer_->enqueue(kOtherLane, live);
        // Items with a locked path stay in the lane; only the others are written at once.
        const MediaList free = liveUniqueItems(writer_->unlockedItems(live));
        if (!free.isEmpty())
            writer_->requestDump(free, false);
        break;
    }
    default:
        break;
    }
}

void SidecarUpdater::mediaItemPropertyChanged(int origin, const MediaItemPtr& item, int property, const QVariant&)
{
    // Runs before the origin is tested, so a move reported by any notifier locks the path.
    trackLocationChange(item, {property});
    if (accepted(origin) && triggersWrite(property))
        addPending({item}, {property});
}

void SidecarUpdater::mediaItemEditValueChanged(int origin, const MediaItemPtr& item, int, const QVariant&)
{
    if (accepted(origin))
        addPending({item}, {MPR_RenderParams});
}

void SidecarUpdater::mediaItemPropertiesChanged(int origin, const MediaItemPtr& item, const QVector<int>& properties,
                                                const QVector<QVariant>&)
{
    trackLocationChange(item, properties);
    if (!accepted(origin))
        return;
    for (int property : properties) {
        if (triggersWrite(property)) {
            // One triggering property is enough, and the whole list is kept for chooseLane.
            addPending({item}, properties);
            return;
        }
    }
}

void SidecarUpdater::mediaItemsUpdated(int, const MediaList&)
{
    // Pending edits are posted first, so the dump of a moved item takes them along; in the other
    // order they would be queued after it and cause a second write.
    queuePendingByChoice();
    processLocationChange();
}

void SidecarUpdater::mediaItemUpdated(int origin, const MediaItemPtr& item)
{
    if (!accepted(origin))
        return;
    addPending({item}, {});
    queuePending(kEditLane);
}

void SidecarUpdater::mediaItemsRenderParamsChanged(int origin, const MediaList& items, const MediaParams&)
{
    if (!accepted(origin))
        return;
    addPending(items, {});
    queuePending(kEditLane);
}

void SidecarUpdater::mediaItemsRenderParamChanged(int origin, const MediaList& items, int, const QVariant&)
{
    // The parameters are not read there, so an empty set serves.
    mediaItemsRenderParamsChanged(origin, items, MediaParams());
}

void SidecarUpdater::mediaItemsRenderParamValuesChanged(int origin, const MediaList& items, const QVector<int>&,
                                                        const QVector<QVariant>&)
{
    mediaItemsRenderParamsChanged(origin, items, MediaParams());
}

void SidecarUpdater::mediaItemsPropertyChanged(int origin, const MediaList& items, int property, const QVariant&)
{
    if (accepted(origin) && triggersWrite(property))
        addPending(items, {property});
}

void SidecarUpdater::mediaItemsEditValueChanged(int origin, const MediaList& items, int, const QVariant&)
{
    if (accepted(origin))
        addPending(items, {MPR_RenderParams});
}

void SidecarUpdater::mediaItemsPropertyValuesChanged(int origin, const MediaList& items, int property,
                                                     const QVector<QVariant>&)
{
    if (accepted(origin) && triggersWrite(property))
        addPending(items, {property});
}

void SidecarUpdater::mediaItemsRenderParamsUpdated(int, const MediaList&)
{
    queuePendingByChoice();
}

void SidecarUpdater::flushMediaItems(MediaList mis)
{
    const MediaList items = liveUniqueItems(writer_->unlockedItems(mis));
    // The test matters: requestDump takes an empty list as "everything", so a call whose items are
    // all locked would otherwise flush the whole queue.
    if (!items.isEmpty())
        writer_->requestDump(items, false);
}

void SidecarUpdater::flushMediaItemAndWait(MediaItemPtr mi)
{
    flushMediaItemsAndWait({mi});
}

void SidecarUpdater::flushMediaItemsAndWait(MediaList mis)
{
    const MediaList items = liveUniqueItems(writer_->unlockedItems(mis));
    if (!items.isEmpty())
        writer_->requestDump(items, true);
}

void SidecarUpdater::flush()
{
    // A stopped writer has no event loop to take a posted dump. Changes still waiting in
    // pendingItems_ are not part of the flush.
    if (isRunning())
        writer_->requestDump({}, false);
}

void SidecarUpdater::flushAndWait()
{
    if (isRunning())
        writer_->requestDump({}, true);
}

void SidecarUpdater::flushAndLockMediaItem(MediaItemPtr mi)
{
    // Flushed before locking, because the writer refuses a locked path. The empty list writes
    // everything queued, even when the item is null.
    writer_->requestDump({}, true);
    if (!mi)
        return;
    const FilePathString path = mi->mediaFile().path();
    writer_->lockPath(path);
    QMutexLocker lock(&mutex_);
    heldPaths_.insert(mi->id(), path);
}

void SidecarUpdater::unlockMediaItem(const MediaItemPtr& item)
{
    if (!item)
        return;
    FilePathString path;
    {
        QMutexLocker lock(&mutex_);
        if (!heldPaths_.contains(item->id()))
            return;
        // Taking the record out makes a second call do nothing, and the stored path is the one
        // that was locked even if the item has moved since.
        path = heldPaths_.take(item->id());
    }
    writer_->unlockPath(path);
}

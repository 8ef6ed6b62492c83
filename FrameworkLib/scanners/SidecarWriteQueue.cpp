/*
 * Holds each waiting entry once in items_, keyed by item id, while the lanes hold only ids. add()
 * fills both and restarts the lane's countdown; takeDue() counts the lanes down and collects the
 * ids of those that ran out. Public methods lock mutex_, and the private takeIds() and resetLane()
 * expect it held.
 */
#include "SidecarWriteQueue.h"

#include "MediaItem.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

QUuid idOf(const VirtualMediaItem& entry)
{
    return entry.item() ? entry.item()->id() : QUuid();
}

} // namespace

void SidecarWriteQueue::setInterval(int lane, int milliseconds)
{
    QMutexLocker lock(&mutex_);
    SidecarWriteLane& l = lanes_[lane];
    l.interval = milliseconds;
    l.remaining = milliseconds;
}

int SidecarWriteQueue::interval(int lane) const
{
    QMutexLocker lock(&mutex_);
    // An unknown lane reads as 0 and is not created.
    return lanes_.value(lane).interval;
}

bool SidecarWriteQueue::isEmpty() const
{
    QMutexLocker lock(&mutex_);
    return items_.isEmpty();
}

int SidecarWriteQueue::size() const
{
    QMutexLocker lock(&mutex_);
    return items_.size();
}

bool SidecarWriteQueue::contains(const QUuid& id) const
{
    QMutexLocker lock(&mutex_);
    return items_.contains(id);
}

bool SidecarWriteQueue::isInLane(int lane, const QUuid& id) const
{
    QMutexLocker lock(&mutex_);
    return lanes_.value(lane).ids.contains(id);
}

// With a delay of 5000 ms, an addition after 3000 ms of waiting sets min(5000, 7000) = 5000, one
// after 8000 ms sets min(5000, 2000) = 2000, and from 10000 ms on it is 0, due at the next tick.
void SidecarWriteQueue::add(int lane, const QList<VirtualMediaItem>& entries)
{
    QMutexLocker lock(&mutex_);
    SidecarWriteLane& l = lanes_[lane];
    // take() can empty a lane without resetting it, so the old wait is cleared when a new one
    // begins.
    if (l.ids.isEmpty())
        l.waited = 0;
    for (const VirtualMediaItem& entry : entries) {
        const QUuid id = idOf(entry);
        if (id.isNull())
            continue;
        items_.insert(id, entry);
        l.ids.insert(id);
    }
    // Restart the countdown, but within twice the delay of the oldest wait.
    l.remaining = std::max(0, std::min(l.interval, 2 * l.interval - l.waited));
}

void SidecarWriteQueue::resetLane(SidecarWriteLane& lane)
{
    lane.ids.clear();
    lane.remaining = lane.interval;
    lane.waited = 0;
}

QList<VirtualMediaItem> SidecarWriteQueue::takeIds(const QSet<QUuid>& ids)
{
    // Every lane drops the ids, so an item also queued elsewhere is not taken again later.
    for (SidecarWriteLane& lane : lanes_)
        lane.ids.subtract(ids);
    QList<VirtualMediaItem> taken;
    for (const QUuid& id : ids) {
        auto it = items_.find(id);
        if (it != items_.end()) {
            taken << it.value();
            items_.erase(it);
        }
    }
    return taken;
}

QList<VirtualMediaItem> SidecarWriteQueue::takeDue(int elapsedMs)
{
    // Called before locking, since takeAll() locks mutex_ itself.
    if (elapsedMs < 0)
        return takeAll();
    QMutexLocker lock(&mutex_);
    if (items_.isEmpty())
        return {};
    QSet<QUuid> due;
    for (SidecarWriteLane& lane : lanes_) {
        if (lane.remaining < 0)
            continue;
        lane.remaining -= elapsedMs;
        if (!lane.ids.isEmpty())
            lane.waited += elapsedMs;
        if (lane.remaining <= 0) {
            // A set, so an id due in two lanes at once yields one entry.
            due.unite(lane.ids);
            resetLane(lane);
        }
    }
    return takeIds(due);
}

QList<VirtualMediaItem> SidecarWriteQueue::takeAll()
{
    QMutexLocker lock(&mutex_);
    QList<VirtualMediaItem> all = items_.values();
    items_.clear();
    for (SidecarWriteLane& lane : lanes_)
        resetLane(lane);
    return all;
}

QList<VirtualMediaItem> SidecarWriteQueue::take(const QSet<QUuid>& ids)
{
    QMutexLocker lock(&mutex_);
    return takeIds(ids);
}

QList<VirtualMediaItem> SidecarWriteQueue::take(const MediaList& items)
{
    QMutexLocker lock(&mutex_);
    QSet<QUuid> ids;
    for (const MediaItemPtr& item : items) {
        if (item && !item->id().isNull() && items_.contains(item->id()))
            ids.insert(item->id());
    }
    return takeIds(ids);
}

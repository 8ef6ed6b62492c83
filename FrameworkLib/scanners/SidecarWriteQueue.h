#pragma once

#include "MediaList.h"
#include "SidecarWriteLane.h"
#include "VirtualMediaItem.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QUuid>

// The items waiting for their sidecars to be written, one entry per item id,
// and the lanes that decide when they are due. An item queued in two lanes is
// written once, when the first of them is due. Thread-safe.
class SidecarWriteQueue
{
public:
    // Sets the lane's delay and restarts its countdown.
    void setInterval(int lane, int milliseconds);
    int interval(int lane) const;
    bool isEmpty() const;
    int size() const;
    bool contains(const QUuid& id) const;
    bool isInLane(int lane, const QUuid& id) const;

    // Stores the entries (replacing entries of the same id) in the lane and
    // restarts the lane's countdown; entries with a null id are skipped.
    void add(int lane, const QList<VirtualMediaItem>& entries);
    // Advances every running countdown by `elapsedMs` and takes the entries
    // of the lanes that became due. Nothing moves while the queue is empty;
    // a negative time takes everything.
    QList<VirtualMediaItem> takeDue(int elapsedMs);
    QList<VirtualMediaItem> takeAll();
    // Takes the entries of the given items, if queued.
    QList<VirtualMediaItem> take(const MediaList& items);
    // Takes the entries of the given ids, if queued.
    QList<VirtualMediaItem> take(const QSet<QUuid>& ids);

private:
    QList<VirtualMediaItem> takeIds(const QSet<QUuid>& ids);
    void resetLane(SidecarWriteLane& lane);

    mutable QMutex mutex_;
    QHash<QUuid, VirtualMediaItem> items_;
    QHash<int, SidecarWriteLane> lanes_;
};

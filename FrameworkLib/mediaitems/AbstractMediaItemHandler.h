#pragma once

#include "MediaList.h"

#include <QVariant>
#include <QVector>

#include <atomic>

// The mix-in through which an object follows changes of media items. Every
// live handler is in one process-wide list; a notice sent by one handler
// (its origin id) reaches every other one, on the sending thread. The list
// is locked, and a handler that goes away waits until notices running on
// other threads have left it, so handlers may come and go on any thread.
// A derived class whose notices use its own members calls stopHandling()
// first thing in its destructor.
class AbstractMediaItemHandler
{
public:
    // Kinds of a batch notice.
    enum BatchKind { ItemsAdded = 0, ItemsRemoved = 1, CopiesAdded = 2, CopiesRemoved = 3 };

    explicit AbstractMediaItemHandler(int originId);
    virtual ~AbstractMediaItemHandler();

    int originId() const { return m_originId; }
    void stopHandling();

    // Senders: every registered handler but the sender (origin) is told.
    static void notifyBatch(int origin, const MediaList& items, int batchKind);
    static void notifyItemsUpdated(int origin, const MediaList& items);
    // Sent while the item still holds its old value; value is the new one.
    static void notifyPropertyChanged(int origin, const MediaItemPtr& item, int property, const QVariant& value);
    static void notifyPropertiesChanged(int origin, const MediaItemPtr& item, const QVector<int>& properties,
                                        const QVector<QVariant>& values);
    static int handlerCount();

protected:
    // Notices; the defaults ignore them.
    virtual void mediaItemsBatch(int origin, const MediaList& items, int batchKind);
    virtual void mediaItemsUpdated(int origin, const MediaList& items);
    virtual void mediaItemPropertyChanged(int origin, const MediaItemPtr& item, int property, const QVariant& value);
    // Several properties of one item in one notice; the default tells them
    // one by one.
    virtual void mediaItemPropertiesChanged(int origin, const MediaItemPtr& item, const QVector<int>& properties,
                                            const QVector<QVariant>& values);

private:
    template <typename Call>
    static void forEachOther(int origin, const Call& call);

    const int m_originId;
    std::atomic<int> m_busy { 0 };
    bool m_registered = false;
};

// A handler with a fixed origin id (1 the item updater, 3 the pool, ...).
template <int N, typename Unused = void>
class MediaItemHandler : public AbstractMediaItemHandler
{
public:
    MediaItemHandler()
        : AbstractMediaItemHandler(N)
    {
    }
};

#pragma once

#include "MediaFile.h"
#include "MediaList.h"
#include "MediaParams.h"

#include <QUuid>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <functional>

class QObject;

// The mix-in through which an object follows changes of media items. Every
// live handler is in one process-wide list; a notice sent under an origin id
// reaches every handler in list order, the sender and the other handlers of
// its class included, on the sending thread. A handler that must not react
// to its own changes tests the origin. The list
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
    // Whether this is one of the program's handler classes (made from
    // MediaItemHandler), the only kind the pool takes as a change's sender.
    virtual bool isMediaItemHandler() const { return false; }
    // The handler of an object named as a change's sender; null when it is
    // none, or not a MediaItemHandler.
    static AbstractMediaItemHandler* senderHandler(QObject* object);

    // Senders: every registered handler is told, with origin as the sender.
    // A notice without its item, or with lists out of step, is logged and
    // not sent.
    // A batch without a sending handler: every handler hears mediaItemsBatch.
    static void notifyBatch(int origin, const MediaList& items, int batchKind);
    static void notifyItemsUpdated(int origin, const MediaList& items);
    // Sent while the item still holds its old value; value is the new one.
    static void notifyPropertyChanged(int origin, const MediaItemPtr& item, int property, const QVariant& value);
    static void notifyPropertiesChanged(int origin, const MediaItemPtr& item, const QVector<int>& properties,
                                        const QVector<QVariant>& values);
    static int handlerCount();

    // Further senders, each after its check of whether cached renders of
    // the items became obsolete (those go into the invalidation queue; the
    // "updated" and "changed" notices flush the queue first).
    static void notifyMediaItemAboutToBeFilled(int origin, const MediaItemPtr& item, const MediaItemPtr& source);
    static void notifyEditValueChanged(int origin, const MediaItemPtr& item, int number, const QVariant& value);
    // mode: how the new edit is applied (MediaParamsHistory::ApplyMode).
    static void notifyRenderParamsChanged(int origin, const MediaItemPtr& item, const MediaParams& params, int mode);
    static void notifyRenderParamChanged(int origin, const MediaItemPtr& item, int key, const QVariant& value);
    static void notifyMediaFileChanged(int origin, const MediaItemPtr& item, const MediaFile& file,
                                       const QVector<int>& changedProperties);
    static void notifyItemUpdated(int origin, const MediaItemPtr& item);
    static void notifyRenderParamsUpdated(int origin, const MediaItemPtr& item);
    static void notifyItemsPropertyChanged(int origin, const MediaList& items, int property, const QVariant& value);
    static void notifyItemsEditValueChanged(int origin, const MediaList& items, int number, const QVariant& value);
    static void notifyItemsPropertyValuesChanged(int origin, const MediaList& items, int property,
                                                 const QVector<QVariant>& values);
    static void notifyItemsRenderParamsChanged(int origin, const MediaList& items, const MediaParams& params, int mode);
    static void notifyItemsRenderParamChanged(int origin, const MediaList& items, int key, const QVariant& value);
    static void notifyItemsRenderParamValuesChanged(int origin, const MediaList& items, const QVector<int>& keys,
                                                    const QVector<QVariant>& values);
    static void notifyItemsRenderParamsUpdated(int origin, const MediaList& items);
    static void notifyItemsChanged(int origin, const MediaList& items, int flags);
    // The batch goes to every other handler as mediaItemsBatch (other
    // handlers of this class included) and to this handler alone as
    // ownMediaItemsBatch.
    void notifyOwnBatch(const MediaList& items, int batchKind);

    // Whether setting the property to the value makes the item's cached
    // renders obsolete: a new edit that renders differently, a new uncropped
    // size or orientation.
    static bool affectsRendering(const MediaItemPtr& item, int property, const QVariant& value);
    // Drops the cached renders of every queued item and has the main window
    // refresh it; empties the queue.
    static void flushPendingInvalidations();
    static int pendingInvalidationCount();
    // Set by the media cache and the main window when they exist: what
    // drops an item's cached renders, and what refreshes what a window
    // shows of an item (called on the flushing thread; it must queue).
    static void setRenderCacheInvalidator(const std::function<void(const MediaItemPtr&)>& invalidate);
    static void setItemRefresher(const std::function<void(const QUuid&)>& refresh);

protected:
    // Notices; the defaults ignore them.
    virtual void mediaItemsBatch(int origin, const MediaList& items, int batchKind);
    virtual void mediaItemsUpdated(int origin, const MediaList& items);
    virtual void mediaItemPropertyChanged(int origin, const MediaItemPtr& item, int property, const QVariant& value);
    // Several properties of one item in one notice; a handler that follows
    // single properties and these too overrides both.
    virtual void mediaItemPropertiesChanged(int origin, const MediaItemPtr& item, const QVector<int>& properties,
                                            const QVector<QVariant>& values);
    virtual void mediaItemAboutToBeFilled(int origin, const MediaItemPtr& item, const MediaItemPtr& source);
    virtual void mediaItemEditValueChanged(int origin, const MediaItemPtr& item, int number, const QVariant& value);
    virtual void mediaItemRenderParamsChanged(int origin, const MediaItemPtr& item, const MediaParams& params);
    virtual void mediaItemRenderParamChanged(int origin, const MediaItemPtr& item, int key, const QVariant& value);
    virtual void mediaItemFileChanged(int origin, const MediaItemPtr& item, const MediaFile& file,
                                      const QVector<int>& changedProperties);
    virtual void mediaItemUpdated(int origin, const MediaItemPtr& item);
    virtual void mediaItemRenderParamsUpdated(int origin, const MediaItemPtr& item);
    virtual void mediaItemNotice(int a, int b);
    virtual void mediaItemsPropertyChanged(int origin, const MediaList& items, int property, const QVariant& value);
    virtual void mediaItemsEditValueChanged(int origin, const MediaList& items, int number, const QVariant& value);
    virtual void mediaItemsPropertyValuesChanged(int origin, const MediaList& items, int property,
                                                 const QVector<QVariant>& values);
    virtual void mediaItemsRenderParamsChanged(int origin, const MediaList& items, const MediaParams& params);
    virtual void mediaItemsRenderParamChanged(int origin, const MediaList& items, int key, const QVariant& value);
    virtual void mediaItemsRenderParamValuesChanged(int origin, const MediaList& items, const QVector<int>& keys,
                                                    const QVector<QVariant>& values);
    virtual void mediaItemsRenderParamsUpdated(int origin, const MediaList& items);
    virtual void mediaItemsChanged(int origin, const MediaList& items, int flags);
    virtual void mediaItemsNotice();
    // A batch this handler announced itself (notifyOwnBatch).
    virtual void ownMediaItemsBatch(const MediaList& items, int batchKind);

private:
    template <typename Call>
    static void forEachHandler(const Call& call);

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

    bool isMediaItemHandler() const final { return true; }
};

/*
 * Tells the registered handlers about changes to media items, on the thread of whoever sends the
 * notice. Handlers enter a process-wide list on construction, and each notify function walks a
 * snapshot of it, calling one virtual method per handler. Notices of a coming change also queue
 * the items whose renders it would make stale, and the next "updated" notice empties that queue
 * before the handlers hear it. Edits are judged against what the item holds now, so the change
 * notice has to be sent before the item takes the new edit, and the "updated" notice after.
 */
#include "AbstractMediaItemHandler.h"

#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaItemPropertyID.h"
#include "MediaParamsHistory.h"
#include "RenderParamsDiffer.h"

#include <QMutex>
#include <QObject>
#include <QThread>

#include <algorithm>

namespace {

// Holds plain pointers and owns no handler. The mutex also guards each handler's m_registered, so
// the flag and the list agree whenever it is held.
struct Registry
{
    QMutex mutex;
    QList<AbstractMediaItemHandler*> handlers;
};

Registry& registry()
{
    // Never destroyed: handlers of the process's pool go only at its exit,
    // after statics made later than this one.
    static Registry* const instance = new Registry;
    return *instance;
}

// The handler whose notice runs on this thread, so that a handler that
// deletes itself from its own notice does not wait for itself.
thread_local const AbstractMediaItemHandler* t_current = nullptr;

// Items whose cached renders go at the next "updated" notice, and what
// drops them.
struct Invalidations
{
    // Guards the fields below. It is let go before the two functions are called.
    QMutex mutex;
    MediaList pending;
    std::function<void(const MediaItemPtr&)> invalidate;
    std::function<void(const QUuid&)> refresh;
    bool refreshMissingLogged = false;
};

Invalidations& invalidations()
{
    static Invalidations instance;
    return instance;
}

// Null items are passed over here, because the notices for several items hand on their elements
// unchecked. Duplicates are kept: an item changed twice before an update is queued, and later
// dropped from the cache, twice.
void queueInvalidation(const MediaItemPtr& item)
{
    if (!item)
        return;
    Invalidations& queue = invalidations();
    QMutexLocker locker(&queue.mutex);
    queue.pending.append(item);
}

// Handlers read the item and index the lists in step: a notice that cannot
// hold is a sender's fault, logged and not sent.
bool unsendable(const char* notice, bool fault, const char* why)
{
    // The fault is returned as it came in, so a caller can log and leave in one condition, and
    // chain several checks with ||.
    if (fault)
        LogToConsole(QStringLiteral("AbstractMediaItemHandler: %1 not sent: %2.").arg(QLatin1String(notice),
                                                                                      QLatin1String(why)));
    return fault;
}

bool withoutItem(const char* notice, const MediaItemPtr& item)
{
    return unsendable(notice, !item, "no item");
}

const ImageMediaItem* imageOf(const MediaItemPtr& item)
{
    // Null for a null item as well as for one that is not an image, so callers need a single test.
    return dynamic_cast<const ImageMediaItem*>(item.get());
}

// A new whole edit, applied as the history would apply it.
bool renderParamsChangeRendering(const MediaItemPtr& item, const MediaParams& params, int mode)
{
    const ImageMediaItem* image = imageOf(item);
    if (!image)
        return false;
    // The edit is tried on a scratch history that starts from the item's current params; the item
    // itself is not touched. An edit that ends in the same rendering queues nothing.
    MediaParamsHistory applied(image->params(), QString());
    applied.applySettings(params, mode);
    return renderParamsDiffer(image->params(), applied.params());
}

// One key of the current edit.
bool renderParamChangesRendering(const MediaItemPtr& item, int key, const QVariant& value)
{
    const ImageMediaItem* image = imageOf(item);
    // The key is tested first, which spares copying the params for keys that no cached render
    // depends on.
    if (!image || !isRenderCacheKey(key))
        return false;
    MediaParams changed = image->params();
    // Set in the copy and compared as a whole, so setting a key to the value it already has counts
    // as no change.
    changed.setValue(key, value);
    return renderParamsDiffer(image->params(), changed);
}

} // namespace

AbstractMediaItemHandler::AbstractMediaItemHandler(int originId)
    : m_originId(originId)
{
    Registry& all = registry();
    QMutexLocker locker(&all.mutex);
    all.handlers.append(this);
    m_registered = true;
}

// When this runs, the derived part is already gone and a notice would reach the empty defaults. A
// subclass whose notices use its own members should therefore call stopHandling at the start of
// its own destructor; the call here then returns at once.
AbstractMediaItemHandler::~AbstractMediaItemHandler()
{
    stopHandling();
}

// Works in two steps: leaving the list under the lock lets no new call begin, then the wait lets
// calls already under way on other threads finish.
void AbstractMediaItemHandler::stopHandling()
{
    {
        Registry& all = registry();
        QMutexLocker locker(&all.mutex);
        if (!m_registered)
            return;
        all.handlers.removeOne(this);
        m_registered = false;
    }
    // A call from the handler's own notice is itself counted in m_busy. If another thread is
    // inside the handler too, the count is 2 and the wait ends at 1; called from outside any
    // notice, it ends at 0.
    const int own = t_current == this ? 1 : 0;
    // The registry lock is no longer held here. Waiting with it would block a notice that creates
    // a handler or sends a notice of its own, and so never ends.
    while (m_busy.load() > own)
        QThread::yieldCurrentThread();
}

template <typename Call>
void AbstractMediaItemHandler::forEachHandler(const Call& call)
{
    Registry& all = registry();
    // Calls are made from a copy with the lock released, so a handler may register others or send
    // further notices from inside its own. A handler that registers during the round does not hear
    // this notice.
    QList<AbstractMediaItemHandler*> snapshot;
    {
        QMutexLocker locker(&all.mutex);
        snapshot = all.handlers;
    }
    for (AbstractMediaItemHandler* handler : qAsConst(snapshot)) {
        {
            QMutexLocker locker(&all.mutex);
            if (!handler->m_registered)
                continue;
            // Raised under the same lock that stopHandling takes to clear m_registered. Once a
            // handler is off the list its count can therefore only fall, and stopHandling has just
            // to wait for that.
            ++handler->m_busy;
        }
        // Notices can nest: a handler may send one while handling another. Putting the outer
        // handler back afterwards keeps stopHandling's test for its own notice right for the rest
        // of the outer call.
        const AbstractMediaItemHandler* outer = t_current;
        t_current = handler;
        call(handler);
        t_current = outer;
        --handler->m_busy;
    }
}

void AbstractMediaItemHandler::notifyBatch(int origin, const MediaList& items, int batchKind)
{
    if (items.isEmpty())
        return;
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemsBatch(origin, items, batchKind); });
}

void AbstractMediaItemHandler::notifyItemsUpdated(int origin, const MediaList& items)
{
    // Comes before the handlers are called, so one that asks for a render in answer to the notice
    // does not get the stale one. It also comes before the empty test, so an update of no items
    // still empties the queue.
    flushPendingInvalidations();
    // An update of no items is not sent (here and in the other "updated"
    // notices): the undo models close their open step on any update, and
    // the pool's updater would queue a catalog write of nothing.
    if (items.isEmpty())
        return;
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemsUpdated(origin, items); });
}

void AbstractMediaItemHandler::notifyPropertyChanged(int origin, const MediaItemPtr& item, int property,
                                                     const QVariant& value)
{
    if (withoutItem("mediaItemPropertyChanged", item))
        return;
    // Judged before the handlers run: if one of them put the new value into the item, no
    // difference would be left to find.
    if (affectsRendering(item, property, value))
        queueInvalidation(item);
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemPropertyChanged(origin, item, property, value); });
}

void AbstractMediaItemHandler::notifyPropertiesChanged(int origin, const MediaItemPtr& item,
                                                       const QVector<int>& properties, const QVector<QVariant>& values)
{
    if (withoutItem("mediaItemPropertiesChanged", item)
        || unsendable("mediaItemPropertiesChanged", properties.size() != values.size(), "lists of unequal length"))
        return;
    for (int i = 0; i < properties.size(); ++i) {
        if (affectsRendering(item, properties.at(i), values.at(i))) {
            queueInvalidation(item);
            // One property that affects rendering is enough. If the second and third of three do,
            // the item is still queued once.
            break;
        }
    }
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemPropertiesChanged(origin, item, properties, values); });
}

AbstractMediaItemHandler* AbstractMediaItemHandler::senderHandler(QObject* object)
{
    // The cast goes sideways, from a QObject to a handler that is another base of the same object.
    // It gives null for a null object or one that is no handler, and isMediaItemHandler can still
    // say no.
    auto* handler = dynamic_cast<AbstractMediaItemHandler*>(object);
    return handler && handler->isMediaItemHandler() ? handler : nullptr;
}

int AbstractMediaItemHandler::handlerCount()
{
    Registry& all = registry();
    QMutexLocker locker(&all.mutex);
    return all.handlers.size();
}

// The defaults do nothing, so a subclass overrides just the notices it follows.
void AbstractMediaItemHandler::mediaItemsBatch(int, const MediaList&, int) {}
void AbstractMediaItemHandler::mediaItemsUpdated(int, const MediaList&) {}
void AbstractMediaItemHandler::mediaItemPropertyChanged(int, const MediaItemPtr&, int, const QVariant&) {}
void AbstractMediaItemHandler::mediaItemPropertiesChanged(int, const MediaItemPtr&, const QVector<int>&,
                                                          const QVector<QVariant>&) {}

bool AbstractMediaItemHandler::affectsRendering(const MediaItemPtr& item, int property, const QVariant& value)
{
    switch (property) {
    // Both properties may carry either bare params or a whole history, whose current params are
    // then taken. A value that is neither becomes an empty history and is compared as such.
    case MPR_EditHistory:
    case MPR_RenderParams: {
        const ImageMediaItem* image = imageOf(item);
        if (!image)
            return false;
        const MediaParams next = value.canConvert<MediaParams>() ? value.value<MediaParams>()
                                                                 : value.value<MediaParamsHistory>().params();
        return renderParamsDiffer(next, image->params());
    }
    // Queued without comparing the value, so even setting the same size or orientation again drops
    // the renders.
    case MPR_UncroppedSize:
    case MPR_OriginalOrientation:
        return true;
    default:
        return false;
    }
}

void AbstractMediaItemHandler::flushPendingInvalidations()
{
    Invalidations& queue = invalidations();
    MediaList items;
    std::function<void(const MediaItemPtr&)> invalidate;
    std::function<void(const QUuid&)> refresh;
    {
        QMutexLocker locker(&queue.mutex);
        if (queue.pending.isEmpty())
            return;
        // Takes the whole queue in one step under the lock. Items queued while the functions below
        // run wait for the next flush.
        std::swap(items, queue.pending);
        // Copies are called after the lock is let go, so either function may queue items or send
        // notices without blocking on this mutex. A replacement set meanwhile counts from the next
        // flush.
        invalidate = queue.invalidate;
        refresh = queue.refresh;
        // Reached just when something is pending, and logged once per process, so updates sent
        // before a window exists do not fill the log.
        if (!refresh && !queue.refreshMissingLogged) {
            queue.refreshMissingLogged = true;
            LogToConsole(QStringLiteral("AbstractMediaItemHandler: no window refreshes changed items yet; "
                                        "only their cached renders are dropped."));
        }
    }
    for (const MediaItemPtr& item : qAsConst(items)) {
        // The cached render goes first; a refresh ahead of it could show the old image again. With
        // neither function set, the items still leave the queue and are not kept for later.
        if (invalidate)
            invalidate(item);
        if (refresh)
            refresh(item->id());
    }
}

// Counts queue entries and not distinct items: one item changed twice counts as 2.
int AbstractMediaItemHandler::pendingInvalidationCount()
{
    Invalidations& queue = invalidations();
    QMutexLocker locker(&queue.mutex);
    return queue.pending.size();
}

// Replaces the earlier function. An empty one is allowed and turns this step of the flush off.
void AbstractMediaItemHandler::setRenderCacheInvalidator(const std::function<void(const MediaItemPtr&)>& invalidate)
{
    Invalidations& queue = invalidations();
    QMutexLocker locker(&queue.mutex);
    queue.invalidate = invalidate;
}

void AbstractMediaItemHandler::setItemRefresher(const std::function<void(const QUuid&)>& refresh)
{
    Invalidations& queue = invalidations();
    QMutexLocker locker(&queue.mutex);
    queue.refresh = refresh;
}

// A missing source does not stop the notice, so handlers have to expect a null one.
void AbstractMediaItemHandler::notifyMediaItemAboutToBeFilled(int origin, const MediaItemPtr& item,
                                                              const MediaItemPtr& source)
{
    if (withoutItem("mediaItemAboutToBeFilled", item))
        return;
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemAboutToBeFilled(origin, item, source); });
}

// Does not queue the item: cached renders stay as they are on this notice.
void AbstractMediaItemHandler::notifyEditValueChanged(int origin, const MediaItemPtr& item, int number,
                                                      const QVariant& value)
{
    if (withoutItem("mediaItemEditValueChanged", item))
        return;
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemEditValueChanged(origin, item, number, value); });
}

void AbstractMediaItemHandler::notifyRenderParamsChanged(int origin, const MediaItemPtr& item, const MediaParams& params,
                                                         int mode)
{
    if (withoutItem("mediaItemRenderParamsChanged", item))
        return;
    // The mode matters for this test alone. Handlers get the params without it.
    if (renderParamsChangeRendering(item, params, mode))
        queueInvalidation(item);
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemRenderParamsChanged(origin, item, params); });
}

void AbstractMediaItemHandler::notifyRenderParamChanged(int origin, const MediaItemPtr& item, int key,
                                                        const QVariant& value)
{
    if (withoutItem("mediaItemRenderParamChanged", item))
        return;
    if (renderParamChangesRendering(item, key, value))
        queueInvalidation(item);
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemRenderParamChanged(origin, item, key, value); });
}

void AbstractMediaItemHandler::notifyMediaFileChanged(int origin, const MediaItemPtr& item, const MediaFile& file,
                                                      const QVector<int>& changedProperties)
{
    if (withoutItem("mediaItemFileChanged", item))
        return;
    // The file hash stands for the file's content here. A notice that lists other properties but
    // not the hash leaves the cached renders in place.
    if (changedProperties.contains(MPR_FileHash))
        queueInvalidation(item);
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemFileChanged(origin, item, file, changedProperties); });
}

void AbstractMediaItemHandler::notifyItemUpdated(int origin, const MediaItemPtr& item)
{
    // Comes before the item test, so a notice refused for want of an item has still emptied the
    // queue.
    flushPendingInvalidations();
    if (withoutItem("mediaItemUpdated", item))
        return;
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemUpdated(origin, item); });
}

void AbstractMediaItemHandler::notifyRenderParamsUpdated(int origin, const MediaItemPtr& item)
{
    flushPendingInvalidations();
    if (withoutItem("mediaItemRenderParamsUpdated", item))
        return;
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemRenderParamsUpdated(origin, item); });
}

void AbstractMediaItemHandler::notifyItemsPropertyChanged(int origin, const MediaList& items, int property,
                                                          const QVariant& value)
{
    // For several items, the orientation is the one property that queues them here; the value is
    // not compared with what each item has.
    if (property == MPR_OriginalOrientation) {
        for (const MediaItemPtr& item : items)
            queueInvalidation(item);
    }
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemsPropertyChanged(origin, items, property, value); });
}

void AbstractMediaItemHandler::notifyItemsEditValueChanged(int origin, const MediaList& items, int number,
                                                           const QVariant& value)
{
    // An empty list is not held back here or in the other change notices for several items, so
    // handlers must cope with one.
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemsEditValueChanged(origin, items, number, value); });
}

void AbstractMediaItemHandler::notifyItemsPropertyValuesChanged(int origin, const MediaList& items, int property,
                                                                const QVector<QVariant>& values)
{
    // Value i belongs to item i. Three items with two values are refused before anything is
    // queued.
    if (unsendable("mediaItemsPropertyValuesChanged", items.size() != values.size(), "lists of unequal length"))
        return;
    if (property == MPR_OriginalOrientation) {
        for (const MediaItemPtr& item : items)
            queueInvalidation(item);
    }
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemsPropertyValuesChanged(origin, items, property, values); });
}

void AbstractMediaItemHandler::notifyItemsRenderParamsChanged(int origin, const MediaList& items,
                                                              const MediaParams& params, int mode)
{
    for (const MediaItemPtr& item : items) {
        // Each item is judged against its own current edit. If one of three already renders as the
        // new params ask, the other two are queued and it is not.
        if (renderParamsChangeRendering(item, params, mode))
            queueInvalidation(item);
    }
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemsRenderParamsChanged(origin, items, params); });
}

void AbstractMediaItemHandler::notifyItemsRenderParamChanged(int origin, const MediaList& items, int key,
                                                             const QVariant& value)
{
    for (const MediaItemPtr& item : items) {
        if (renderParamChangesRendering(item, key, value))
            queueInvalidation(item);
    }
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemsRenderParamChanged(origin, items, key, value); });
}

void AbstractMediaItemHandler::notifyItemsRenderParamValuesChanged(int origin, const MediaList& items,
                                                                   const QVector<int>& keys,
                                                                   const QVector<QVariant>& values)
{
    if (unsendable("mediaItemsRenderParamValuesChanged", keys.size() != values.size(), "lists of unequal length"))
        return;
    // The first key that can change renders stands for them all.
    for (int i = 0; i < keys.size(); ++i) {
        if (!isRenderCacheKey(keys.at(i)))
            continue;
        for (const MediaItemPtr& item : items) {
            if (renderParamChangesRendering(item, keys.at(i), values.at(i)))
                queueInvalidation(item);
        }
        break;
    }
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemsRenderParamValuesChanged(origin, items, keys, values); });
}

void AbstractMediaItemHandler::notifyItemsRenderParamsUpdated(int origin, const MediaList& items)
{
    // The batch form of the update has to flush too, as an edit of several items may be followed
    // by this notice alone.
    flushPendingInvalidations();
    if (items.isEmpty())
        return;
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemsRenderParamsUpdated(origin, items); });
}

void AbstractMediaItemHandler::notifyItemsChanged(int origin, const MediaList& items, int flags)
{
    flushPendingInvalidations();
    if (items.isEmpty())
        return;
    forEachHandler([&](AbstractMediaItemHandler* h) { h->mediaItemsChanged(origin, items, flags); });
}

void AbstractMediaItemHandler::notifyOwnBatch(const MediaList& items, int batchKind)
{
    if (items.isEmpty())
        return;
    // Other handlers get the sender's own origin id, by which they can tell whose batch it is.
    const int origin = m_originId;
    forEachHandler([&](AbstractMediaItemHandler* h) {
        // The sender hears its own batch through a method of its own and not through
        // mediaItemsBatch as well, so it gets the batch once and can treat it differently.
        if (h == this)
            h->ownMediaItemsBatch(items, batchKind);
        else
            h->mediaItemsBatch(origin, items, batchKind);
    });
}

void AbstractMediaItemHandler::mediaItemAboutToBeFilled(int, const MediaItemPtr&, const MediaItemPtr&) {}
void AbstractMediaItemHandler::mediaItemEditValueChanged(int, const MediaItemPtr&, int, const QVariant&) {}
void AbstractMediaItemHandler::mediaItemRenderParamsChanged(int, const MediaItemPtr&, const MediaParams&) {}
void AbstractMediaItemHandler::mediaItemRenderParamChanged(int, const MediaItemPtr&, int, const QVariant&) {}
void AbstractMediaItemHandler::mediaItemFileChanged(int, const MediaItemPtr&, const MediaFile&, const QVector<int>&) {}
// Not passed on to mediaItemsUpdated: a handler that follows both single and batch updates has to
// override both.
void AbstractMediaItemHandler::mediaItemUpdated(int, const MediaItemPtr&) {}
void AbstractMediaItemHandler::mediaItemRenderParamsUpdated(int, const MediaItemPtr&) {}
void AbstractMediaItemHandler::mediaItemNotice(int, int) {}
void AbstractMediaItemHandler::mediaItemsPropertyChanged(int, const MediaList&, int, const QVariant&) {}
void AbstractMediaItemHandler::mediaItemsEditValueChanged(int, const MediaList&, int, const QVariant&) {}
void AbstractMediaItemHandler::mediaItemsPropertyValuesChanged(int, const MediaList&, int, const QVector<QVariant>&) {}
void AbstractMediaItemHandler::mediaItemsRenderParamsChanged(int, const MediaList&, const MediaParams&) {}
void AbstractMediaItemHandler::mediaItemsRenderParamChanged(int, const MediaList&, int, const QVariant&) {}
void AbstractMediaItemHandler::mediaItemsRenderParamValuesChanged(int, const MediaList&, const QVector<int>&,
                                                                  const QVector<QVariant>&) {}
// A handler that follows only item updates still hears an edit of several
// items, which the models announce in this form alone.
void AbstractMediaItemHandler::mediaItemsRenderParamsUpdated(int origin, const MediaList& items)
{
    // Overriding this method without calling the base ends the forwarding, and mediaItemsUpdated
    // then no longer hears of these edits.
    mediaItemsUpdated(origin, items);
}
// Unlike the method above, this one forwards nothing, so a handler hears of these changes just by
// overriding it.
void AbstractMediaItemHandler::mediaItemsChanged(int, const MediaList&, int) {}
void AbstractMediaItemHandler::mediaItemsNotice() {}
// Empty by default, so a handler that overrides mediaItemsBatch alone does not hear the batches it
// sends with notifyOwnBatch.
void AbstractMediaItemHandler::ownMediaItemsBatch(const MediaList&, int) {}

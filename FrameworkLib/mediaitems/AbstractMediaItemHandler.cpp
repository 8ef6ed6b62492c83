#include "AbstractMediaItemHandler.h"

#include <QMutex>
#include <QThread>

#include <algorithm>

namespace {

struct Registry
{
    QMutex mutex;
    QList<AbstractMediaItemHandler*> handlers;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// The handler whose notice runs on this thread, so that a handler that
// deletes itself from its own notice does not wait for itself.
thread_local const AbstractMediaItemHandler* t_current = nullptr;

} // namespace

AbstractMediaItemHandler::AbstractMediaItemHandler(int originId)
    : m_originId(originId)
{
    Registry& all = registry();
    QMutexLocker locker(&all.mutex);
    all.handlers.append(this);
    m_registered = true;
}

AbstractMediaItemHandler::~AbstractMediaItemHandler()
{
    stopHandling();
}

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
    const int own = t_current == this ? 1 : 0;
    while (m_busy.load() > own)
        QThread::yieldCurrentThread();
}

template <typename Call>
void AbstractMediaItemHandler::forEachOther(int origin, const Call& call)
{
    Registry& all = registry();
    QList<AbstractMediaItemHandler*> snapshot;
    {
        QMutexLocker locker(&all.mutex);
        snapshot = all.handlers;
    }
    for (AbstractMediaItemHandler* handler : qAsConst(snapshot)) {
        {
            QMutexLocker locker(&all.mutex);
            if (!handler->m_registered || handler->m_originId == origin)
                continue;
            ++handler->m_busy;
        }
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
    forEachOther(origin, [&](AbstractMediaItemHandler* h) { h->mediaItemsBatch(origin, items, batchKind); });
}

void AbstractMediaItemHandler::notifyItemsUpdated(int origin, const MediaList& items)
{
    if (items.isEmpty())
        return;
    forEachOther(origin, [&](AbstractMediaItemHandler* h) { h->mediaItemsUpdated(origin, items); });
}

void AbstractMediaItemHandler::notifyPropertyChanged(int origin, const MediaItemPtr& item, int property,
                                                     const QVariant& value)
{
    if (!item)
        return;
    forEachOther(origin, [&](AbstractMediaItemHandler* h) { h->mediaItemPropertyChanged(origin, item, property, value); });
}

void AbstractMediaItemHandler::notifyPropertiesChanged(int origin, const MediaItemPtr& item,
                                                       const QVector<int>& properties, const QVector<QVariant>& values)
{
    if (!item || properties.isEmpty() || properties.size() != values.size())
        return;
    forEachOther(origin, [&](AbstractMediaItemHandler* h) { h->mediaItemPropertiesChanged(origin, item, properties, values); });
}

int AbstractMediaItemHandler::handlerCount()
{
    Registry& all = registry();
    QMutexLocker locker(&all.mutex);
    return all.handlers.size();
}

void AbstractMediaItemHandler::mediaItemsBatch(int, const MediaList&, int) {}
void AbstractMediaItemHandler::mediaItemsUpdated(int, const MediaList&) {}
void AbstractMediaItemHandler::mediaItemPropertyChanged(int, const MediaItemPtr&, int, const QVariant&) {}

void AbstractMediaItemHandler::mediaItemPropertiesChanged(int origin, const MediaItemPtr& item,
                                                          const QVector<int>& properties, const QVector<QVariant>& values)
{
    for (int i = 0; i < properties.size(); ++i)
        mediaItemPropertyChanged(origin, item, properties.at(i), values.at(i));
}

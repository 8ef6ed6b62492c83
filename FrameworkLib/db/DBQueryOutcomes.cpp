#include "DBQueryOutcomes.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QPointer>

DBQueryOutcomes::DBQueryOutcomes(QObject* parent)
    : QObject(parent)
    , m_queue(std::make_shared<Queue>())
{
    m_queue->receiver = this;
}

DBQueryOutcomes::~DBQueryOutcomes()
{
    QMutexLocker lock(&m_queue->mutex);
    m_queue->receiver = nullptr;
    m_queue->ended.clear();
}

QEvent::Type DBQueryOutcomes::eventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void DBQueryOutcomes::Queue::add(int tag, DBQueryCallOutEvent::Kind kind)
{
    QMutexLocker lock(&mutex);
    if (!receiver)
        return;
    // Only the first end since the last take posts: the event takes all
    // that came in before it is handled.
    if (ended.isEmpty())
        QCoreApplication::postEvent(receiver, new QEvent(eventType()));
    ended.append({ tag, kind });
}

bool DBQueryOutcomes::event(QEvent* event)
{
    if (event->type() != eventType())
        return QObject::event(event);
    const std::shared_ptr<Queue> queue = m_queue;
    QVector<Queue::Ended> ended;
    {
        QMutexLocker lock(&queue->mutex);
        ended.swap(queue->ended);
    }
    // A receiver may delete this object: the ends left reach nobody.
    const QPointer<DBQueryOutcomes> alive(this);
    for (const Queue::Ended& end : qAsConst(ended)) {
        if (!alive)
            break;
        switch (end.kind) {
        case DBQueryCallOutEvent::Commited:
            emit commited(end.tag);
            break;
        case DBQueryCallOutEvent::Failed:
            emit failed(end.tag);
            break;
        case DBQueryCallOutEvent::Canceled:
            emit canceled(end.tag);
            break;
        default:
            break;
        }
    }
    if (!alive)
        return true;
    emit batchHeard();
    // The list goes back to be filled again, so that the writer does not
    // grow one for each batch and this thread free it.
    ended.clear();
    QMutexLocker lock(&queue->mutex);
    if (queue->receiver && queue->ended.isEmpty())
        queue->ended.swap(ended);
    return true;
}

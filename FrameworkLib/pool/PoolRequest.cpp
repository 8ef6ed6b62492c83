#include "PoolRequest.h"

PoolRequest::PoolRequest(const PoolRequestPrivate& request)
    : m_request(request)
{
    m_request.d()->attach(this);
}

PoolRequest::~PoolRequest()
{
    m_request.d()->detach();
}

bool PoolRequest::event(QEvent* event)
{
    if (event->type() != PoolRequestPrivate::StateChangedEvent::eventType())
        return QObject::event(event);
    switch (static_cast<PoolRequestPrivate::StateChangedEvent*>(event)->newState) {
    case PoolRequestPrivate::Populating:
        emit populating();
        break;
    case PoolRequestPrivate::Ready:
        emit ready();
        break;
    case PoolRequestPrivate::Done:
        emit done();
        break;
    case PoolRequestPrivate::Failed:
        emit failed();
        break;
    default:
        break;
    }
    const int state = m_request.state();
    if (m_autoDelete && (state == PoolRequestPrivate::Done || state == PoolRequestPrivate::Failed))
        deleteLater();
    return true;
}

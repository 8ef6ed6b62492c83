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
    const int state = static_cast<PoolRequestPrivate::StateChangedEvent*>(event)->newState;
    switch (state) {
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
    // Goes by the state this event carries: the pool's thread stores a state
    // before it posts its event, so the request may read done already while
    // an earlier state is heard, and going then would drop done unheard.
    if (m_autoDelete && (state == PoolRequestPrivate::Done || state == PoolRequestPrivate::Failed))
        deleteLater();
    return true;
}

#include "DBQueryCallOutEvent.h"

DBQueryCallOutEvent::DBQueryCallOutEvent(const void* query, Kind kind, bool hasResults)
    : QEvent(eventType())
    , m_query(query)
    , m_kind(kind)
    , m_hasResults(hasResults)
{
}

QEvent::Type DBQueryCallOutEvent::eventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

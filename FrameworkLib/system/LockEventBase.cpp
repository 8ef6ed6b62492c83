#include "LockEventBase.h"

namespace {

QEvent::Type registeredWatcherEventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Registered during static initialisation, before any thread can race for it.
[[maybe_unused]] const QEvent::Type watcherEventTypeAtStart = registeredWatcherEventType();

} // namespace

LockEventBase::LockEventBase(Kind kind)
    : QEvent(eventType())
    , kind_(kind)
{
}

LockEventBase::~LockEventBase() = default;

QEvent::Type LockEventBase::eventType()
{
    return registeredWatcherEventType();
}

#include "LockerBase.h"

namespace {

QEvent::Type registeredLockerEventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Registered during static initialisation, before any thread can race for it.
[[maybe_unused]] const QEvent::Type lockerEventTypeAtStart = registeredLockerEventType();

} // namespace

LockerBase::LockerBase(QObject* parent)
    : QObject(parent)
{
}

LockerBase::~LockerBase() = default;

bool LockerBase::event(QEvent* e)
{
    if (e->type() == eventType()) {
        handleLockerEvent(e);
        return true;
    }
    return QObject::event(e);
}

QEvent::Type LockerBase::eventType()
{
    return registeredLockerEventType();
}

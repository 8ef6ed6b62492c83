#include "ReconcileRequestEvent.h"

namespace {

// Registered during static initialisation, before any thread can post one.
const QEvent::Type kEventType = QEvent::Type(QEvent::registerEventType());

} // namespace

ReconcileRequestEvent::ReconcileRequestEvent(Kind kind, int value)
    : QEvent(kEventType)
    , kind_(kind)
    , value_(value)
{
}

QEvent::Type ReconcileRequestEvent::eventType()
{
    return kEventType;
}

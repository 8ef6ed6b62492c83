#include "LockWatcherBase.h"

#include "LockEventBase.h"

LockWatcherBase::LockWatcherBase(QObject* parent)
    : QObject(parent)
{
}

LockWatcherBase::~LockWatcherBase() = default;

bool LockWatcherBase::event(QEvent* e)
{
    if (e->type() == LockEventBase::eventType()) {
        handleLockEvent(static_cast<LockEventBase*>(e));
        return true;
    }
    return QObject::event(e);
}

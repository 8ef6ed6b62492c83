#pragma once

#include <QEvent>

// An answer to a lock watcher, of the watcher event type.
class LockEventBase : public QEvent
{
public:
    enum Kind {
        LockedKind = 0,
        LockFailedKind = 1,
        UnlockedKind = 2,
        UnlockFailedKind = 3,
    };

    explicit LockEventBase(Kind kind);
    ~LockEventBase() override;

    Kind kind() const { return kind_; }

    // The event type of watcher events, registered once per process.
    static QEvent::Type eventType();

private:
    Kind kind_;
};

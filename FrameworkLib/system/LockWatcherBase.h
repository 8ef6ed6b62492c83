#pragma once

#include <QEvent>
#include <QObject>

class LockEventBase;

// Receives the answers to one lock request on its own thread and turns them
// into signals.
class LockWatcherBase : public QObject
{
    Q_OBJECT

public:
    explicit LockWatcherBase(QObject* parent = nullptr);
    ~LockWatcherBase() override;

    bool event(QEvent* e) override;

signals:
    void locked();
    void lockFailed();
    void unlocked();
    void unlockFailed();
    // Declared for listeners; nothing emits it yet.
    void canceled();

protected:
    virtual void handleLockEvent(LockEventBase* e) = 0;
};

#pragma once

#include <QEvent>
#include <QObject>

// The event side of a target's locker: requests of the locker event type go
// to handleLockerEvent, in the locker's thread.
class LockerBase : public QObject
{
    Q_OBJECT

public:
    explicit LockerBase(QObject* parent = nullptr);
    ~LockerBase() override;

    bool event(QEvent* e) override;

    // The event type of locker requests, registered once per process.
    static QEvent::Type eventType();

protected:
    virtual void handleLockerEvent(QEvent* e) = 0;
};

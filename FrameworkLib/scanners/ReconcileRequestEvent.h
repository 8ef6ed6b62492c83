#pragma once

#include <QEvent>

// A progress notice of one reconcile request, posted to the objects that
// watch it and handled on their threads.
class ReconcileRequestEvent : public QEvent
{
public:
    enum Kind : qint32 {
        EventPopulating = 0,
        EventPopulated = 1,
        // value 1: canceled; 0: no longer canceled.
        EventCanceled = 2,
        // value: the number of child requests made.
        EventSpawned = 3,
        EventReset = 4,
    };

    ReconcileRequestEvent(Kind kind, int value);
    ReconcileRequestEvent(const ReconcileRequestEvent& other) = default;

    // The event type, registered once when the program loads.
    static QEvent::Type eventType();

    Kind kind() const { return kind_; }
    int value() const { return value_; }

private:
    Kind kind_;
    int value_;
};

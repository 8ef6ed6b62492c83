/*
 * Runs Qt's pending events at intervals taken from the steady clock, which changes of the system
 * time do not move.
 */
#include "EventTurns.h"

#include <QCoreApplication>

namespace amplon {

EventTurns::EventTurns(std::chrono::milliseconds every) : interval(every), last(std::chrono::steady_clock::now()) {}

void EventTurns::Now()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    // Taken after the events have run, so their own duration does not count towards the interval.
    last = std::chrono::steady_clock::now();
}

void EventTurns::Maybe()
{
    if (std::chrono::steady_clock::now() - last >= interval)
        Now();
}

} // namespace amplon
